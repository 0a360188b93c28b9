/*
 * Joins simulation and sound bank through one function pointer and one flag pointer.
 */
#include "game/sound_effects_hook.h"

#include "engine/audio/sound_bank.h"
#include "simulation/sim_hooks.h"

void ConnectSoundEffects() {
  simulationHooks.playSoundEffect = PlaySoundEffect;
  effectsLoadedFlag = &effectsLoaded;
}
