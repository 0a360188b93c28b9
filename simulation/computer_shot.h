// A concrete stroke chosen by the computer opponent (eight signed 32-bit values).
#pragma once

#include <cstdint>

struct ComputerShot {
  std::int32_t speed;      // 16.16 radii per second
  std::int32_t elevation;  // cue elevation, 18-bit turn
  std::int32_t aimX;       // aiming direction, a 2.30 unit pair when struck
  std::int32_t aimY;
  std::int32_t tipSide;    // 16.16 radii
  std::int32_t tipHeight;
  std::int32_t spotX;      // cue-ball placement, 16.16
  std::int32_t spotY;
};
