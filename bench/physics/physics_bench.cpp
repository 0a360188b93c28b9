// Ball physics benchmarks: a full 15-ball break simulated to rest on both
// table sizes over many rack positions, a corpus of random shots, and the
// aim-line prediction. Counters: events per shot, ball and pair predictions
// per event.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "simulation/sim_hooks.h"
#include "bench/physics/shot_corpus.h"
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

void BM_BreakToRest(benchmark::State& state) {
  Quiet();
  const bool large = state.range(0) != 0;
  Totals totals;
  std::uint32_t seed = 0;
  for (auto _ : state) {
    simcli::StrikeTriangleBreak(large, seed++ % 256);
    simcli::ShotLog log;
    log.events.reserve(512);
    simcli::RunLogged(&log);
    benchmark::DoNotOptimize(log.events.data());
    totals.Add(log);
  }
  totals.Report(state);
}
BENCHMARK(BM_BreakToRest)->Arg(0)->Arg(1)->ArgName("large")->Unit(benchmark::kMicrosecond);

void BM_RandomShot(benchmark::State& state) {
  Quiet();
  static const std::vector<simcli::CorpusShot> corpus = simcli::MakeShotCorpus(1000);
  Totals totals;
  std::size_t k = 0;
  for (auto _ : state) {
    simcli::StrikeCorpusShot(corpus[k++ % corpus.size()]);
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
