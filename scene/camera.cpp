// The play camera and the view frame.
#include "scene/camera.h"

#include "engine/graphics/graphics_device.h"
#include "simulation/match_state.h"
#include "simulation/sim_hooks.h"
#include "simulation/table_geometry.h"

// Maintains an orbiting play camera and a separate view frame. Camera methods change angles,
// look-at point or eye offset; Update then rebuilds the matrix, and Apply hands it to the device
// and flags the view as changed. The frame functions share the global viewFrame, which
// UpdateViewOrientation pitches and places at its focus distance before requesting a full redraw.
// SetAimFromView reads the axes held in match instead.
Camera* playCamera = nullptr;
ViewFrame viewFrame{};

void CameraSinCos(std::int32_t angle, std::int32_t* c, std::int32_t* s) {
  SinCosPair sc;
  SinCos(angle, &sc);
  *c = sc.cos >> 14;
  *s = sc.sin >> 14;
}

// The view matrix stays all zero until the first Update. The default pitch of -2048 is 2048/262144
// of a turn, about 2.8 degrees.
Camera::Camera()
    : view{},
      lookAt{0, 0, 0},
      eyeOffset{0, 0x10000, 27 << 16},
      yaw(0),
      pitch(-2048),
      roll(0),
      savedDistance(0),
      device(nullptr),
      matrixChanged(1),
      viewChanged(1),
      pitchFollowsCue(1),
      closeUp(0) {}

void Camera::AttachDevice(GraphicsDevice* d) {
  device = d;
  Update();
}

// The eye offset is added after the rotation, so it stays fixed in view space while the look-at
// point turns. With pitchFollowsCue set, the cue elevation is subtracted here without altering the
// stored pitch.
void Camera::Update() {
  std::int32_t p = pitchFollowsCue ? WrapSub(pitch, match.cueElevation) : pitch;
  BuildViewMatrix(&view, yaw, p, lookAt);
  for (int i = 0; i < 3; ++i) view.m[3][i] = WrapAdd(view.m[3][i], eyeOffset[i]);
  matrixChanged = 1;
}

void Camera::Apply() {
  if (device) device->SetMatrix(1, &view);
  viewChanged = 1;
}

// Only the upper end of the pitch is clamped: -500 plus 200 gives -300, which becomes -384. The
// roll is accumulated but takes no part in the matrix.
int Camera::Rotate(const std::int32_t delta[3]) {
  pitch = WrapAdd(pitch, delta[0]);
  if (pitch > kPitchLimit) pitch = kPitchLimit;
  yaw = WrapAdd(yaw, delta[1]);
  roll = WrapAdd(roll, delta[2]);
  Update();
  Apply();
  return 0;
}

// Only the offset changes here; the matrix takes the new distance at the next Update.
void Camera::SetDistance(std::int32_t d) {
  savedDistance = d;
  eyeOffset[2] = d;
  viewChanged = 1;
}

void Camera::Zoom(std::int32_t delta) {
  // The limit is tested before the step, so the last step may pass it: from 24.0 a delta of -2.0
  // gives 22.0, and further zooming in is then ignored.
  bool applies = delta < 0 ? eyeOffset[2] > kZoomNear : eyeOffset[2] < kZoomFar;
  if (applies) {
    eyeOffset[2] = WrapAdd(eyeOffset[2], delta);
    view.m[3][2] = WrapAdd(view.m[3][2], delta);
  }
  matrixChanged = 1;
  Apply();
}

void Camera::Pan(const std::int32_t delta[3]) {
  for (int i = 0; i < 3; ++i) lookAt[i] = WrapAdd(lookAt[i], delta[i]);
  if (lookAt[0] < -tableHalfWidth) lookAt[0] = -tableHalfWidth;
  if (lookAt[0] > tableHalfWidth) lookAt[0] = tableHalfWidth;
  if (lookAt[2] < -tableHalfLength) lookAt[2] = -tableHalfLength;
  if (lookAt[2] > tableHalfLength) lookAt[2] = tableHalfLength;
  Update();
  Apply();
}

void Camera::SetLookAt(const std::int32_t point[3]) {
  for (int i = 0; i < 3; ++i) lookAt[i] = point[i];
  Update();
  Apply();
}

// Subtracts the rotated change of the look-at point from the eye offset, so the two cancel in a
// translation built with the stored yaw and pitch.
void Camera::MoveLookAtKeepEye(const std::int32_t point[3]) {
  std::int32_t d[3];
  for (int i = 0; i < 3; ++i) {
    d[i] = WrapSub(point[i], lookAt[i]);
    lookAt[i] = point[i];
  }
  std::int32_t c, s, c2, s2;
  CameraSinCos(yaw, &c, &s);
  CameraSinCos(pitch, &c2, &s2);
  std::int32_t h = WrapAdd(FixedMul(d[0], s), FixedMul(d[2], c));
  eyeOffset[0] = WrapAdd(eyeOffset[0], WrapSub(FixedMul(d[2], s), FixedMul(d[0], c)));
  eyeOffset[1] = WrapSub(WrapSub(eyeOffset[1], FixedMul(h, s2)), FixedMul(d[1], c2));
  eyeOffset[2] = WrapSub(WrapAdd(eyeOffset[2], FixedMul(d[1], s2)), FixedMul(h, c2));
}

// Undoes the yaw of BuildViewMatrix and ignores pitch. Both results are computed before either is
// stored, so v and out may be the same array.
void Camera::RotateDelta(const std::int32_t v[2], std::int32_t out[2]) const {
  std::int32_t c, s;
  CameraSinCos(yaw, &c, &s);
  std::int32_t x = WrapAdd(FixedMul(v[0], c), FixedMul(v[1], s));
  std::int32_t z = WrapSub(FixedMul(v[1], c), FixedMul(v[0], s));
  out[0] = x;
  out[1] = z;
}

void Camera::TableFromView(const std::int32_t v[2], std::int32_t out[2]) const {
  RotateDelta(v, out);
  out[0] = WrapAdd(out[0], lookAt[0]);
  out[1] = WrapAdd(out[1], lookAt[2]);
}

// Points are row vectors: yaw turns them about the height axis first, then pitch tilts them, and
// row 3 holds p put through the same turns. h is the depth of p after the yaw alone.
void Camera::BuildViewMatrix(Matrix4* out, std::int32_t yaw, std::int32_t pitch, const std::int32_t p[3]) {
  std::int32_t c, s, c2, s2;
  CameraSinCos(yaw, &c, &s);
  CameraSinCos(pitch, &c2, &s2);
  std::int32_t h = WrapAdd(FixedMul(p[0], s), FixedMul(p[2], c));
  std::int32_t (&m)[4][4] = out->m;
  m[0][0] = c;
  m[0][1] = FixedMul(s, s2);
  m[0][2] = FixedMul(s, c2);
  m[0][3] = 0;
  m[1][0] = 0;
  m[1][1] = c2;
  m[1][2] = WrapNeg(s2);
  m[1][3] = 0;
  m[2][0] = WrapNeg(s);
  m[2][1] = FixedMul(c, s2);
  m[2][2] = FixedMul(c, c2);
  m[2][3] = 0;
  m[3][0] = WrapSub(FixedMul(p[0], c), FixedMul(p[2], s));
  m[3][1] = WrapAdd(FixedMul(p[1], c2), FixedMul(h, s2));
  m[3][2] = WrapSub(FixedMul(h, c2), FixedMul(p[1], s2));
  m[3][3] = kFixedOne;
}

// Applies the turns in the opposite order to BuildViewMatrix, tilt first, so an object keeps its
// tilt whichever way it faces.
void Camera::BuildObjectMatrix(Matrix4* out, std::int32_t angleY, std::int32_t angleX, const std::int32_t p[3]) {
  std::int32_t cA, sA, cB, sB;
  CameraSinCos(angleX, &cA, &sA);
  CameraSinCos(angleY, &cB, &sB);
  std::int32_t u = WrapAdd(FixedMul(p[1], sA), FixedMul(p[2], cA));
  std::int32_t (&m)[4][4] = out->m;
  m[0][0] = cB;
  m[0][1] = 0;
  m[0][2] = sB;
  m[0][3] = 0;
  m[1][0] = WrapNeg(FixedMul(sA, sB));
  m[1][1] = cA;
  m[1][2] = FixedMul(sA, cB);
  m[1][3] = 0;
  m[2][0] = WrapNeg(FixedMul(cA, sB));
  m[2][1] = WrapNeg(sA);
  m[2][2] = FixedMul(cA, cB);
  m[2][3] = 0;
  m[3][0] = WrapSub(FixedMul(p[0], cB), FixedMul(u, sB));
  m[3][1] = WrapSub(FixedMul(p[1], cA), FixedMul(p[2], sA));
  m[3][2] = WrapAdd(FixedMul(p[0], sB), FixedMul(u, cB));
  m[3][3] = kFixedOne;
}

// ---------------------------------------------------------------------------
// View frame.

namespace {

std::int32_t& Component(Vec3& v, int i) { return i == 0 ? v.x : i == 1 ? v.h : v.y; }

// (a x b +/- c x d) in 2.30, one 64-bit sum rounded back.
std::int32_t MulAdd30(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, bool subtract) {
  Pair64 p, q, r;
  SMul64(a, b, &p);
  SMul64(c, d, &q);
  if (subtract) Sub64(p, q, &r);
  else Add64(p, q, &r);
  return static_cast<std::int32_t>(Shr64Round30(r));
}

}  // namespace

void ResetViewFrame() {
  viewFrame.position = Vec3{0, 0x10000, -12349440};  // -188.4375
  viewFrame.right = Vec3{kUnitOne, 0, 0};
  viewFrame.up = Vec3{0, kUnitOne, 0};
  viewFrame.forward = Vec3{0, 0, kUnitOne};
  viewFrame.pitchRate = 5376;
}

void ToViewSpace(Vec3* out) {
  out->x = Dot3Q30(viewFrame.right, viewFrame.orbitOffset);
  out->h = Dot3Q30(viewFrame.up, viewFrame.orbitOffset);
  out->y = Dot3Q30(viewFrame.forward, viewFrame.orbitOffset);
}

// Turns forward and up about the unchanged right axis. The old values are copied because each new
// axis needs both, and normalizing stops rounding errors from building up.
void PitchViewFrame(std::int32_t sine, std::int32_t cosine) {
  Vec3 f = viewFrame.forward, u = viewFrame.up;
  for (int i = 0; i < 3; ++i) {
    Component(viewFrame.forward, i) = MulAdd30(Component(f, i), cosine, Component(u, i), sine, false);
    Component(viewFrame.up, i) = MulAdd30(Component(u, i), cosine, Component(f, i), sine, true);
  }
  Normalize3(&viewFrame.forward);
  Normalize3(&viewFrame.up);
}

// Pitches the frame, then moves it until the orbit target lies focusDistance ahead. If a positive
// pitch turns the up axis over, the entry state is restored and the rate halved, 5376 to 2688 to
// 1344; a rate of zero ends the loop at the latest.
void UpdateViewOrientation() {
  const Vec3 right = viewFrame.right, up = viewFrame.up, forward = viewFrame.forward;
  const Vec3 position = viewFrame.position;
  for (;;) {
    if (viewFrame.pitchRate != 0) {
      SinCosPair sc;
      SinCos(viewFrame.pitchRate, &sc);
      PitchViewFrame(sc.sin, sc.cos);
    }
    Vec3 v;
    ToViewSpace(&v);
    v.y = WrapSub(v.y, viewFrame.focusDistance);
    for (int i = 0; i < 3; ++i) {
      Pair64 a, b, c, s;
      SMul64(Component(viewFrame.right, i), v.x, &a);
      SMul64(Component(viewFrame.up, i), v.h, &b);
      SMul64(Component(viewFrame.forward, i), v.y, &c);
      Add64(a, b, &s);
      Add64(s, c, &s);
      Component(viewFrame.position, i) =
          WrapAdd(Component(viewFrame.position, i), static_cast<std::int32_t>(Shr64Round30(s)));
    }
    if (viewFrame.pitchRate > 0 && viewFrame.up.h < 0) {
      viewFrame.right = right;
      viewFrame.up = up;
      viewFrame.forward = forward;
      viewFrame.position = position;
      viewFrame.pitchRate >>= 1;
      continue;
    }
    break;
  }
  PublishViewAxes();
}

void PublishViewAxes() { fullRedrawPending = 1; }

// Flattens the forward axis into the table plane, or the negated up axis when forward is the
// steeper of the two, since a steep forward leaves little horizontal length to normalize.
void SetAimFromView() {
  const Vec3& U = match.viewAxes[1];
  const Vec3& F = match.viewAxes[2];
  std::int64_t fh = F.h < 0 ? -static_cast<std::int64_t>(F.h) : F.h;
  std::int64_t uh = U.h < 0 ? -static_cast<std::int64_t>(U.h) : U.h;
  Vec3 aim;
  if (fh <= uh) aim = Vec3{F.x, 0, F.y};
  else aim = Vec3{WrapNeg(U.x), 0, WrapNeg(U.y)};
  Normalize2(&aim);
  match.aimDirection = aim;
}
