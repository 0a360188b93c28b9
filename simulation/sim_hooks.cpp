/*
 * Holds the table of outward calls, which starts with do-nothing functions so that a call needs no
 * null check.
 */
#include "simulation/sim_hooks.h"

namespace {
void NoSound(const void*, const void*, int, int, int, std::int16_t) {}
void Nothing() {}
void NoEvent(int) {}
}  // namespace

SimulationHooks simulationHooks = {NoSound, Nothing, Nothing, Nothing, NoEvent};

void ResetSimulationHooks() { simulationHooks = {NoSound, Nothing, Nothing, Nothing, NoEvent}; }

std::uint8_t effectsLoaded = 0;
std::uint8_t fullRedrawPending = 0;
