// Run-time binding to the system library and the power manager's calls that
// keep a device (the backlight) at a power state, and the largest block of
// program memory the handset grants.
//
// "coredll.dll" is the one library there is; it exports SetPowerRequirement
// and ReleasePowerRequirement. The SDL backend keeps the screen saver off
// while a requirement on the backlight ("BKL1:") is held.
#pragma once

#include <cstddef>

#include "platform/types.h"

using HMODULE = HANDLE;
using FARPROC = void (*)();

enum CEDEVICE_POWER_STATE { PwrDeviceUnspecified = -1, D0 = 0, D1, D2, D3, D4 };
constexpr ULONG POWER_NAME = 0x00000001;

using SetPowerRequirementProc = HANDLE (*)(const WCHAR* device, CEDEVICE_POWER_STATE state, ULONG flags,
                                           const WCHAR* system, ULONG reserved);
using ReleasePowerRequirementProc = DWORD (*)(HANDLE requirement);

HMODULE LoadLibraryW(const WCHAR* name);
FARPROC GetProcAddressW(HMODULE module, const WCHAR* name);
BOOL FreeLibrary(HMODULE module);

HANDLE SetPowerRequirement(const WCHAR* device, CEDEVICE_POWER_STATE state, ULONG flags, const WCHAR* system,
                           ULONG reserved);
DWORD ReleasePowerRequirement(HANDLE requirement);

// What the power manager was asked, for tests.
struct PowerCall {
  bool release;
  HANDLE handle;         // returned (set) or given (release)
  char device[16];
  int state;
  ULONG flags;
  bool systemGiven;
  ULONG reserved;
};
int PowerCallCount();
PowerCall PowerCallAt(int index);
// Requirements set and not yet released.
int PowerRequirementsHeld();
// Tests take the library away (LoadLibraryW of it then fails).
void PowerSetLibraryPresent(bool present);
void PowerResetCalls();

// The largest block the handset grants (FELTMOOR_PROGRAM_MEMORY bytes; without
// it, no limit beyond the host's). NULL when bytes is more.
void* AllocateProgramMemory(std::size_t bytes);
void FreeProgramMemory(void* block);
// Tests set the limit (0: none), overriding the environment.
void SetProgramMemoryLimit(std::size_t bytes);
