// One shot the computer opponent considers: what it calls (kind, pocket, balls)
// and the geometry it was built from. The computer's chosen candidate is copied
// into `computerCall` when its shot is launched, and the referee checks the call.
#pragma once

#include <cstdint>

#include "simulation/fixed_math.h"

enum ShotKind : std::uint8_t {
  ShotHardHit = 0,
  ShotArriveHit = 1,
  ShotSoftTouch = 2,
  ShotPot = 3,
  ShotPotWithDraw = 4,
  ShotCombination = 5,
  ShotCombinationWithDraw = 6,
  ShotKick = 7,
  ShotBreakCall = 8,  // the computer's break: balls pocketed on it count without a call
  ShotNoCall = 255,  // no candidate recorded
};

constexpr std::uint8_t kNoPocket = 255;

struct ShotCandidate {
  std::uint8_t kind;        // ShotKind
  std::uint8_t pocket;      // pocket 0-5, kNoPocket for none
  std::uint8_t objectBall;  // the ball the cue ball is to hit
  std::uint8_t secondBall;  // combinations and kick combinations; 0 otherwise
  std::uint8_t rail;        // kick: 0 x = -w, 1 x = +w, 2 y = -l, 3 y = +l
  Vec2 firstLimit;          // aim-window limit, unit direction 2.30
  Vec2 secondLimit;
  Vec2 cueSpot;             // where the cue ball stands, 16.16
  Vec2 targetDirection;     // unit direction from the dropping ball to its pocket
};
