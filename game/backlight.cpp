/*
 * Raises two backlight time-outs in the registry for the run and asks the power manager for full
 * backlight power, then undoes both. The override fills savedTimeouts and sets timeoutsOverridden;
 * the restore relies on them to decide between writing a value back, deleting it or leaving it
 * alone. Calls must be paired, because a second override before a restore would save the run's own
 * time-out as the original.
 */
#include "game/backlight.h"

#include "platform/files.h"
#include "platform/power.h"
#include "platform/registry.h"
#include "platform/sync.h"

namespace {

constexpr const WCHAR* kBacklightKey = u"ControlPanel\\Backlight";
constexpr const WCHAR* kChangeEvent = u"BackLightChangeEvent";
constexpr DWORD kKeyAccess = 0x2001F;

struct SavedTimeout {
  const WCHAR* name;
  DWORD value;
  bool read;  // the value existed and was read at start-up
};

SavedTimeout savedTimeouts[2] = {{u"BatteryTimeout", 0, false}, {u"ACTimeout", 0, false}};
HANDLE powerRequirement = nullptr;
bool timeoutsOverridden = false;  // the override wrote both values

// Lays the value out low byte first, as REG_DWORD data is stored: 1200000 is 0x00124F80 and goes
// out as 80 4F 12 00.
void WriteDword(HKEY key, const WCHAR* name, DWORD value) {
  BYTE bytes[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
                   static_cast<BYTE>(value >> 24)};
  RegSetValueExW(key, name, 0, REG_DWORD, bytes, 4);
}

void SignalBacklightChange() {
  // Creating a named event opens the existing one if another process already made it, so the
  // signal reaches whoever waits on that name.
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, kChangeEvent);
  if (!event) return;
  SetEvent(event);
  CloseHandle(event);
}

FARPROC CoreCall(HMODULE library, const WCHAR* name) { return library ? GetProcAddressW(library, name) : nullptr; }

}  // namespace

void OverrideBacklightTimeouts() {
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kBacklightKey, 0, nullptr, 0, kKeyAccess, nullptr, &key, &disposition) ==
      ERROR_SUCCESS) {
    for (SavedTimeout& t : savedTimeouts) {
      BYTE bytes[4] = {};
      DWORD type = 0, size = 4;
      // The value counts as read only if it is a four-byte DWORD; otherwise the restore deletes it
      // instead of writing back a made-up number.
      t.read = RegQueryValueExW(key, t.name, nullptr, &type, bytes, &size) == ERROR_SUCCESS && type == REG_DWORD &&
               size == 4;
      // The top byte is widened to DWORD before the shift so that it cannot land in the sign bit
      // of an int.
      t.value = t.read ? (bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<DWORD>(bytes[3]) << 24) : 0;
    }
    for (const SavedTimeout& t : savedTimeouts) WriteDword(key, t.name, kBacklightRunTimeout);
    timeoutsOverridden = true;
    RegCloseKey(key);
    SignalBacklightChange();
  }
  // Requested even when the registry key could not be opened, since the two measures are
  // independent.
  AcquireBacklightPower();
}

void RestoreBacklightTimeouts() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kBacklightKey, 0, kKeyAccess, &key) == ERROR_SUCCESS) {
    for (const SavedTimeout& t : savedTimeouts) {
      if (!timeoutsOverridden) break;  // nothing of ours to undo
      if (t.read) WriteDword(key, t.name, t.value);
      else RegDeleteValueW(key, t.name);
    }
    timeoutsOverridden = false;
    RegCloseKey(key);
    SignalBacklightChange();
  }
  ReleaseBacklightPower();
}

void AcquireBacklightPower() {
  HMODULE library = LoadLibraryW(u"coredll.dll");
  if (!library) return;
  // The call is looked up at run time, so a system without it simply skips the request. The
  // returned handle is kept for ReleaseBacklightPower.
  if (FARPROC call = CoreCall(library, u"SetPowerRequirement"))
    powerRequirement = reinterpret_cast<SetPowerRequirementProc>(call)(u"BKL1:", D0, POWER_NAME, nullptr, 0);
  FreeLibrary(library);
}

void ReleaseBacklightPower() {
  HMODULE library = LoadLibraryW(u"coredll.dll");
  if (!library) return;
  if (FARPROC call = CoreCall(library, u"ReleasePowerRequirement")) {
    if (powerRequirement) reinterpret_cast<ReleasePowerRequirementProc>(call)(powerRequirement);
    // Cleared so that a repeated release does not pass the same handle twice.
    powerRequirement = nullptr;
  }
  FreeLibrary(library);
}
