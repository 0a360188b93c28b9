// Runs a struck shot event by event until every ball has stopped, without
// any display: the raw step loop of silent simulations, tools and tests.
#pragma once

#include <cstdint>

struct SimulateLimits {
  std::uint32_t maxSteps;           // watchdog on the number of steps
  std::uint32_t maxZeroTimeSteps;   // watchdog on consecutive steps at one instant
};
constexpr SimulateLimits kDefaultSimulateLimits = {100000, 10000};

enum SimulateResult : int {
  SimulateAtRest = 0,        // no event left; the final snapshot is committed
  SimulateTooManySteps = 1,  // a watchdog stopped the shot
  SimulateStuck = 2,         // too many consecutive events at one instant
};

// Called after every resolved step (the events of the step are still in
// the event list); returning false stops the run.
using StepObserver = bool (*)(void* context);

struct SimulateStats {
  std::uint32_t steps;
  std::uint32_t events;
};

// Runs FindNextEvents, RecordShotFacts and RunSimulationStep until no event
// is left, then commits the final snapshot.
SimulateResult SimulateToRest(const SimulateLimits& limits, StepObserver observer, void* context,
                              SimulateStats* stats);
