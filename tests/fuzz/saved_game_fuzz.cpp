// Fuzz target for the saved-game reader: the input, cut or zero-padded to a
// whole stream, is read; a stream the reader takes must leave every value the
// game indexes with in range and must write back to a stream it takes again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "simulation/ball_motion.h"
#include "simulation/ball_table.h"
#include "simulation/computer_skill.h"
#include "simulation/match_state.h"
#include "simulation/play_settings.h"
#include "simulation/saved_game.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint8_t stream[kSavedGameBytes] = {};
  if (size) std::memcpy(stream, data, size < sizeof stream ? size : sizeof stream);
  if (!ReadSavedGame(stream)) return 0;
  const MatchState& m = savedMatch;
  Check(m.shooter == 0 || m.shooter == 1);
  Check(m.breaker == 0 || m.breaker == 1);
  Check(m.groupOwner >= 0 && m.groupOwner <= 2);
  Check(m.keptBall >= 0 && m.keptBall < 32 * kBallCount);
  const bool olderForm = (stream[712] | stream[713] << 8) != kSavedGameTag;
  Check(!olderForm || (m.aimAngle >= 0 && m.aimAngle <= 0x3FFFF));  // derived from the direction
  Check(gameType >= 0 && gameType < kGameTypeCount);
  Check(skillLevel >= kMinSkillLevel && skillLevel <= kMaxSkillLevel);
  Check(aimLineBall >= 0 && aimLineBall < kBallCount);
  Check(controlMode >= 0 && controlMode < kControlModeCount);
  Check(heldPlayerNames[0][kHeldNameBytes - 1] == 0 && heldPlayerNames[1][kHeldNameBytes - 1] == 0);

  match = savedMatch;
  std::memcpy(tableBalls, savedBalls, sizeof tableBalls);
  std::uint8_t again[kSavedGameBytes] = {};
  WriteSavedGame(again);
  Check(ReadSavedGame(again) == 1);
  return 0;
}
