/*
 * Turns stylus and key events into camera turns, zooms, pans and ball moves, and runs a timed
 * camera flight. The drag handlers apply the difference from the stored pointer position and then
 * store the new one, so a pointer-down must set it before the first move. Key-downs get a hold
 * time that the key-up ends, and orbit and pan steps grow with it. A dragged ball is shifted only
 * as far as an aim-line prediction says it is free to go. The flight blends two stored poses by
 * tick count and reports when it has ended.
 */
#include "game/view_states.h"

#include "game/preferences.h"
#include "platform/clock.h"
#include "scene/ball_sprite.h"
#include "scene/camera.h"
#include "scene/frame_composer.h"
#include "simulation/ball_motion.h"
#include "simulation/ball_table.h"
#include "simulation/fixed_math.h"

namespace {

constexpr std::int32_t kPanUnit = 16384;
// The largest step whose pan (step x 16384) stays within 32 bits.
constexpr std::int32_t kMaxPanStep = 0x7FFFFFFF / kPanUnit;
// A moved ball stops this far (16.16) before what it would meet.
constexpr std::int32_t kPlacementMargin = 128;

// RotateByStylus multiplies the result by up to 16, so differences up to 11585 keep that product
// within 32 bits.
std::int32_t Square(std::int32_t v) { return v * v; }

}  // namespace

int ArrowOf(std::uint32_t key) {
  // Only the low 16 bits take part in the comparison. The settings are tested in order, so a code
  // assigned to two arrows yields the first.
  const std::uint32_t k = key & 0xFFFF;
  if (k == static_cast<std::uint16_t>(defaultKeyList.vkUp)) return 0;
  if (k == static_cast<std::uint16_t>(defaultKeyList.vkDown)) return 1;
  if (k == static_cast<std::uint16_t>(defaultKeyList.vkLeft)) return 2;
  if (k == static_cast<std::uint16_t>(defaultKeyList.vkRight)) return 3;
  return -1;
}

// ---------------------------------------------------------------------------
// Orbit view.

std::uint32_t OrbitViewState::OnPointerDown(const InputEvent& e) {
  pointerX = EventX(e);
  pointerY = EventY(e);
  dragging = 1;
  return 0;
}

std::uint32_t OrbitViewState::OnPointerUp(const InputEvent&) {
  dragging = 0;
  return 0;
}

void OrbitViewState::RotateByStylus(const InputEvent& e) {
  Camera* cam = RootCamera();
  const std::int32_t x = EventX(e), y = EventY(e);
  const std::int32_t dx = x - pointerX, dy = y - pointerY;
  if (cam) {
    // Squaring makes quick drags turn much faster than slow ones but loses the sign, so each
    // branch puts it back. A move of dx = 3, dy = 3 gives pitch -36 and yaw +144.
    const std::int32_t delta[3] = {dy >= 0 ? -4 * Square(dy) : 4 * Square(dy),
                                   dx >= 0 ? 16 * Square(dx) : -16 * Square(dx), 0};
    cam->Rotate(delta);
  }
  pointerX = x;
  pointerY = y;
}

std::uint32_t OrbitViewState::OnPointerMove(const InputEvent& e) {
  if (dragging) RotateByStylus(e);
  return 0;
}

void OrbitViewState::RotateByKey(const InputEvent& e) {
  const std::uint32_t t = hold.Down(e.time);
  // Both factors are at least 1, so a tap turns by the smallest step. Holding for 600 ms gives a =
  // 3, b = 20 and f = 60, a yaw of 540 for up.
  const std::int32_t a = static_cast<std::int32_t>(t / 200 > 1 ? t / 200 : 1);
  const std::int32_t b = static_cast<std::int32_t>(t / 30 > 1 ? t / 30 : 1);
  const std::int32_t f = a * b;
  std::int32_t delta[3] = {0, 0, 0};
  switch (ArrowOf(e.wParam)) {
    case 0: delta[1] = 9 * f; break;
    case 1: delta[1] = -9 * f; break;
    case 2: delta[0] = 4 * f; break;
    case 3: delta[0] = -4 * f; break;
    default: break;
  }
  if (Camera* cam = RootCamera()) cam->Rotate(delta);
}

std::uint32_t OrbitViewState::OnKeyDown(const InputEvent& e) {
  RotateByKey(e);
  return 0;
}

std::uint32_t OrbitViewState::OnKeyUp(const InputEvent& e) {
  hold.Up(e.time);
  return 0;
}

void OrbitViewState::ResetView(int) {
  // Ending the drag here makes further moves do nothing until a new pointer-down stores a fresh
  // start point.
  orbitLookAt[0] = orbitLookAt[1] = orbitLookAt[2] = 0;
  if (Camera* cam = RootCamera()) cam->SetLookAt(orbitLookAt);
  dragging = 0;
}

// ---------------------------------------------------------------------------
// Zoom.

std::uint32_t ZoomState::OnPointerDown(const InputEvent& e) {
  pointerX = EventX(e);
  pointerY = EventY(e);
  return 0;
}

std::uint32_t ZoomState::OnPointerMove(const InputEvent& e) {
  const std::int32_t y = EventY(e);
  if (Camera* cam = RootCamera()) {
    // One unit of upward movement is 1.0 in 16.16. The distance is then read back from the camera,
    // so it matches what Zoom left there.
    cam->Zoom((pointerY - y) * 0x10000);
    distance = cam->eyeOffset[2];
  }
  pointerX = EventX(e);
  pointerY = y;
  return 0;
}

std::uint32_t ZoomState::OnPointerUp(const InputEvent&) { return CommandResult(19); }

std::uint32_t ZoomState::OnKeyDown(const InputEvent& e) {
  // The hold time is not used for the step: a left or right key-down zooms by 1.0 however long the
  // key is held.
  hold.Down(e.time);
  Camera* cam = RootCamera();
  if (!cam) return 0;
  const int arrow = ArrowOf(e.wParam);
  cam->Zoom(arrow == 2 ? -0x10000 : arrow == 3 ? 0x10000 : 0);
  distance = cam->eyeOffset[2];
  return 0;
}

std::uint32_t ZoomState::OnKeyUp(const InputEvent& e) {
  hold.Up(e.time);
  return 0;
}

// ---------------------------------------------------------------------------
// Move view.

std::int32_t MoveViewState::KeyStep(std::uint32_t t) {
  // The step is 0 until 450 ms have passed; at 900 ms it is 2 x 6 = 12. The product is formed in
  // 64 bits because a long hold would overflow 32 before the limit is applied.
  const std::uint64_t step = static_cast<std::uint64_t>(t / 450) * (t / 135);
  return step > static_cast<std::uint64_t>(kMaxPanStep) ? kMaxPanStep : static_cast<std::int32_t>(step);
}

void MoveViewState::PanBy(std::int32_t dx, std::int32_t dy) {
  Camera* cam = RootCamera();
  if (!cam) return;
  // Limiting comes before multiplying: 131071 x 16384 = 2147467264 still fits, one step more would
  // not. Y is negated because screen y grows downward.
  auto clampStep = [](std::int32_t v) { return v > kMaxPanStep ? kMaxPanStep : v < -kMaxPanStep ? -kMaxPanStep : v; };
  const std::int32_t v[2] = {clampStep(dx) * kPanUnit, -clampStep(dy) * kPanUnit};
  std::int32_t turned[2];
  cam->RotateDelta(v, turned);
  const std::int32_t delta[3] = {turned[0], 0, turned[1]};
  cam->Pan(delta);
}

std::uint32_t MoveViewState::OnPointerDown(const InputEvent& e) {
  pointerX = EventX(e);
  pointerY = EventY(e);
  return 0;
}

std::uint32_t MoveViewState::OnPointerMove(const InputEvent& e) {
  const std::int32_t x = EventX(e), y = EventY(e);
  PanBy(x - pointerX, y - pointerY);
  pointerX = x;
  pointerY = y;
  return 0;
}

std::uint32_t MoveViewState::OnPointerUp(const InputEvent&) { return 0; }

std::uint32_t MoveViewState::OnKeyDown(const InputEvent& e) {
  const std::int32_t s = KeyStep(hold.Down(e.time));
  // Up and down feed the x argument and left and right the y argument, because the table is shown
  // turned.
  switch (ArrowOf(e.wParam)) {
    case 0: PanBy(-s, 0); break;
    case 1: PanBy(s, 0); break;
    case 2: PanBy(0, s); break;
    case 3: PanBy(0, -s); break;
    default: break;
  }
  return 0;
}

std::uint32_t MoveViewState::OnKeyUp(const InputEvent& e) {
  hold.Up(e.time);
  return 0;
}

// ---------------------------------------------------------------------------
// Free ball move.

std::uint32_t aimLinePredictions = 0;

int BallNearestPoint(std::int32_t x, std::int32_t y) {
  int best = 0;
  std::int64_t bestDistance = -1;
  // With no device, a turned screen of 220 rows is assumed.
  const bool rotated = ballDevice ? ballDevice->rotated != 0 : true;
  const std::int32_t rows = ballDevice ? ballDevice->height : 220;
  for (int n = 0; n < kBallCount; ++n) {
    const BallSprite* s = ballSprites[n];
    if (!s || tableBalls[n].state == kPocketed) continue;
    const std::int32_t fx = (s->screenXFixed + 128) >> 16, fy = (s->screenYFixed + 128) >> 16;
    // The sprite's frame pixel in the turned screen.
    const std::int32_t sx = rotated ? rows - 1 - fy : fx, sy = rotated ? fx : fy;
    const std::int64_t dx = sx - x, dy = sy - y;
    const std::int64_t d = dx * dx + dy * dy;
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = n;
    }
  }
  return best;
}

bool MoveBallFreely(int n, std::int32_t mx, std::int32_t mz) {
  if (mx == 0 && mz == 0) return false;
  Vec3 direction{mx, 0, mz};
  Normalize2(&direction);
  // The prediction works on the ball named by the global aimLineBall, so that is switched to ball
  // n for the call and put back before any return.
  const std::int16_t savedLineBall = aimLineBall;
  aimLineBall = static_cast<std::int16_t>(n);
  const std::int32_t free = PredictAimLine(direction.x, direction.y);
  // Counted even if the ball then stays put, because the prediction has already run.
  ++aimLinePredictions;
  aimLineBall = savedLineBall;
  if (free < kPlacementMargin + 1) return false;
  const std::uint64_t length = Length2(Vec3{mx, 0, mz});
  const std::int32_t room = free - kPlacementMargin;
  // A request longer than the room is shortened along the same direction: with free = 1000 and a
  // length of 5000, the ball travels 872. A shorter request is applied as given.
  if (static_cast<std::uint64_t>(room) < length) {
    mx = FixMul30(room, direction.x);
    mz = FixMul30(room, direction.y);
  }
  TableBall& b = tableBalls[n];
  // The table position is two-dimensional, so its y takes the movement along z.
  b.position.x += mx;
  b.position.y += mz;
  b.redraw = 1;
  return true;
}

std::uint32_t FreeBallMoveState::OnPointerDown(const InputEvent& e) {
  cueStickShown = 0;
  pointerX = EventX(e);
  pointerY = EventY(e);
  selectedBall = static_cast<std::uint8_t>(freePlacement ? BallNearestPoint(pointerX, pointerY) : kCueBall);
  aimLineBall = selectedBall;
  moving = 1;
  return 0;
}

std::uint32_t FreeBallMoveState::OnPointerMove(const InputEvent& e) {
  const std::int32_t x = EventX(e), y = EventY(e);
  Camera* cam = RootCamera();
  // Both signs are the reverse of those in PanBy; the negations in the MoveBallFreely call turn
  // them back.
  const std::int32_t d[2] = {(pointerX - x) * kPanUnit, (y - pointerY) * kPanUnit};
  if (cam && (d[0] != 0 || d[1] != 0)) {
    std::int32_t turned[2];
    cam->RotateDelta(d, turned);
    if (MoveBallFreely(selectedBall, -turned[0], -turned[1])) {
      cam->matrixChanged = 1;
      cam->viewChanged = 1;
    }
  }
  // The pointer position advances even when the ball was blocked, so refused movement is not made
  // up by a later event.
  pointerX = x;
  pointerY = y;
  return 0;
}

std::uint32_t FreeBallMoveState::OnPointerUp(const InputEvent&) {
  cueStickShown = 1;
  moving = 0;
  if (Camera* cam = RootCamera()) cam->viewChanged = 1;
  return 0;
}

// ---------------------------------------------------------------------------
// Camera flight.

namespace {

// A full turn is 0x40000. Going from 0x3F000 to 0x1000 gives -0x3E000, which becomes +0x2000, the
// short way round. One correction is enough for differences up to one and a half turns.
std::int32_t HalfTurnRange(std::int32_t d) {
  if (d > 0x20000) d -= 0x40000;
  if (d < -0x20000) d += 0x40000;
  return d;
}

// start + delta x f, f a 16.16 fraction.
std::int32_t Lerp(std::int32_t start, std::int32_t delta, std::int32_t f) {
  return start + static_cast<std::int32_t>((static_cast<std::int64_t>(delta) * f) >> 16);
}

}  // namespace

void CameraFlightState::Start(const std::int32_t fromEye[3], std::int32_t fromPitch, std::int32_t fromYaw,
                              const std::int32_t toEye[3], std::int32_t toPitch, std::int32_t toYaw,
                              std::uint32_t start, std::uint32_t end) {
  for (int i = 0; i < 3; ++i) {
    startEye[i] = eye[i] = fromEye[i];
    targetEye[i] = toEye[i];
    eyeDelta[i] = toEye[i] - fromEye[i];
  }
  startPitch = pitch = fromPitch;
  startYaw = yaw = fromYaw;
  targetPitch = toPitch;
  // Yaw is reduced to one turn, while pitch keeps its sign. During a flight yaw may run past
  // 0x3FFFF, since it is the start plus a short-way delta.
  targetYaw = toYaw & 0x3FFFF;
  yawDelta = HalfTurnRange(targetYaw - startYaw);
  pitchDelta = HalfTurnRange(targetPitch - startPitch);
  startTime = start;
  endTime = end;
  duration = end - start;
  // Keeps the planned length, as JumpToEnd sets duration to 0.
  plannedMs = duration;
  frames = 0;
  lastStepTime = start;
}

void CameraFlightState::ApplyToCamera() {
  Camera* cam = RootCamera();
  if (!cam) return;
  cam->yaw = yaw;
  cam->pitch = pitch;
  for (int i = 0; i < 3; ++i) cam->eyeOffset[i] = eye[i];
  // The pose fields are written directly, so Update and Apply must follow them.
  cam->Update();
  cam->Apply();
  cam->matrixChanged = 1;
}

std::uint32_t CameraFlightState::Step(std::uint32_t now) {
  lastStepTime = now;
  // The signed difference keeps the comparison right when the tick count wraps. Testing duration
  // avoids a division by zero and catches a flight that was already ended. At 250 of 1000 ms, f is
  // 16384, a quarter.
  if (static_cast<std::int32_t>(now - endTime) < 0 && duration != 0) {
    const std::int32_t f =
        static_cast<std::int32_t>((static_cast<std::uint64_t>(now - startTime) << 16) / duration);
    for (int i = 0; i < 3; ++i) eye[i] = Lerp(startEye[i], eyeDelta[i], f);
    pitch = Lerp(startPitch, pitchDelta, f);
    yaw = Lerp(startYaw, yawDelta, f);
    ApplyToCamera();
    ++frames;
    return 0;
  }
  JumpToEnd();
  return kResultResumeAim;
}

// Copies the exact targets, so rounding in the blend leaves no error. With duration at 0, the next
// Step returns kResultResumeAim whatever the time.
void CameraFlightState::JumpToEnd() {
  for (int i = 0; i < 3; ++i) eye[i] = targetEye[i];
  pitch = targetPitch;
  yaw = targetYaw;
  ApplyToCamera();
  // The flight is over: the next step hands back to the aim state at once.
  endTime = startTime;
  duration = 0;
}

// The times given to Start must therefore be tick counts from the same clock.
std::uint32_t CameraFlightState::OnIdle(const InputEvent&) { return Step(GetTickCount()); }

// A cancel, command or finish request is not refused during a flight: the camera is put at its
// target first, then the request is accepted.
std::uint32_t CameraFlightState::OnCancelRequest(const InputEvent&) {
  JumpToEnd();
  return kResultAccepted;
}

std::uint32_t CameraFlightState::OnCommandRequest(const InputEvent&) {
  JumpToEnd();
  return kResultAccepted;
}

std::uint32_t CameraFlightState::OnFinishRequest(std::uint32_t) {
  JumpToEnd();
  return kResultAccepted;
}
