// The computer opponent's cost: one level-12 turn from fixed positions (an
// 8-Ball table with ball in hand after the break, a Straight Pool rack half
// played, a hard 9-Ball layout), polled to its end as the play state does once
// per frame. Counters: look-ahead shots, polls and events simulated per turn,
// and the longest single poll (one think step), which must fit one 21 ms tick
// of the handset.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
#include "simulation/shot_record.h"
#include "simulation/sim_hooks.h"
#include "simulation/simulate_to_rest.h"
#include "simulation/table_geometry.h"
#include "tools/support/headless_simulation.h"

namespace {

constexpr std::int32_t kOne = 0x10000;

void SetUpGame(int game) {
  StartHeadlessSimulation(false);
  soundsMuted = 1;
  ComputePocketTargets();
  gameType = static_cast<std::int16_t>(game);
  playMode = PlayVsComputer;
  rampingOpponent = 0;
  match = {};
  match.raceLength = 1;
  match.pointsToWin = 50;
  match.shooter = 1;
  skillLevel = 12;
}

// The table after a break of a fresh rack: the computer's own, or with
// `open` the hard break of 8-Ball, which spreads a Straight Pool rack too.
void RackAndBreak(int game, unsigned seed, bool open = false) {
  crt::srand(seed);
  matchFirstRack = 0;
  RackBalls(game);
  match.flags = ShotBreak;
  StartComputerTurn();
  while (!PollComputerTurn()) {
  }
  if (open) {
    computerShot = kBreakRecords[1];
    Vec2 aim{computerShot.aimX, computerShot.aimY};
    NormalizePairPrescaled(&aim);
    computerShot.aimX = aim.x;
    computerShot.aimY = aim.y;
  }
  tableBalls[0].position = Vec3{computerShot.spotX, 0, computerShot.spotY};
  SetUpShotFrom(computerShot);
  SimulateToRest(kDefaultSimulateLimits, nullptr, nullptr, nullptr);
  const BallState* last = CurrentSnapshot();
  for (int n = 0; n < kBallCount; ++n) {
    tableBalls[n].state = last[n].state == kPocketed ? kPocketed : kAtRest;
    tableBalls[n].position = last[n].position;
  }
  if (tableBalls[0].state == kPocketed) {
    PlaceCueBehindHeadString();
    tableBalls[0].state = kAtRest;
  }
}

void Place(int n, double x, double y) {
  tableBalls[n].position = Vec3{static_cast<std::int32_t>(x * kOne), 0, static_cast<std::int32_t>(y * kOne)};
  tableBalls[n].state = kAtRest;
}

enum Position { EightBallInHand = 0, StraightMidRack = 1, NineBallHard = 2 };

void SetUpPosition(int position) {
  switch (position) {
    case EightBallInHand:
      SetUpGame(GameEightBall);
      RackAndBreak(GameEightBall, 11);
      match.groupOwner = 0;
      match.flags = ShotBallInHand;
      break;
    case StraightMidRack: {
      SetUpGame(GameStraightPool);
      RackAndBreak(GameStraightPool, 5, true);
      // Half the rack played: seven balls off, the rest where the break left them.
      static const int kOff[7] = {2, 4, 6, 9, 11, 13, 15};
      for (int n : kOff) tableBalls[n].state = kPocketed;
      match.flags = 0;
      break;
    }
    default:
      SetUpGame(GameNineBall);
      for (int n = 0; n < kBallCount; ++n) tableBalls[n].state = kPocketed;
      // The 1 in a foot corner behind a screen of balls; the cue ball far away.
      Place(0, -12, -26);
      Place(1, 13.5, 28);
      Place(5, 9, 21);
      Place(7, 6.5, 15);
      Place(2, -5, 10);
      Place(3, 2, -3);
      Place(4, -10, 18);
      Place(6, 11, -12);
      Place(8, -3, 25);
      Place(9, 0, 16);
      match.flags = 0;
      break;
  }
  crt::srand(99);
}

void BM_ComputerTurn(benchmark::State& state) {
  const int position = static_cast<int>(state.range(0));
  SetUpPosition(position);
  TableBall start[kBallCount];
  std::memcpy(start, tableBalls, sizeof start);
  const MatchState startMatch = match;
  // The longest step of a turn, taken as the least over the runs so that a
  // pre-emption of the benchmark process does not count.
  double longest = 1e300;
  double polls = 0, looks = 0, events = 0, turns = 0;
  for (auto _ : state) {
    std::memcpy(tableBalls, start, sizeof start);
    match = startMatch;
    crt::srand(99);
    StartComputerTurn();
    double turnLongest = 0;
    for (;;) {
      const auto t0 = std::chrono::steady_clock::now();
      const int done = PollComputerTurn();
      const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
      turnLongest = std::max(turnLongest, us);
      if (done) break;
    }
    longest = std::min(longest, turnLongest);
    polls += computerTurnStats.polls;
    looks += computerTurnStats.lookAheadShots;
    events += static_cast<double>(computerTurnStats.eventsSimulated);
    turns += 1;
  }
  state.counters["polls"] = polls / turns;
  state.counters["lookAheadShots"] = looks / turns;
  state.counters["eventsSimulated"] = events / turns;
  state.counters["longestStepUs"] = longest;
  state.counters["candidates"] = computerTurnStats.candidatesTried;
  state.counters["batches"] = computerTurnStats.batches;
}

}  // namespace

BENCHMARK(BM_ComputerTurn)->Arg(EightBallInHand)->Arg(StraightMidRack)->Arg(NineBallHard)->Unit(benchmark::kMillisecond);

namespace {
// One turn of the position given by FELTMOOR_TURN_POSITION, run once before
// any benchmark (and then the program exits): what the callgrind script counts.
int RunSingleTurnIfAsked() {
  const char* p = std::getenv("FELTMOOR_TURN_POSITION");
  if (p == nullptr) return -1;
  SetUpPosition(std::atoi(p));
  StartComputerTurn();
  while (!PollComputerTurn()) {
  }
  std::printf("{\"position\":%s,\"polls\":%u,\"lookAheadShots\":%u,\"eventsSimulated\":%llu}\n", p,
              computerTurnStats.polls, computerTurnStats.lookAheadShots,
              static_cast<unsigned long long>(computerTurnStats.eventsSimulated));
  return 0;
}

const int kSingleTurn = [] {
  if (RunSingleTurnIfAsked() == 0) std::exit(0);
  return 0;
}();
}  // namespace
