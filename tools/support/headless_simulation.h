// The simulation as the tools, tests and benchmarks run it: headless, on the
// virtual clock (each clock read one millisecond on), with do-nothing hooks
// and no sound bank, on a table of either size with its rack layouts built.
#pragma once

#include "platform/backend.h"
#include "platform/headless/virtual_clock.h"
#include "simulation/game_clock.h"
#include "simulation/racks.h"
#include "simulation/sim_hooks.h"
#include "simulation/table_geometry.h"

inline void UseTableSize(bool large) {
  tableHalfWidth = large ? kLargeTableHalfWidth : kSmallTableHalfWidth;
  tableHalfLength = large ? kLargeTableHalfLength : kSmallTableHalfLength;
  SetPhysicsConstants();
  SetUpTableGeometry();
  BuildRackLayouts();
}

inline void StartHeadlessSimulation(bool large) {
  SelectPlatformBackend(PlatformBackend::Headless);
  VirtualClockSetReadStep(1);
  StartGameClock();
  ResetSimulationHooks();
  effectsLoaded = 0;
  UseTableSize(large);
}
