// The game layer's costs: a rack of each game, and a break shown in real
// time (one AdvanceShot per 21 ms timer tick on the virtual clock), with the
// slowest single AdvanceShot call, which must fit in one tick on the handset.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "platform/backend.h"
#include "platform/headless/virtual_clock.h"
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
#include "tools/support/headless_simulation.h"

namespace {

void SetUp(bool large) {
  StartHeadlessSimulation(large);
  soundsMuted = 1;
  playMode = PlayTwoPlayers;
}

// Each iteration racks with its own seed, counting up from 1, so the time is an average over many
// random layouts and a repeat run sees the same sequence. The benchmark's argument goes to
// RackBalls unchanged as the game number.
void BM_RackBalls(benchmark::State& state) {
  SetUp(false);
  const int game = static_cast<int>(state.range(0));
  unsigned seed = 1;
  for (auto _ : state) {
    crt::srand(seed++);
    RackBalls(game);
    benchmark::DoNotOptimize(tableBalls[1].position.x);
  }
}
BENCHMARK(BM_RackBalls)->DenseRange(0, 6);

// Racking and aiming are untimed; the timed part runs from StartShot through the AdvanceShot loop
// to JudgeShot. The slowest call needs its own stopwatch because the benchmark itself reports only
// the time of a whole shot.
void BM_BreakShownInRealTime(benchmark::State& state) {
  SetUp(state.range(0) != 0);
  unsigned seed = 1;
  double worstCall = 0;
  std::uint64_t frames = 0, shots = 0;
  for (auto _ : state) {
    state.PauseTiming();
    crt::srand(seed);
    gameType = GameEightBall;
    // Clearing has to come before the aim, elevation and speed are set below, as it would wipe
    // them.
    match = {};
    RackBalls(GameEightBall);
    // The sideways part takes nine values from -32000 to 32000 in steps of 8000: seed 1 gives
    // -24000 and seed 4 gives 0. Normalizing then keeps just the direction.
    Vec2 d{static_cast<std::int32_t>(seed % 9) * 8000 - 32000, (tableHalfLength >> 1) - tableBalls[0].position.y};
    NormalizePairPrescaled(&d);
    match.aimDirection = {-d.x, 0, -d.y};
    match.cueElevation = 768;
    match.shotSpeed = 640 << 16;
    ++seed;
    SaveTableState();
    BeginShotJudgement();
    state.ResumeTiming();
    StartShot();
    for (;;) {
      // Time moves by one fixed tick per call, so the number of frames does not depend on the
      // speed of the host. The stopwatch below reads real time instead.
      VirtualClockAdvance(21);
      const auto t0 = std::chrono::steady_clock::now();
      const int r = AdvanceShot();
      const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
      worstCall = std::max(worstCall, us);
      // The result -1 is the loop's only exit, and that last call has already been counted in the
      // maximum.
      if (r == -1) break;
    }
    JudgeShot();
    frames += shotClock.framesShown;
    ++shots;
  }
  state.counters["worstAdvanceShotMicros"] = worstCall;
  state.counters["framesPerShot"] = static_cast<double>(frames) / static_cast<double>(shots ? shots : 1);
}
BENCHMARK(BM_BreakShownInRealTime)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same aim and speed with a nine-ball rack, but FinishShot follows StartShot at once: no clock
// ticks and no judging are in this time.
void BM_BreakSkipped(benchmark::State& state) {
  SetUp(false);
  unsigned seed = 1;
  for (auto _ : state) {
    state.PauseTiming();
    crt::srand(seed);
    match = {};
    RackBalls(GameNineBall);
    Vec2 d{static_cast<std::int32_t>(seed % 9) * 8000 - 32000, (tableHalfLength >> 1) - tableBalls[0].position.y};
    NormalizePairPrescaled(&d);
    match.aimDirection = {-d.x, 0, -d.y};
    match.cueElevation = 768;
    match.shotSpeed = 640 << 16;
    ++seed;
    state.ResumeTiming();
    StartShot();
    FinishShot();
    benchmark::DoNotOptimize(tableBalls[0].position.x);
  }
}
BENCHMARK(BM_BreakSkipped)->Unit(benchmark::kMicrosecond);

}  // namespace
