// The game-level ball records: the table that the scene draws, the referee
// judges and the front end edits between shots.
#pragma once

#include <cstdint>

#include "simulation/fixed_math.h"

constexpr int kBallCount = 16;
constexpr int kCueBall = 0;

// Motion state of a ball; exactly one bit is set.
enum MotionState : std::uint8_t {
  kAtRest = 1,
  kSpinning = 2,  // spinning in place about the vertical axis, no travel
  kRolling = 4,   // rolling without slipping
  kSliding = 8,
  kPocketed = 16,  // off the table
};
constexpr std::uint8_t kStillOrPocketed = 17;   // at rest or pocketed
constexpr std::uint8_t kNotTravelling = 19;     // rest, spin or pocketed
constexpr std::uint8_t kRollSlidePocket = 28;
constexpr std::uint8_t kTravelling = 12;        // roll or slide

// Orientation quaternion (w, x, height, y), 2.30.
struct Quat {
  std::int32_t w;
  std::int32_t x;
  std::int32_t h;
  std::int32_t y;
};
constexpr Quat kIdentityQuat = {0x40000000, 0, 0, 0};

struct TableBall {
  Vec3 position;     // 16.16 (x, height, y)
  Quat orientation;  // 2.30
  std::uint8_t colour;
  std::uint8_t stripe;  // 1 for the striped balls 9-15
  std::uint8_t state;   // 1 on the table, 16 pocketed (any MotionState during display)
  std::uint8_t redraw;  // position, orientation or state changed since the last display
};
static_assert(sizeof(TableBall) == 32, "the saved-game ball record is 32 bytes");

extern TableBall tableBalls[kBallCount];
extern TableBall savedBalls[kBallCount];  // the undo point's copy
