// Fuzz target for the profile reader: the input is the personal folder's
// "fmPlayers.dat". Every profile name must end within its field, in the
// profiles and in the roster rows bound to them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/profiles.h"
#include "game/roster.h"
#include "tests/fuzz/fuzz_folders.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static SaveFuzzFolder folder("fmPlayers.dat");
  folder.Put(data, size);
  opponentRoster = CreateRoster();
  Check(opponentRoster != nullptr);
  for (int i = 0; i < kProfileCount; ++i) {
    Check(std::memchr(playerProfiles[i].name, 0, kProfileNameBytes) != nullptr);
    const RosterEntry* row = RosterRow(kFirstProfileRow + i);
    Check(row != nullptr && row->nickname != nullptr && row->biography != nullptr);
    Check(std::strlen(row->nickname) < kProfileNameBytes);
  }
  // Past the end of the file every profile holds the defaults.
  for (std::size_t i = size / sizeof(PlayerProfile) + 1; i < kProfileCount; ++i)
    Check(playerProfiles[i].rating == 1200 && playerProfiles[i].rowIndex == 255);
  DestroyRoster(opponentRoster);
  folder.Done();
  return 0;
}
