#include "simulation/simulate_to_rest.h"

#include "simulation/event_prediction.h"
#include "simulation/event_resolution.h"
#include "simulation/shot_facts.h"
#include "simulation/snapshot_ring.h"

SimulateResult SimulateToRest(const SimulateLimits& limits, StepObserver observer, void* context,
                              SimulateStats* stats) {
  SimulateStats local{0, 0};
  std::uint32_t zeroRun = 0;
  SimulateResult result = SimulateAtRest;
  for (;;) {
    FindNextEvents();
    if (eventCount == 0) {
      CommitSnapshot();
      break;
    }
    if (local.steps >= limits.maxSteps) {
      result = SimulateTooManySteps;
      break;
    }
    zeroRun = (eventTime == 0) ? zeroRun + 1 : 0;
    if (zeroRun > limits.maxZeroTimeSteps) {
      result = SimulateStuck;
      break;
    }
    RecordShotFacts();
    RunSimulationStep();
    ++local.steps;
    local.events += static_cast<std::uint32_t>(EventListLength());
    if (observer != nullptr && !observer(context)) break;
  }
  if (stats != nullptr) *stats = local;
  return result;
}
