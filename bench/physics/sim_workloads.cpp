// sim_workloads: the fixed physics workloads whose instructions
// scripts/budgets.sh counts under callgrind inside SimulateToRest.
//   sim_workloads break15   15-ball triangle breaks at 640 radii/s, small table, seeds 0-31
//   sim_workloads break8    8-Ball racks broken as `simcli break --game eight --table small`, seeds 0-31
//   sim_workloads random    the first 200 shots of the physics benchmark's corpus
//   sim_workloads random16  200 of its 16-ball layouts
// Prints one JSON line: the workload, its shot count, the events simulated,
// one hash over every shot's event log and one over the balls' orientations
// at the end of every shot.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/physics/shot_corpus.h"
#include "simulation/match_state.h"
#include "simulation/sim_hooks.h"
#include "tools/simcli/rules_commands.h"
#include "tools/simcli/shot_setup.h"

namespace {

struct Totals {
  int shots = 0;
  std::uint64_t events = 0;
  simcli::Fnv64 hash;
  simcli::Fnv64 orientations;  // of every ball at the end of every shot
  void Run() {
    simcli::ShotLog log;
    log.events.reserve(512);
    simcli::RunLogged(&log);
    ++shots;
    events += log.events.size();
    const std::uint64_t h = log.Hash();
    hash.Add(static_cast<std::uint32_t>(h));
    hash.Add(static_cast<std::uint32_t>(h >> 32));
    const BallState* last = CurrentSnapshot();
    for (int i = 0; i < kBallCount; ++i) {
      for (std::int32_t q : {last[i].orientation.w, last[i].orientation.x, last[i].orientation.h, last[i].orientation.y}) {
        orientations.Add(static_cast<std::uint32_t>(q));
      }
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sim_workloads break15|break8|random|random16\n");
    return 2;
  }
  ResetSimulationHooks();
  soundsMuted = 1;
  Totals t;
  const char* w = argv[1];
  if (std::strcmp(w, "break15") == 0) {
    for (std::uint32_t seed = 0; seed < 32; ++seed) {
      simcli::StrikeTriangleBreak(false, seed);
      t.Run();
    }
  } else if (std::strcmp(w, "break8") == 0) {
    for (std::uint32_t seed = 0; seed < 32; ++seed) {
      simcli::Strike(simcli::SetUpGameBreak(GameEightBall, false, seed, 640 << 16));
      t.Run();
    }
  } else if (std::strcmp(w, "random") == 0 || std::strcmp(w, "random16") == 0) {
    const std::vector<simcli::CorpusShot> corpus = simcli::MakeShotCorpus(200, w[6] == '1' ? 16 : 0);
    for (const simcli::CorpusShot& s : corpus) {
      simcli::StrikeCorpusShot(s);
      t.Run();
    }
  } else {
    std::fprintf(stderr, "sim_workloads: unknown workload '%s' (break15, break8, random or random16)\n", w);
    return 2;
  }
  std::printf("{\"workload\":\"%s\",\"shots\":%d,\"events\":%llu,\"hash\":\"%016llx\",\"orientations\":\"%016llx\"}\n",
              w, t.shots, static_cast<unsigned long long>(t.events), static_cast<unsigned long long>(t.hash.h),
              static_cast<unsigned long long>(t.orientations.h));
  return 0;
}
