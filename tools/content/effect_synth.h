// The default sound effects, synthesised: 13 effects at 44,100 Hz, signed
// 8-bit mono, in the order the pool simulation numbers them:
//   0       a soft tick (the simulation never asks for it)
//   1 - 3   ball against ball, soft to hard
//   4 - 6   cue tip on the cue ball, soft to hard
//   7 - 9   ball into a cushion or a pocket's jaw, soft to hard
//   10 - 12 ball dropping into a pocket, soft to hard
// The same bytes on every run: the only randomness is a fixed-seed generator.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SynthEffect {
  std::string name;
  std::vector<std::int8_t> samples;
};

constexpr int kSynthRate = 44100;

std::vector<SynthEffect> SynthesiseGameEffects();
