// Fuzz target for the career reader: the input is the personal folder's
// "fmCareers.dat". A load either gives no careers or records whose names end
// within their field, whose bytes the screens index with are in range and
// whose held matches can be resumed; saving and loading again gives the same
// records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/careers.h"
#include "game/preferences.h"
#include "game/roster.h"
#include "simulation/saved_game.h"
#include "tests/fuzz/fuzz_folders.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static SaveFuzzFolder folder("fmCareers.dat");
  folder.Put(data, size);
  LoadCareers();
  Check(careerCount >= 0);
  Check((careerCount == 0) == (careers == nullptr));
  Check(currentCareer == careers);
  for (std::int32_t i = 0; i < careerCount; ++i) {
    const CareerRecord& r = careers[i];
    Check(std::memchr(r.name, 0, kCareerNameBytes) != nullptr);
    Check(r.gameChoice < kGameChoiceCount && r.difficulty < kDifficultyCount);
    Check(r.hallsUnlocked < kHallCount && r.matchHall < kHallCount && r.ratingLevel <= 5);
    if (r.onHold) {
      Check(r.setup.hall < kHallCount && r.setup.opponentRow < kRosterRows && r.setup.playerRow < kRosterRows);
      Check(CheckSavedGame(r.heldGame) == 1);
    }
  }
  if (careerCount > 0) {
    const std::size_t bytes = static_cast<std::size_t>(careerCount) * sizeof(CareerRecord);
    auto* loaded = static_cast<CareerRecord*>(std::malloc(bytes));
    std::memcpy(loaded, careers, bytes);
    const std::int32_t count = careerCount;
    SaveCareers();
    LoadCareers();
    Check(careerCount == count && std::memcmp(loaded, careers, bytes) == 0);
    std::free(loaded);
  }
  FreeCareers();
  folder.Done();
  return 0;
}
