// Writes TGA pictures the way the game reads them: type 2 (uncompressed) or 10
// (run-length), 24- or 32-bit pixels stored blue, green, red(, alpha), no ID
// field or colour map, rows stored bottom-up.
#pragma once

#include <cstdint>
#include <vector>

// argb: width x height pixels 0xAARRGGBB, rows top-down. depth 24 drops alpha.
std::vector<std::uint8_t> WriteTga(const std::uint32_t* argb, int width, int height, int depth, bool runLength);
