/*
 * Turns keys and stylus movements into an aim and a shot. Angle, tip offset, elevation and cue
 * distance live in the shared match state as 16.16 fixed point, and the camera's yaw leads while
 * the player turns the view. Enter prepares camera and cue, the input handlers adjust the aim or
 * draw the cue back, and Shoot fixes the direction and speed. A handler that fires saves the table
 * before Shoot and returns kResultShoot.
 */
#include "game/aim_state.h"

#include "engine/graphics/graphics_device.h"
#include "game/preferences.h"
#include "scene/camera.h"
#include "scene/frame_composer.h"
#include "scene/mesh_model.h"
#include "scene/scene_inputs.h"
#include "simulation/ball_table.h"
#include "simulation/game_clock.h"
#include "simulation/match_state.h"
#include "simulation/racks.h"
#include "simulation/referee.h"

namespace {

// The two limits work as a pair: a draw must pass 1.25 to arm the stroke, and a stylus stroke
// fires once it comes back below 0.125. The gap keeps small jitters from firing a shot.
constexpr std::int32_t kPulledBackDraw = 0x14000;  // 1.25
constexpr std::int32_t kReleaseDraw = 0x2000;      // 0.125
constexpr std::int32_t kMaxElevation = 69120;
constexpr std::int32_t kMaxShotSpeed = 640 << 16;
constexpr std::int32_t kTipCircle = 49152;         // 0.75

std::uint32_t Max1(std::uint32_t v) { return v > 1 ? v : 1; }

std::int32_t Clamp(std::int32_t v, std::int32_t limit) { return v > limit ? limit : v < -limit ? -limit : v; }

// Zero and negative input give 0, so callers may pass a difference that has gone below zero. The
// root of a product of two 16.16 values is again 16.16: the root of 2^32 is 65536, or 1.0.
std::int32_t RootOf(std::int64_t v) {
  if (v <= 0) return 0;
  const std::uint64_t u = static_cast<std::uint64_t>(v);
  return static_cast<std::int32_t>(Sqrt64(Pair64{static_cast<std::uint32_t>(u), static_cast<std::uint32_t>(u >> 32)}));
}

// sqrt(1.0 - side^2 - height^2) in 16.16.
std::int32_t TipDepth(std::int32_t side, std::int32_t height) {
  return RootOf((std::int64_t{1} << 32) - std::int64_t{side} * side - std::int64_t{height} * height);
}

// The last test rejects codes above 255, so 0x141 does not pass for 0x41. Without bindings no key
// matches.
bool KeyIs(const KeyBindings* keys, int action, std::uint32_t key) {
  return keys && keys->key[action] == (key & 0xFF) && (key & 0xFF) == key;
}

}  // namespace

Vec3 AimDirectionOfAngle(std::int32_t angle) {
  SinCosPair sc;
  SinCos(0x30000 - angle, &sc);
  Vec3 d{sc.cos, 0, sc.sin};
  Normalize2(&d);
  return d;
}

// Angles count quarter turns in 16.16, so 0x40000 is a full circle. ArcTan covers half of it, and
// a positive dz adds or takes off half a turn to reach the rest.
std::int32_t HeadingOf(std::int32_t dx, std::int32_t dz) {
  // 400 / 628 is 2 / pi with pi as 3.14, which turns radians into quarter turns.
  std::int32_t a = static_cast<std::int32_t>(static_cast<std::int64_t>(ArcTan(dx, dz)) * 400 / 628);
  if (dz > 0) a += dx >= 0 ? 0x20000 : -0x20000;
  // The mask wraps negative angles into the circle: -0x10000 becomes 0x30000.
  return a & 0x3FFFF;
}

// Gives how far one tip coordinate may go when the other is known, staying 16 units inside the
// circle of 0.75. With the other at 0 the limit is 49152 - 16 = 49136.
std::int32_t TipLimit(std::int32_t other) {
  return RootOf(std::int64_t{kTipCircle} * kTipCircle - std::int64_t{other} * other) - 16;
}

// The step grows with t but is at least 800: t = 300 gives 20 * 800 = 16000. The cap of 0x7FFFF
// keeps the product within 32 bits.
std::int32_t StrokeKeyStep(std::uint32_t t) { return static_cast<std::int32_t>(Max1(t / 15) > 0x7FFFF ? 0x7FFFF : Max1(t / 15)) * 800; }

AimState::AimState() {}

// The table's x and y become the scene's x and z with their signs reversed. Other code here that
// mixes the two systems depends on that reversal.
void AimState::TakeTargetFromCueBall() {
  const TableBall& cue = tableBalls[kCueBall];
  target[0] = -cue.position.x;
  target[1] = cueHeight;
  target[2] = -cue.position.y;
}

// Puts the view behind the cue ball and clears the state of an earlier stroke. Target and angle
// must be current before the camera is updated.
void AimState::Enter(bool resetTip) {
  TakeTargetFromCueBall();
  if (Camera* cam = RootCamera()) {
    cam->pitchFollowsCue = 1;
    cam->lookAt[0] = target[0];
    cam->lookAt[1] = target[1];
    cam->lookAt[2] = target[2];
    // The camera has to receive the angle here, because Shoot and AimFromCamera later read it back
    // from the yaw.
    cam->yaw = match.aimAngle;
    cam->pitch = rememberedPitch;
    cam->SetDistance(rememberedDistance);
    cam->Update();
    cam->Apply();
  }
  stroking = 0;
  aimStroking = 0;
  dragging = 0;
  finished = 1;
  cueStickShown = 1;
  UpdateCueStickMatrix();
  aimYaw = match.aimAngle;
  match.aimDirection = AimDirectionOfAngle(match.aimAngle);
  if (resetTip) match.tipSide = match.tipHeight = 0;
  // Mode 1 is what lets unassigned keys turn the view in OnKeyDown.
  mode = 1;
}

// Enter recomputes the direction from the angle, so the exact direction is saved before and put
// back after it.
void AimState::EnterKeepingAngle() {
  const Vec3 direction = match.aimDirection;
  const std::int32_t side = match.tipSide, height = match.tipHeight;
  Enter(false);
  match.aimDirection = direction;
  match.tipSide = side;
  match.tipHeight = height;
  if (Camera* cam = RootCamera()) {
    aimYaw = cam->yaw;
    rememberedPitch = cam->pitch;
  }
}

void AimState::KeepDirection() {
  TakeTargetFromCueBall();
  aimYaw = match.aimAngle;
}

void AimState::AimAtBall(int n) {
  const TableBall& cue = tableBalls[kCueBall];
  const TableBall& ball = tableBalls[n];
  // Cue minus ball, not ball minus cue, because the scene reverses the table's coordinates. Only
  // the angle is set; the direction vector follows in Enter, AimFromCamera or Shoot.
  aimYaw = HeadingOf(cue.position.x - ball.position.x, cue.position.y - ball.position.y);
  match.aimAngle = aimYaw;
  TakeTargetFromCueBall();
}

// In eight-ball the candidates depend on the groups: ball 8 alone once the group is cleared, all
// but 8 while the groups are open, otherwise 1 to 7 or 9 to 15. Other games consider 1 to 15.
void AimState::AimAtNearestBall() {
  int first = 1, last = 15;
  bool skipEight = false;
  if (gameType == GameEightBall) {
    if (IsGroupCleared()) {
      first = last = 8;
    } else if (match.groupOwner == 0) {
      // The owner counts from 1, with 0 for open groups, while the shooter counts from 0: owner 1
      // and shooter 0 select balls 1 to 7.
      skipEight = true;
    } else if (match.groupOwner == match.shooter + 1) {
      last = 7;
    } else {
      first = 9;
    }
  }
  const TableBall& cue = tableBalls[kCueBall];
  int best = -1;
  std::int64_t bestDistance = 0;
  for (int n = first; n <= last; ++n) {
    if ((skipEight && n == 8) || tableBalls[n].state == kPocketed) continue;
    // Widened to 64 bits before subtracting, as the squares would not fit in 32. Squared distances
    // order the balls just as well, so no root is taken.
    const std::int64_t dx = std::int64_t{cue.position.x} - tableBalls[n].position.x;
    const std::int64_t dz = std::int64_t{cue.position.y} - tableBalls[n].position.y;
    const std::int64_t d = dx * dx + dz * dz;
    // The strict comparison gives equal distances to the lower number. If no candidate is left on
    // the table, the aim stays as it is.
    if (best < 0 || d < bestDistance) {
      best = n;
      bestDistance = d;
    }
  }
  if (best >= 0) AimAtBall(best);
}

void AimState::AimAtLowestBall() {
  for (int n = 1; n < kBallCount; ++n) {
    if (tableBalls[n].state != kPocketed) {
      AimAtBall(n);
      return;
    }
  }
}

// Copies the turned view back into the match, so it must run after the camera has rotated. Without
// a camera the present angle is kept.
void AimState::AimFromCamera() {
  if (Camera* cam = RootCamera()) {
    match.aimAngle = cam->yaw;
    rememberedPitch = cam->pitch;
  }
  aimYaw = match.aimAngle;
  match.aimDirection = AimDirectionOfAngle(match.aimAngle);
}

// Drops the stroke and the close-up view. With restoreStroke the cue returns to where the stroke
// began; without it the distance stays as it is.
void AimState::ResetStroke(bool restoreStroke) {
  if (cueStickModel) cueStickModel->currentTexture = 0;
  stroking = 0;
  aimStroking = 0;
  tipGrabbed = 0;
  finished = 1;
  pulledBack = 0;
  closeUpCounter = 0;
  if (restoreStroke) match.cueDistance = strokeStart;
  if (Camera* cam = RootCamera()) {
    cam->matrixChanged = 1;
    cam->viewChanged = 1;
    cam->closeUp = 0;
  }
}

void AimState::Shoot(std::int32_t speed) {
  speed = static_cast<std::int32_t>(static_cast<std::int64_t>(ShotSpeedFactor()) * speed);
  // The view has the last word on the aim, so the direction is computed after this line.
  if (Camera* cam = RootCamera()) match.aimAngle = cam->yaw;
  match.aimDirection = AimDirectionOfAngle(match.aimAngle);
  match.shotSpeed = speed > kMaxShotSpeed ? kMaxShotSpeed : speed < 0 ? 0 : speed;
  SetClockSpeed(0);
  match.verdict = VerdictNone;
  // Undoes the draw, so a caller that derives the speed from cueDistance must do so before calling
  // Shoot. The stick is then hidden until Enter shows it again.
  match.cueDistance = strokeStart;
  finished = 1;
  cueStickShown = 0;
  BeginShotJudgement();
  if (cueStickModel) cueStickModel->currentTexture = 0;
  if (Camera* cam = RootCamera()) cam->closeUp = 0;
}

// Side is limited by the requested height, then height by the side that resulted, which keeps the
// pair inside the tip circle.
void AimState::MoveTip(std::int32_t side, std::int32_t height) {
  side = Clamp(side, TipLimit(height));
  height = Clamp(height, TipLimit(side));
  match.tipSide = side;
  match.tipHeight = height;
  match.tipDepth = TipDepth(side, height);
  // Keeps the cue at least 0.5 beyond the ball's surface at the tip: a centred tip has depth 1.0,
  // so the distance is at least 1.5.
  const std::int32_t least = match.tipDepth + 0x8000;
  if (match.cueDistance < least) match.cueDistance = least;
}

std::uint32_t AimState::OnKeyDown(const InputEvent& e) {
  const std::uint32_t t = hold.Down(e.time);
  const std::uint32_t key = e.wParam;
  Camera* cam = RootCamera();
  match.verdict = VerdictNone;
  if (KeyIs(keys, KeyStrokeCue, key)) {
    // Key repeats arrive here too, so the start is taken on the first press only; taking it again
    // would lose the draw built up so far.
    if (!stroking) {
      strokeStart = match.cueDistance;
      closeUpCounter = 0;
    }
    mode = 1;
    stroking = 1;
    aimStroking = 1;
    if (cam) {
      cam->matrixChanged = 1;
      // The close-up waits for the second event, so a single tap does not switch the view.
      if (++closeUpCounter >= 2) cam->closeUp = 1;
    }
    const std::int64_t value = std::int64_t{match.cueDistance} + StrokeKeyStep(t);
    match.cueDistance = value > kStrokeValueLimit ? kStrokeValueLimit : static_cast<std::int32_t>(value);
    // Once set, this stays set until the stroke is reset, and releasing the key then shoots. At
    // the least step of 800, 103 events give 82400, the first total above 81920.
    if (match.cueDistance > strokeStart + kPulledBackDraw) pulledBack = 1;
    return 0;
  }
  if (KeyIs(keys, KeyZoomIn, key) || KeyIs(keys, KeyZoomOut, key)) {
    if (cam) {
      cam->pitchFollowsCue = 1;
      cam->Zoom(KeyIs(keys, KeyZoomIn, key) ? -0x10000 : 0x10000);
      // Remembered so that the next Enter restores the chosen zoom.
      rememberedDistance = cam->eyeOffset[2];
    }
    return 0;
  }
  if (KeyIs(keys, KeyAngleUp, key) || KeyIs(keys, KeyAngleDown, key)) {
    // With t = 400 the step is 10 * 100 = 1000; a short press still gives 100. The elevation then
    // stays between 0 and kMaxElevation.
    const std::int32_t step = static_cast<std::int32_t>(Max1(t / 40) > 0xFFFF ? 0xFFFF : Max1(t / 40)) * 100;
    std::int32_t v = match.cueElevation + (KeyIs(keys, KeyAngleUp, key) ? step : -step);
    match.cueElevation = v < 0 ? 0 : v > kMaxElevation ? kMaxElevation : v;
    if (cam) {
      cam->Update();
      cam->Apply();
    }
    return 0;
  }
  const bool left = KeyIs(keys, KeyTipLeft, key), right = KeyIs(keys, KeyTipRight, key);
  const bool up = KeyIs(keys, KeyTipUp, key), down = KeyIs(keys, KeyTipDown, key);
  if (left || right || up || down) {
    const std::int32_t step = static_cast<std::int32_t>(Max1(t / 50) > 0xFFFF ? 0xFFFF : Max1(t / 50)) * 100;
    std::int32_t side = match.tipSide, height = match.tipHeight;
    // Side grows to the left and height grows downwards, matching the signs in OnPointerMove.
    if (right) side -= step;
    if (left) side += step;
    if (up) height -= step;
    if (down) height += step;
    MoveTip(side, height);
    if (cam) cam->matrixChanged = 1;
    return 0;
  }
  if (mode == 1) {
    RotateByKey(e);
    AimFromCamera();
  }
  return 0;
}

// Releasing the key shoots if the cue was drawn far enough; otherwise the stroke is dropped
// without a shot.
std::uint32_t AimState::OnKeyUp(const InputEvent& e) {
  hold.Up(e.time);
  if (!stroking) return 0;
  if (pulledBack) {
    SaveTableState();
    // The speed is eight times the cue distance: 3.0 gives 24.0 before Shoot applies its factor.
    // It is taken now because Shoot resets the distance.
    const std::int64_t speed = std::int64_t{match.cueDistance} * 8;
    Shoot(speed > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<std::int32_t>(speed));
    ResetStroke(true);
    return kResultShoot;
  }
  ResetStroke(mode != 2);
  return 0;
}

// ---------------------------------------------------------------------------
// Stylus.

int AimState::CueHitAt(std::int32_t x, std::int32_t y) const {
  GraphicsDevice* d = device;
  const MeshModel* stick = cueStickModel;
  if (!d || !stick || !cueStickShown || stick->submeshCount < 1) return 0;
  const Submesh& mesh = stick->submeshes[0];
  if (mesh.vertexCount < 1) return 0;
  // The model's length runs along z: the tip half is the half nearer the ball.
  std::int32_t zMin = mesh.vertices[0].z, zMax = zMin;
  for (int i = 1; i < mesh.vertexCount; ++i) {
    zMin = mesh.vertices[i].z < zMin ? mesh.vertices[i].z : zMin;
    zMax = mesh.vertices[i].z > zMax ? mesh.vertices[i].z : zMax;
  }
  const std::int32_t mid = zMin + (zMax - zMin) / 2;
  // The boxes start inverted so that the first vertex sets all four sides. A half without vertices
  // stays inverted and cannot be hit.
  std::int32_t box[2][4] = {{0x7FFFFFFF, 0x7FFFFFFF, -0x7FFFFFFF, -0x7FFFFFFF},
                            {0x7FFFFFFF, 0x7FFFFFFF, -0x7FFFFFFF, -0x7FFFFFFF}};
  const Matrix4& m = stick->matrix;
  for (int i = 0; i < mesh.vertexCount; ++i) {
    const Vertex& v = mesh.vertices[i];
    std::int32_t world[3];
    for (int j = 0; j < 3; ++j)
      world[j] = FixMul16(v.x, m.m[0][j]) + FixMul16(v.y, m.m[1][j]) + FixMul16(v.z, m.m[2][j]) + m.m[3][j];
    std::int32_t sx = 0, sy = 0, sz = 0;
    std::int64_t key = 0;
    ProjectPoint(world, &sx, &sy, &sz, &key, &d->matrices[3]);
    // Frame pixels to the turned screen.
    const std::int32_t fx = sx >> 16, fy = sy >> 16;
    // On a rotated display of height 320, frame point (100, 20) becomes screen point (299, 100).
    const std::int32_t px = d->rotated ? d->height - 1 - fy : fx, py = d->rotated ? fx : fy;
    std::int32_t* b = box[v.z <= mid ? 0 : 1];
    b[0] = px < b[0] ? px : b[0];
    b[1] = py < b[1] ? py : b[1];
    b[2] = px > b[2] ? px : b[2];
    b[3] = py > b[3] ? py : b[3];
  }
  // The tip half is tested first and wins where the boxes overlap. Three extra pixels on each side
  // make a thin cue easier to touch.
  for (int part = 0; part < 2; ++part) {
    const std::int32_t* b = box[part];
    if (x >= b[0] - 3 && x <= b[2] + 3 && y >= b[1] - 3 && y <= b[3] + 3) return part + 1;
  }
  return 0;
}

// Part 1 starts moving the tip and part 2 starts a stroke. Mode 2 marks a stroke by stylus, which
// OnKeyUp does not put back to its start.
void AimState::GrabCue(int part, const InputEvent& e) {
  if (part == 1) {
    tipGrabbed = 1;
    if (cueStickModel) cueStickModel->currentTexture = 2;
  } else {
    stroking = 1;
    aimStroking = 1;
    mode = 2;
  }
  // Stylus strokes begin at a distance of 2.0, so strokeStart has to be read after this line.
  match.cueDistance = 2 << 16;
  match.tipDepth = 4096;
  if (part == 2) {
    strokeStart = match.cueDistance;
    if (cueStickModel) cueStickModel->currentTexture = 1;
  }
  if (Camera* cam = RootCamera()) cam->viewChanged = 1;
  // The history is emptied so that the release speed cannot be measured against an earlier stroke.
  historyIndex = 0;
  historyCount = 0;
  for (int i = 0; i < 16; ++i) {
    historyPosition[i] = 0;
    historyTime[i] = 0;
  }
  highestPosition = 0;
  highestTime = e.time;
  closeUpCounter = 0;
}

std::uint32_t AimState::OnPointerDown(const InputEvent& e) {
  match.verdict = VerdictNone;
  dragging = 1;
  // This point stays the origin for the whole drag: later moves measure from it, not from the move
  // before.
  pointerX = EventX(e);
  pointerY = EventY(e);
  const int part = CueHitAt(pointerX, pointerY);
  if (part != 0) GrabCue(part, e);
  OrbitViewState::dragging = 1;
  return 0;
}

std::uint32_t AimState::OnPointerMove(const InputEvent& e) {
  const std::int32_t x = EventX(e), y = EventY(e);
  if (tipGrabbed) {
    // One pixel is 2048, or 1/32, so 24 pixels reach the 0.75 limit.
    std::int32_t side = -2048 * (x - pointerX), height = 2048 * (y - pointerY);
    side = Clamp(side, TipLimit(height));
    height = Clamp(height, TipLimit(side));
    const std::int32_t depth = TipDepth(side, height);
    // Scaling by 0.5 / depth damps the movement: 12 pixels give 24576, depth is about 0.927 and
    // the result is about 13255, or 0.2.
    if (depth > 0x8000) {
      side = static_cast<std::int32_t>(std::int64_t{side} * 0x8000 / depth);
      height = static_cast<std::int32_t>(std::int64_t{height} * 0x8000 / depth);
    }
    MoveTip(side, height);
    if (Camera* cam = RootCamera()) cam->matrixChanged = 1;
    return 0;
  }
  if (stroking) {
    Camera* cam = RootCamera();
    if (cam && ++closeUpCounter >= 2) cam->closeUp = 1;
    // Each pixel downwards draws the cue back 0.25. Six pixels from the start at 2.0 give 3.5, the
    // first step above the arming limit of 3.25.
    const std::int64_t p64 = std::int64_t{y - pointerY} * 16384 + strokeStart;
    const std::int32_t p = p64 > kStrokeValueLimit ? kStrokeValueLimit : p64 < -kStrokeValueLimit ? -kStrokeValueLimit
                                                                                              : static_cast<std::int32_t>(p64);
    if (p > highestPosition) {
      highestPosition = p;
      highestTime = e.time;
    }
    // A ring of the last 16 moves; the mask wraps the index from 15 to 0.
    historyPosition[historyIndex] = p;
    historyTime[historyIndex] = e.time;
    historyIndex = (historyIndex + 1) & 15;
    if (historyCount < 16) ++historyCount;
    match.cueDistance = p;
    if (cam) cam->matrixChanged = 1;
    if (p > strokeStart + kPulledBackDraw) pulledBack = 1;
    if (pulledBack && p < strokeStart + kReleaseDraw) {
      SaveTableState();
      // The entry three moves back, or the oldest there is.
      const int back = historyCount > 3 ? 3 : historyCount - 1;
      // The newest entry sits at historyIndex - 1, and the mask also wraps negative results: index
      // 2 with back 3 gives -2, which is entry 14.
      const int k = (historyIndex - 1 - back) & 15;
      const std::int32_t then = historyPosition[k];
      const std::uint32_t dt = e.time - historyTime[k];
      // Moves with equal times cannot be divided, so they count as the fastest shot. Otherwise a
      // fall from 4.0 to 2.0 in 40 time units gives 357913, about 5.46, before the stroke factor.
      std::int64_t speed = kMaxShotSpeed;
      if (dt != 0) {
        // (draw / (dt x 600)) in 16.16, times the stylus stroke factor.
        speed = (std::int64_t{then} - p) * 65536 / (std::int64_t{dt} * 600) * preferences.strokeFactor;
      }
      speed = speed < 0 ? 0 : speed > kMaxShotSpeed ? kMaxShotSpeed : speed;
      Shoot(static_cast<std::int32_t>(speed));
      // Passes false because Shoot has already put the distance back.
      ResetStroke(false);
      dragging = 0;
      return kResultShoot;
    }
    return 0;
  }
  // Reached when neither the tip nor the stroke was grabbed, so a drag beside the cue turns the
  // view and the aim follows it.
  if (OrbitViewState::dragging) {
    RotateByStylus(e);
    AimFromCamera();
  }
  return 0;
}

// Lifting the stylus never shoots. An unfinished stroke is abandoned and the cue goes back to
// strokeStart.
std::uint32_t AimState::OnPointerUp(const InputEvent&) {
  if (cueStickModel) cueStickModel->currentTexture = 0;
  dragging = 0;
  OrbitViewState::dragging = 0;
  stroking = 0;
  aimStroking = 0;
  tipGrabbed = 0;
  finished = 1;
  match.cueDistance = strokeStart;
  if (Camera* cam = RootCamera()) {
    cam->viewChanged = 1;
    cam->closeUp = 0;
  }
  return 0;
}
