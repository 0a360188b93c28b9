// Writes the sound-effect bank the way the game reads it: a 32-bit effect
// count, then each effect as a 32-bit size and that many signed 8-bit mono
// samples (the game plays them as 44,100 Hz), all little-endian.
#pragma once

#include <cstdint>
#include <vector>

std::vector<std::uint8_t> WriteSnd(const std::vector<std::vector<std::int8_t>>& effects);
