/*
 * Runs a shot to its end in one call, repeating search, facts and step until no event is found, a
 * watchdog trips or a callback returns false. The working state is the shared ring and event list,
 * so the shot must already be struck. The shorter overload passes no beforeStep callback.
 */
#include "simulation/simulate_to_rest.h"

#include "simulation/ball_motion.h"
#include "simulation/event_prediction.h"
#include "simulation/event_resolution.h"
#include "simulation/shot_facts.h"
#include "simulation/snapshot_ring.h"

SimulateResult SimulateToRest(const SimulateLimits& limits, StepObserver observer, void* context,
                              SimulateStats* stats) {
  return SimulateToRest(limits, nullptr, observer, context, stats);
}

SimulateResult SimulateToRest(const SimulateLimits& limits, StepObserver beforeStep, StepObserver observer,
                              void* context, SimulateStats* stats) {
  SimulateStats local{0, 0};
  std::uint32_t zeroRun = 0;
  SimulateResult result = SimulateAtRest;
  // No display follows: orientations are worked out only where they are kept.
  const std::uint8_t silentBefore = silentOrientations;
  silentOrientations = 1;
  for (;;) {
    FindNextEvents();
    if (eventCount == 0) {
      // Finished before the commit, which copies the current snapshot as it stands.
      CompleteOrientations();
      CommitSnapshot();
      break;
    }
    if (local.steps >= limits.maxSteps) {
      result = SimulateTooManySteps;
      break;
    }
    // A step that moves time forward restarts the count, so only an unbroken run of more than
    // maxZeroTimeSteps counts as stuck.
    zeroRun = (eventTime == 0) ? zeroRun + 1 : 0;
    if (zeroRun > limits.maxZeroTimeSteps) {
      result = SimulateStuck;
      break;
    }
    if (beforeStep != nullptr && !beforeStep(context)) break;
    RecordShotFacts();
    RunSimulationStep();
    ++local.steps;
    local.events += static_cast<std::uint32_t>(EventListLength());
    if (observer != nullptr && !observer(context)) break;
  }
  CompleteOrientations();
  silentOrientations = silentBefore;
  if (stats != nullptr) *stats = local;
  return result;
}
