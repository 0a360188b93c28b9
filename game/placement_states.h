// Placing the cue ball with ball in hand ("Move Ball"; in practice games any
// ball), and calling the pocket for the 8-ball in 8-Ball. Both start from the
// move view's key timing.
#pragma once

#include <cstdint>

#include "game/view_states.h"

class BallInHandState : public MoveViewState {
 public:
  std::uint32_t OnPointerMove(const InputEvent& e) override;
  std::uint32_t OnPointerDown(const InputEvent& e) override;
  std::uint32_t OnPointerUp(const InputEvent& e) override;
  std::uint32_t OnKeyDown(const InputEvent& e) override;
  std::uint32_t OnKeyUp(const InputEvent& e) override;

  // Moves the selected ball by (dx, dy) turned screen units, 2048 a unit:
  // behind the head string when the rules say so, never onto another ball
  // or a cushion; the camera follows.
  void MoveBy(std::int32_t dx, std::int32_t dy);
  // floor(t / 300) x floor(t / 90), held within what a move can take.
  static std::int32_t KeyStep(std::uint32_t t);

  std::uint8_t selectedBall = 0;
  std::uint8_t freePlacement = 0;  // set by the controller in practice games
  std::uint8_t moving = 0;
};

class CallPocketState : public MoveViewState {
 public:
  explicit CallPocketState(int variant) : screenVariant(variant) {}

  std::uint32_t OnPointerMove(const InputEvent& e) override;
  std::uint32_t OnPointerDown(const InputEvent& e) override;
  std::uint32_t OnPointerUp(const InputEvent& e) override;
  std::uint32_t OnKeyDown(const InputEvent& e) override;
  std::uint32_t OnKeyUp(const InputEvent& e) override;

  // The indicator points (turned screen) of screen variants 0 and 1.
  static constexpr std::int16_t kIndicators[2][6][2] = {
      {{13, 35}, {13, 140}, {110, 144}, {206, 140}, {206, 35}, {110, 31}},
      {{11, 34}, {11, 141}, {110, 145}, {208, 141}, {208, 34}, {110, 30}}};
  // The pocket each indicator names.
  static constexpr std::uint8_t kPocketOfIndicator[6] = {0, 1, 5, 3, 2, 4};
  // The indicator an arrow (0 up, 1 down, 2 left, 3 right) leads to from each.
  static constexpr std::uint8_t kMoves[6][4] = {{5, 0, 0, 1}, {2, 1, 0, 1}, {3, 1, 5, 2},
                                                {3, 2, 4, 3}, {4, 5, 4, 3}, {4, 0, 5, 2}};
  const std::int16_t* Indicator(int i) const { return kIndicators[screenVariant & 1][i]; }
  // The nearest indicator to a turned screen point (the first on a tie).
  int NearestIndicator(std::int32_t x, std::int32_t y) const;
  // The selection as the called pocket (and side 0's call with the rising opponent).
  void Call();

  int selected = 0;
  int screenVariant = 0;
};
