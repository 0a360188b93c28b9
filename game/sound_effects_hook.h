// Connects the sound-effect bank to the pool simulation: the simulation's
// sound hook plays through the bank, and the bank's loaded flag is the one the
// rack code waits on. The shell calls it once at start-up, before
// LoadSoundEffects.
#pragma once

void ConnectSoundEffects();
