// Aiming and the stroke ("Aim Mode"): the arrows turn the aim with the
// camera, bound keys move the cue tip, raise the cue butt and zoom, and
// holding the stroke key draws the cue back; releasing it after enough draw
// hands the shoot result (4) to the play controller. The same by stylus on
// the projected cue stick: the tip to move the tip, the butt to stroke.
#pragma once

#include <cstdint>

#include "game/view_states.h"
#include "simulation/fixed_math.h"

class AimState : public OrbitViewState {
 public:
  AimState();

  std::uint32_t OnPointerMove(const InputEvent& e) override;
  std::uint32_t OnPointerDown(const InputEvent& e) override;
  std::uint32_t OnPointerUp(const InputEvent& e) override;
  std::uint32_t OnKeyDown(const InputEvent& e) override;
  std::uint32_t OnKeyUp(const InputEvent& e) override;

  // Starts aiming: camera behind the cue ball along the match's aim angle.
  void Enter(bool resetTip);
  // The same, keeping the match's aim direction and tip (a resumed game).
  void EnterKeepingAngle();
  // The aim target follows the cue ball; the aim yaw is the match's aim angle.
  void KeepDirection();
  // Points the aim at the nearest ball the shooter may play (8-Ball: the
  // shooter's group, the 8 once it is cleared; an open table: any but the 8),
  // or at the lowest ball on the table. Nothing changes when none qualifies.
  void AimAtNearestBall();
  void AimAtLowestBall();
  // Finishes the stroke with the speed (16.16 radii per second).
  void Shoot(std::int32_t speed);

  // Which part of the drawn cue the turned screen point is on: 1 the tip,
  // 2 the butt, 0 neither.
  int CueHitAt(std::int32_t x, std::int32_t y) const;
  // Takes hold of the cue's tip (part 1) or butt (part 2) at the event.
  void GrabCue(int part, const InputEvent& e);

  std::int32_t target[3] = {0, 0, 0};
  std::uint8_t stroking = 0;
  std::uint8_t tipGrabbed = 0;
  std::int32_t strokeStart = 2 << 16;
  std::uint8_t finished = 1;
  std::uint8_t pulledBack = 0;
  std::int32_t rememberedPitch = -3072;
  std::int32_t rememberedDistance = 37 << 16;
  std::int32_t historyPosition[16] = {};
  std::uint32_t historyTime[16] = {};
  int historyIndex = 0;
  int historyCount = 0;
  std::int32_t highestPosition = 0;
  std::uint32_t highestTime = 0;
  std::int32_t aimYaw = 0;
  std::int32_t cueHeight = 2 << 16;
  int closeUpCounter = 0;
  std::uint8_t mode = 1;  // 1 keys, 2 after a stylus grab
  std::uint8_t dragging = 0;

 private:
  void TakeTargetFromCueBall();
  void AimFromCamera();
  void ResetStroke(bool restoreStroke);
  void MoveTip(std::int32_t side, std::int32_t height);
  void AimAtBall(int n);
};

// The aim direction (x, 0, y) of an aim angle: (cos, sin) of 0x30000 - angle.
Vec3 AimDirectionOfAngle(std::int32_t angle);
// The 18-bit heading of (dx, dz), as the aim yaw towards a ball at -d.
std::int32_t HeadingOf(std::int32_t dx, std::int32_t dz);
// The largest magnitude of one tip offset with the other at `other`: 16
// units inside the 0.75 circle.
std::int32_t TipLimit(std::int32_t other);
// The stroke value a held stroke key adds at t ms into the hold.
std::int32_t StrokeKeyStep(std::uint32_t t);
// The stroke value stops rising here, so that eight times it (the shot
// speed before its cap) stays within 32 bits.
constexpr std::int32_t kStrokeValueLimit = 0x7FFFFFFF / 8;
