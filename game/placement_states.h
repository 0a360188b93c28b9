// Placing the cue ball with ball in hand ("Move Ball") and calling the
// pocket for the 8-ball. Until they take input they hold the flags the
// controller sets and otherwise act as a plain input state.
#pragma once

#include <cstdint>

#include "game/input_state.h"

class BallInHandState : public InputState {
 public:
  std::uint8_t selectedBall = 0;
  std::uint8_t freePlacement = 0;  // set by the controller in practice games
  std::uint8_t moving = 0;
};

class CallPocketState : public InputState {
 public:
  explicit CallPocketState(int variant) : screenVariant(variant) {}
  // The indicator points of screen variant 0, in the turned screen.
  static constexpr std::int16_t kIndicators[6][2] = {{13, 35}, {13, 140}, {110, 144}, {206, 140}, {206, 35}, {110, 31}};
  int selected = 0;
  int screenVariant = 0;
};
