/*
 * Plays one opening shot for each of 84 cases (two table sizes, seven game types, six seeds) and
 * folds the outcome into one 64-bit hash. Everything passes through the simulation's global state:
 * each round sets the game type, match and random seed, racks the balls, strikes ball 0 and has
 * the shot judged. The balls are hashed both before and after the shot, followed by the scores,
 * verdict and shot record. The order of the calls and of the hashed fields is part of the result.
 */
#include "tools/simhash/rules_hash.h"

#include <cstring>

#include "platform/backend.h"
#include "platform/runtime.h"
#include "simulation/ball_motion.h"
#include "simulation/event_resolution.h"
#include "simulation/game_clock.h"
#include "simulation/match_state.h"
#include "simulation/racks.h"
#include "simulation/referee.h"
#include "simulation/shot_record.h"
#include "simulation/shot_run.h"
#include "simulation/sim_hooks.h"
#include "simulation/table_geometry.h"

namespace {

// FNV-1a: each byte is xored in before the multiply, so order matters. Add feeds a word low byte
// first whatever the host, while AddBytes takes memory as it lies.
struct Fnv64 {
  std::uint64_t h = 0xcbf29ce484222325ull;
  void Add(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
      h ^= (v >> (8 * i)) & 0xFF;
      h *= 0x100000001b3ull;
    }
  }
  void AddBytes(const void* p, std::size_t n) {
    const unsigned char* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) {
      h ^= b[i];
      h *= 0x100000001b3ull;
    }
  }
};

void AddBalls(Fnv64& f) {
  for (const TableBall& b : tableBalls) {
    f.Add(static_cast<std::uint32_t>(b.position.x));
    f.Add(static_cast<std::uint32_t>(b.position.y));
    f.Add(static_cast<std::uint32_t>(b.orientation.w));
    f.Add(static_cast<std::uint32_t>(b.orientation.x));
    f.Add(static_cast<std::uint32_t>(b.orientation.h));
    f.Add(static_cast<std::uint32_t>(b.orientation.y));
    // One word per ball: state 1, colour 2 and stripe 1 give 0x10201.
    f.Add(b.state | (b.colour << 8) | (b.stripe << 16));
  }
}

}  // namespace

std::uint64_t RulesHash() {
  SelectPlatformBackend(PlatformBackend::Headless);
  StartGameClock();
  ResetSimulationHooks();
  effectsLoaded = 0;
  soundsMuted = 1;
  Fnv64 f;
  for (int large = 0; large < 2; ++large) {
    tableHalfWidth = large ? kLargeTableHalfWidth : kSmallTableHalfWidth;
    tableHalfLength = large ? kLargeTableHalfLength : kSmallTableHalfLength;
    SetPhysicsConstants();
    SetUpTableGeometry();
    BuildRackLayouts();
    for (int game = 0; game < 7; ++game) {
      for (unsigned seed = 1; seed <= 6; ++seed) {
        gameType = static_cast<std::int16_t>(game);
        playMode = game == GamePractice ? PlayPractice : PlayTwoPlayers;
        gameBallMask = game == GameNineBall ? 0x0040 : game == GameSixBall ? 0x0200 : game == GameTenBall ? 0x0020 : 0;
        // Cleared so that no score, foul or verdict carries over from the previous round.
        match = {};
        match.raceLength = 3;
        match.pointsToWin = 50;
        crt::srand(seed);
        RackBalls(game);
        AddBalls(f);
        // The target's x runs from -18000 for seed 1 through 0 for seed 3 to 27000 for seed 6.
        // Subtracting the position of ball 0 turns the target into a direction.
        Vec2 d{static_cast<std::int32_t>(seed * 9000) - 27000 - tableBalls[0].position.x,
               (tableHalfLength >> 1) - tableBalls[0].position.y};
        NormalizePairPrescaled(&d);
        // Stored negated, so it points from the target back towards ball 0.
        match.aimDirection = {-d.x, 0, -d.y};
        match.cueElevation = 768;
        match.tipSide = static_cast<std::int32_t>(seed * 3000) - 9000;
        match.shotSpeed = (game == GameStraightPool ? 144 : 640) << 16;
        SaveTableState();
        BeginShotJudgement();
        StartShot();
        FinishShot();
        JudgeShot();
        AddBalls(f);
        f.AddBytes(&match.score, sizeof match.score);
        f.AddBytes(&match.fouls, sizeof match.fouls);
        f.AddBytes(&match.gamesWon, sizeof match.gamesWon);
        f.Add(match.verdict | (match.reason << 8) | (match.flags << 16) |
              (static_cast<std::uint32_t>(static_cast<std::uint8_t>(match.shooter)) << 24));
        // The casts to narrow unsigned types stop sign extension: an owner of -1 fills only bits
        // 16 to 23, as 0x00FF0000.
        f.Add(static_cast<std::uint16_t>(match.pocketedThisShot) |
              (static_cast<std::uint32_t>(static_cast<std::uint8_t>(match.groupOwner)) << 16));
        f.AddBytes(shotRecord.railAfterContact, sizeof shotRecord.railAfterContact);
        f.AddBytes(shotRecord.pocketOfBall, sizeof shotRecord.pocketOfBall);
        f.Add(static_cast<std::uint32_t>(shotRecord.firstBallHit) | (shotRecord.scratch << 8));
      }
    }
  }
  return f.h;
}
