/*
 * Checks that simulation hooks can be called with nothing installed, that a replacement receives
 * its arguments, and that a reset disconnects it again.
 */
#include <gtest/gtest.h>

#include <vector>

#include "simulation/sim_hooks.h"

namespace {

// Lives at file scope because the recording lambdas capture nothing.
std::vector<int> recorded;

TEST(SimulationHooks, DefaultsDoNothingAndRecordersReplaceThem) {
  ResetSimulationHooks();
  CallPlaySoundEffect(nullptr, nullptr, 0, 1, 128, 4);
  CallDrawHud();
  CallRenderFrame();
  CallInstallSectionPlanes();
  CallNotifyGameEvent(13);

  recorded.clear();
  simulationHooks.playSoundEffect = [](const void*, const void*, int, int delay, int, std::int16_t index) {
    recorded.push_back(index * 1000 + delay);
  };
  simulationHooks.notifyGameEvent = [](int event) { recorded.push_back(-event); };
  CallPlaySoundEffect(nullptr, nullptr, 0, 7, 256, 10);
  CallNotifyGameEvent(23);
  // Index 10 and delay 7 give 10 * 1000 + 7 = 10007; event 23 is stored negated, so the two hooks
  // cannot be confused.
  EXPECT_EQ(recorded, (std::vector<int>{10007, -23}));
  ResetSimulationHooks();
  CallNotifyGameEvent(18);
  EXPECT_EQ(recorded.size(), 2u);
}

}  // namespace
