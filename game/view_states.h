// The view states: turning the camera round its look-at point ("Rotate
// View"), changing its distance ("Zoom View"), panning the look-at point
// over the table ("Move View"), dragging any ball in practice ("Pick Ball"),
// and the camera's flight to the shooter's aim view.
//
// Arrow keys are the handset's default up, down, left and right codes; they
// act in the turned orientation in which the table is shown. Stylus points
// are the turned event coordinates.
#pragma once

#include <cstdint>

#include "game/input_state.h"

// The arrow a key code is (0 up, 1 down, 2 left, 3 right), or -1.
int ArrowOf(std::uint32_t key);

class OrbitViewState : public InputState {
 public:
  std::uint32_t OnPointerMove(const InputEvent& e) override;
  std::uint32_t OnPointerDown(const InputEvent& e) override;
  std::uint32_t OnPointerUp(const InputEvent& e) override;
  std::uint32_t OnKeyDown(const InputEvent& e) override;
  std::uint32_t OnKeyUp(const InputEvent& e) override;
  void ResetView(int flag) override;

  // The camera turn of a key-down (up/down yaw +-9f, left/right pitch +-4f).
  void RotateByKey(const InputEvent& e);
  // The camera turn of a stylus drag.
  void RotateByStylus(const InputEvent& e);

  KeyHold hold;
  std::int32_t orbitLookAt[3] = {0, 0, 0};
  std::uint8_t dragging = 0;
};

class ZoomState : public InputState {
 public:
  std::uint32_t OnPointerMove(const InputEvent& e) override;
  std::uint32_t OnPointerDown(const InputEvent& e) override;
  std::uint32_t OnPointerUp(const InputEvent& e) override;
  std::uint32_t OnKeyDown(const InputEvent& e) override;
  std::uint32_t OnKeyUp(const InputEvent& e) override;

  std::int32_t distance = 27 << 16;
  KeyHold hold;
};

class MoveViewState : public InputState {
 public:
  std::uint32_t OnPointerMove(const InputEvent& e) override;
  std::uint32_t OnPointerDown(const InputEvent& e) override;
  std::uint32_t OnPointerUp(const InputEvent& e) override;
  std::uint32_t OnKeyDown(const InputEvent& e) override;
  std::uint32_t OnKeyUp(const InputEvent& e) override;

  // Pans the look-at by (dx, dy) turned screen units (16384 per unit).
  void PanBy(std::int32_t dx, std::int32_t dy);
  // floor(t / 450) x floor(t / 135), held below the largest step a pan can take.
  static std::int32_t KeyStep(std::uint32_t t);

  KeyHold hold;
};

class FreeBallMoveState : public MoveViewState {
 public:
  std::uint32_t OnPointerMove(const InputEvent& e) override;
  std::uint32_t OnPointerDown(const InputEvent& e) override;
  std::uint32_t OnPointerUp(const InputEvent& e) override;

  std::uint8_t selectedBall = 0;
  std::uint8_t freePlacement = 0;  // set by the controller in practice games
  std::uint8_t moving = 0;
};

// The ball on the table whose sprite centre is nearest to the turned screen
// point (the first on a tie), or 0 when no sprite is placed.
int BallNearestPoint(std::int32_t x, std::int32_t y);
// Moves ball n by (mx, mz) in the table plane, stopping 128 units short of
// whatever the ball would meet first in that direction. False when it cannot move.
bool MoveBallFreely(int n, std::int32_t mx, std::int32_t mz);
// Counts the aim-line predictions the ball moves made: each reuses the
// snapshot ring, so a look-ahead running in it must start again.
extern std::uint32_t aimLinePredictions;

class CameraFlightState : public InputState {
 public:
  void Start(const std::int32_t fromEye[3], std::int32_t fromPitch, std::int32_t fromYaw, const std::int32_t toEye[3],
             std::int32_t toPitch, std::int32_t toYaw, std::uint32_t startTime, std::uint32_t endTime);
  // One step of the flight at tick count now: 0 while flying, 6 at the end.
  std::uint32_t Step(std::uint32_t now);
  // Puts the camera at the flight's end; the next step ends the flight.
  void JumpToEnd();

  std::uint32_t OnIdle(const InputEvent& e) override;
  std::uint32_t OnCancelRequest(const InputEvent& e) override;
  std::uint32_t OnCommandRequest(const InputEvent& e) override;
  std::uint32_t OnFinishRequest(std::uint32_t result) override;

  std::int32_t startEye[3] = {0, 0, 0};
  std::int32_t targetEye[3] = {0, 0, 0};
  std::int32_t eyeDelta[3] = {0, 0, 0};
  std::int32_t startYaw = 0, startPitch = 0, targetYaw = 0, targetPitch = 0, yawDelta = 0, pitchDelta = 0;
  std::uint32_t startTime = 0, endTime = 0, duration = 0;
  std::uint32_t plannedMs = 0;  // the flight's length as started
  std::int32_t eye[3] = {0, 0, 0};
  std::int32_t pitch = 0, yaw = 0;
  std::uint32_t frames = 0;
  std::uint32_t lastStepTime = 0;

 private:
  void ApplyToCamera();
};
