// Test helpers for the computer opponent: an empty table, hand-built layouts
// and one computer turn polled to its end.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "platform/backend.h"
#include "platform/headless/virtual_clock.h"
#include "platform/runtime.h"
#include "simulation/ball_motion.h"
#include "simulation/computer_geometry.h"
#include "simulation/computer_plan.h"
#include "simulation/computer_skill.h"
#include "simulation/computer_solvers.h"
#include "simulation/computer_turn.h"
#include "simulation/event_resolution.h"
#include "simulation/game_clock.h"
#include "simulation/match_state.h"
#include "simulation/racks.h"
#include "simulation/referee.h"
#include "simulation/shot_evaluation.h"
#include "simulation/shot_record.h"
#include "simulation/sim_hooks.h"
#include "simulation/simulate_to_rest.h"
#include "simulation/table_geometry.h"
#include "tools/support/headless_simulation.h"

namespace ai_test {

constexpr double kR = 65536.0;
constexpr double kU = 1073741824.0;
inline std::int32_t Fix(double v) { return static_cast<std::int32_t>(std::lround(v * kR)); }

struct Ball {
  int n;
  double x, y;
};

inline void SetUpGame(int game, bool large = false) {
  StartHeadlessSimulation(large);
  soundsMuted = 1;
  lookAheadActive = 0;
  computerThinking = 0;
  ComputePocketTargets();
  gameType = static_cast<std::int16_t>(game);
  playMode = PlayVsComputer;
  rampingOpponent = 0;
  match = {};
  match.raceLength = 1;
  match.pointsToWin = 20;
  match.shooter = 1;
  SetGameBallOf(game);
  skillLevel = 12;
  SetEvaluationSettings();
}

// Balls given on the table, all others off; the plan loaded from it.
inline void Layout(std::initializer_list<Ball> balls) {
  for (int n = 0; n < kBallCount; ++n) {
    tableBalls[n] = TableBall{};
    tableBalls[n].orientation = kIdentityQuat;
    tableBalls[n].state = kPocketed;
    tableBalls[n].position = Vec3{kAbsentBallX, 0, 0};
  }
  for (const Ball& b : balls) {
    tableBalls[b.n].position = Vec3{Fix(b.x), 0, Fix(b.y)};
    tableBalls[b.n].state = kAtRest;
  }
  LoadPlanFromTable();
}

struct TurnResult {
  std::uint32_t polls = 0;
  bool ended = false;
};

inline TurnResult PlayTurn(std::uint32_t maxPolls = 20000) {
  TurnResult r;
  StartComputerTurn();
  while (r.polls < maxPolls) {
    ++r.polls;
    VirtualClockAdvance(21);
    if (PollComputerTurn()) {
      r.ended = true;
      break;
    }
  }
  return r;
}

// Strikes computerShot from its spot on the live table and runs it to rest;
// returns the mask of balls pocketed (bit n for ball n).
inline std::uint32_t StrikeComputerShot() {
  tableBalls[0].position = Vec3{computerShot.spotX, 0, computerShot.spotY};
  tableBalls[0].state = kAtRest;
  std::uint32_t before = 0;
  for (int n = 0; n < kBallCount; ++n) before |= tableBalls[n].state == kPocketed ? 1u << n : 0;
  SetUpShotFrom(computerShot);
  SimulateToRest(kDefaultSimulateLimits, nullptr, nullptr, nullptr);
  std::uint32_t after = 0;
  const BallState* last = CurrentSnapshot();
  for (int n = 0; n < kBallCount; ++n) after |= last[n].state == kPocketed ? 1u << n : 0;
  return after & ~before;
}

}  // namespace ai_test
