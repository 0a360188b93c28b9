// Fuzz target for the preferences reader: the input is the personal folder's
// "fmPrefs.dat". Whatever it holds, the load must leave the music off and the
// volume and hall bytes in range, and a rewritten file must read back as what
// was loaded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/preferences.h"
#include "tests/fuzz/fuzz_folders.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static SaveFuzzFolder folder("fmPrefs.dat");
  folder.Put(data, size);
  LoadPreferences();
  Check(preferences.marker == kPreferencesMarker);
  Check(preferences.musicOn == 0);
  Check(preferences.soundVolume <= kMaxSoundVolume);
  Check(preferences.mapHall < kHallCount && preferences.highestHall < kHallCount);

  const Preferences loaded = preferences;
  const KeyBindings keys = keyBindings;
  SavePreferences();
  LoadPreferences();
  Check(std::memcmp(&loaded, &preferences, sizeof loaded) == 0);
  Check(std::memcmp(&keys, &keyBindings, sizeof keys) == 0);
  folder.Done();
  return 0;
}
