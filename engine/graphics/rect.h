// Rectangles: four signed words, right and bottom exclusive.
#pragma once

#include <cstdint>

struct Rect {
  std::int32_t left, top, right, bottom;
};
