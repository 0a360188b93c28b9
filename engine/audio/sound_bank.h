// The game's short sounds: one bank file, "GameEffects.snd" in the "UI"
// archive res.ark, loaded once at start-up into the audio engine, and the hook
// through which the pool simulation plays them.
//
// The bank (little-endian): a 32-bit effect count N, then N times a 32-bit
// size S and S signed 8-bit mono samples. It carries no rate: every effect is
// declared 44,100 Hz. Effects are numbered from 0 in file order.
#pragma once

#include <cstdint>

#include "platform/types.h"

class AudioEngine;
class ByteStream;

constexpr DWORD kEffectRate = 44100;

// Set to 1 when the bank is loaded. Points at a flag of the bank's own until
// the shell points it at the one the rack code waits on.
extern std::uint8_t* effectsLoadedFlag;

// Sets the flag, then opens the bank through the program's archive manager and
// adds every whole effect to the program's audio engine. A missing bank adds
// nothing.
void LoadSoundEffects();

// Reads a bank from stream into engine; returns the effects added. Reading
// stops at the first effect the stream does not hold whole.
DWORD ReadSoundBank(ByteStream* stream, AudioEngine* engine);

// The simulation's sound hook: plays effect index after delay (the
// simulation's 4 ms clock units) on the program's audio engine. The two
// records, the level and the volume are not used.
void PlaySoundEffect(const void* first, const void* second, int level, int delay, int volume, std::int16_t index);

// The simulation's 4 ms units as the engine's 1/240 s, to the nearest.
int EffectDelayFromClockUnits(int units);
