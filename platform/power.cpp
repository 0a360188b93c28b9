/*
 * Hands out one library handle, resolves two exported functions by name, and logs the power calls
 * made through them. A set call that names a device and every release call go into the log, which
 * tests read by index. The log, the held handles and the library count sit behind one mutex.
 * Separately, it grants memory blocks up to a size limit taken from the environment or set by a
 * test.
 */
#include "platform/power.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "platform/backend.h"
#include "platform/sdl/sdl_display.h"
#include "platform/strings.h"

namespace {

std::mutex lock;
std::vector<PowerCall> calls;
std::set<std::uintptr_t> held;
// Counts up and is not put back by PowerResetCalls, so a handle from before a reset never matches
// a later one.
std::uintptr_t nextRequirement = 0x50000000;
bool libraryPresent = true;
int libraryReferences = 0;
int backlightHeld = 0;

HMODULE const kCoreLibrary = reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(0x7C000000));

bool limitSet = false;
std::size_t limit = 0;

// Zero means no limit. A limit set by a test wins, even zero; otherwise the environment is read on
// each call. The whole text must be a number: "65536" gives 65536, while "64k" stops at the k and
// counts as no limit.
std::size_t MemoryLimit() {
  if (limitSet) return limit;
  const char* text = std::getenv("FELTMOOR_PROGRAM_MEMORY");
  if (!text || !*text) return 0;
  char* end = nullptr;
  unsigned long long v = std::strtoull(text, &end, 10);
  return end && *end == 0 ? static_cast<std::size_t>(v) : 0;
}

}  // namespace

HMODULE LoadLibraryW(const WCHAR* name) {
  std::lock_guard<std::mutex> hold(lock);
  if (!name || !libraryPresent || WideCompareNoCase(name, u"coredll.dll") != 0) return nullptr;
  ++libraryReferences;
  return kCoreLibrary;
}

FARPROC GetProcAddressW(HMODULE module, const WCHAR* name) {
  if (module != kCoreLibrary || !name) return nullptr;
  if (WideCompare(name, u"SetPowerRequirement") == 0) return reinterpret_cast<FARPROC>(&SetPowerRequirement);
  if (WideCompare(name, u"ReleasePowerRequirement") == 0) return reinterpret_cast<FARPROC>(&ReleasePowerRequirement);
  return nullptr;
}

BOOL FreeLibrary(HMODULE module) {
  std::lock_guard<std::mutex> hold(lock);
  if (module != kCoreLibrary || libraryReferences == 0) return FALSE;
  --libraryReferences;
  return TRUE;
}

HANDLE SetPowerRequirement(const WCHAR* device, CEDEVICE_POWER_STATE state, ULONG flags, const WCHAR* system,
                           ULONG reserved) {
  std::lock_guard<std::mutex> hold(lock);
  if (!device) return nullptr;
  PowerCall c{};
  c.release = false;
  NarrowString(c.device, sizeof c.device, device);
  c.state = state;
  c.flags = flags;
  c.systemGiven = system != nullptr;
  c.reserved = reserved;
  std::uintptr_t h = nextRequirement++;
  c.handle = reinterpret_cast<HANDLE>(h);
  calls.push_back(c);
  held.insert(h);
  // The order of the tests matters: only a D0 request on this device reaches the increment, and
  // the count is kept on every backend. SDL is told on the step from 0 to 1 alone, so a second
  // holder changes nothing.
  if (std::strcmp(c.device, "BKL1:") == 0 && state == D0 && backlightHeld++ == 0 &&
      CurrentPlatformBackend() == PlatformBackend::Sdl)
    SdlKeepScreenOn(true);
  return c.handle;
}

DWORD ReleasePowerRequirement(HANDLE requirement) {
  std::lock_guard<std::mutex> hold(lock);
  PowerCall c{};
  c.release = true;
  c.handle = requirement;
  // Logged before the handle is checked, so a failed release shows up in the log too.
  calls.push_back(c);
  if (held.erase(reinterpret_cast<std::uintptr_t>(requirement)) == 0) return 87;  // not a requirement
  if (backlightHeld > 0 && --backlightHeld == 0 && CurrentPlatformBackend() == PlatformBackend::Sdl)
    SdlKeepScreenOn(false);
  return 0;
}

int PowerCallCount() {
  std::lock_guard<std::mutex> hold(lock);
  return static_cast<int>(calls.size());
}

PowerCall PowerCallAt(int index) {
  std::lock_guard<std::mutex> hold(lock);
  return index >= 0 && index < static_cast<int>(calls.size()) ? calls[static_cast<std::size_t>(index)] : PowerCall{};
}

int PowerRequirementsHeld() {
  std::lock_guard<std::mutex> hold(lock);
  return static_cast<int>(held.size());
}

void PowerSetLibraryPresent(bool present) {
  std::lock_guard<std::mutex> hold(lock);
  libraryPresent = present;
}

void PowerResetCalls() {
  std::lock_guard<std::mutex> hold(lock);
  calls.clear();
  held.clear();
  backlightHeld = 0;
  libraryReferences = 0;
  libraryPresent = true;
}

// The limit applies to each block alone, not to the total, and a block of exactly the limit is
// granted. Zero bytes ask for one, so NULL always means refusal.
void* AllocateProgramMemory(std::size_t bytes) {
  std::size_t most = MemoryLimit();
  if (most != 0 && bytes > most) return nullptr;
  return std::malloc(bytes ? bytes : 1);
}

void FreeProgramMemory(void* block) { std::free(block); }

void SetProgramMemoryLimit(std::size_t bytes) {
  limitSet = true;
  limit = bytes;
}
