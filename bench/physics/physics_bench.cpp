// Ball physics benchmarks: a full 15-ball break simulated to rest on both
// table sizes over many rack positions, a corpus of random shots, and the
// aim-line prediction. Counters: events per shot, ball and pair predictions
// per event.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "simulation/sim_hooks.h"
#include "tools/simcli/shot_setup.h"

namespace {

struct Totals {
  double shots = 0, events = 0, ballPredictions = 0, pairPredictions = 0, solverCalls = 0;
  void Add(const simcli::ShotLog& log) {
    shots += 1;
    events += static_cast<double>(log.events.size());
    ballPredictions += static_cast<double>(log.ballPredictions);
    pairPredictions += static_cast<double>(log.pairPredictions);
    solverCalls += static_cast<double>(log.solverCalls);
  }
  void Report(benchmark::State& state) const {
    state.counters["events/shot"] = events / shots;
    state.counters["ballPred/event"] = ballPredictions / events;
    state.counters["pairPred/event"] = pairPredictions / events;
    state.counters["solver/event"] = solverCalls / events;
  }
};

void Quiet() {
  ResetSimulationHooks();
  soundsMuted = 1;
}

// The break: the cue ball moved across the head spot by the seed, struck at
// the apex at 640 radii/s.
void SetUpBreak(bool large, std::uint32_t seed) {
  simcli::SetUpTable(large);
  simcli::RackTriangle(static_cast<std::int32_t>((seed * 2654435761u) % 2049) * 256 - 4 * 65536);
  const Vec2 d = simcli::DirectionTo(0, 0, simcli::FootSpotY());
  simcli::Strike(simcli::Stroke{d.x, d.y, 640 << 16, 0, 0, 768});
}

void BM_BreakToRest(benchmark::State& state) {
  Quiet();
  const bool large = state.range(0) != 0;
  Totals totals;
  std::uint32_t seed = 0;
  for (auto _ : state) {
    SetUpBreak(large, seed++ % 256);
    simcli::ShotLog log;
    log.events.reserve(512);
    simcli::RunLogged(&log);
    benchmark::DoNotOptimize(log.events.data());
    totals.Add(log);
  }
  totals.Report(state);
}
BENCHMARK(BM_BreakToRest)->Arg(0)->Arg(1)->ArgName("large")->Unit(benchmark::kMicrosecond);

// A fixed corpus of random layouts (1-16 balls, no overlaps) and strokes.
struct Shot {
  bool large;
  std::vector<Vec3> balls;
  simcli::Stroke stroke;
};

std::vector<Shot> MakeCorpus(int n) {
  std::mt19937_64 rng(12345);
  std::vector<Shot> corpus;
  for (int k = 0; k < n; ++k) {
    Shot s;
    s.large = (rng() & 1) != 0;
    simcli::SetUpTable(s.large);
    const int count = 1 + static_cast<int>(rng() % 16);
    for (int tries = 0; static_cast<int>(s.balls.size()) < count && tries < 2000; ++tries) {
      const std::int32_t x = tableGeometry.minX + static_cast<std::int32_t>(rng() % static_cast<std::uint64_t>(tableGeometry.maxX - tableGeometry.minX));
      const std::int32_t y = tableGeometry.minY + static_cast<std::int32_t>(rng() % static_cast<std::uint64_t>(tableGeometry.maxY - tableGeometry.minY));
      bool free = true;
      for (const Vec3& b : s.balls) {
        const double dx = (x - b.x) / 65536.0, dy = (y - b.y) / 65536.0;
        free = free && dx * dx + dy * dy >= 4.0;
      }
      if (free) s.balls.push_back(Vec3{x, 0, y});
    }
    SinCosPair sc;
    SinCos(static_cast<std::int32_t>(rng() % 0x40000), &sc);
    Vec2 d{sc.cos, sc.sin};
    NormalizePairPrescaled(&d);
    s.stroke = simcli::Stroke{d.x, d.y, static_cast<std::int32_t>(rng() % (640u << 16)),
                              static_cast<std::int32_t>(rng() % 0x8000) - 0x4000,
                              static_cast<std::int32_t>(rng() % 0x8000) - 0x4000, static_cast<std::int32_t>(rng() % 0x1000)};
    corpus.push_back(s);
  }
  return corpus;
}

void BM_RandomShot(benchmark::State& state) {
  Quiet();
  static const std::vector<Shot> corpus = MakeCorpus(1000);
  Totals totals;
  std::size_t k = 0;
  for (auto _ : state) {
    const Shot& s = corpus[k++ % corpus.size()];
    simcli::SetUpTable(s.large);
    simcli::ClearTable();
    for (std::size_t i = 0; i < s.balls.size(); ++i) simcli::PlaceBall(static_cast<int>(i), s.balls[i].x, s.balls[i].y);
    simcli::Strike(s.stroke);
    simcli::ShotLog log;
    log.events.reserve(512);
    simcli::RunLogged(&log);
    benchmark::DoNotOptimize(log.events.data());
    totals.Add(log);
  }
  totals.Report(state);
}
BENCHMARK(BM_RandomShot)->Unit(benchmark::kMicrosecond);

// The full table racked and the aim line swept round the cue ball.
void BM_PredictAimLine(benchmark::State& state) {
  Quiet();
  simcli::SetUpTable(false);
  simcli::RackTriangle(0);
  aimLineBall = 0;
  std::int32_t angle = 0;
  for (auto _ : state) {
    SinCosPair sc;
    SinCos(angle, &sc);
    angle += 0x123;
    benchmark::DoNotOptimize(PredictAimLine(sc.cos, sc.sin));
  }
}
BENCHMARK(BM_PredictAimLine);

}  // namespace
