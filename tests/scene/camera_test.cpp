// Play camera limits, its two matrix builders against a double-precision
// rotation, and the view frame's tilt and opening aim.
#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <random>

#include "scene/camera.h"
#include "simulation/match_state.h"
#include "simulation/sim_hooks.h"
#include "simulation/table_geometry.h"

namespace {

constexpr double kTurn = 262144.0;

double Fx(std::int32_t v) { return v / 65536.0; }

// Reference: a world point q goes to (q + p) turned about the vertical by yaw,
// then tilted about the new x axis by pitch (row vectors).
void ReferenceView(double yaw, double pitch, const double p[3], double out[4][3]) {
  double a = yaw * 2 * M_PI / kTurn, b = pitch * 2 * M_PI / kTurn;
  double c = std::cos(a), s = std::sin(a), c2 = std::cos(b), s2 = std::sin(b);
  double Y[3][3] = {{c, 0, s}, {0, 1, 0}, {-s, 0, c}};
  double X[3][3] = {{1, 0, 0}, {0, c2, -s2}, {0, s2, c2}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      out[i][j] = 0;
      for (int k = 0; k < 3; ++k) out[i][j] += Y[i][k] * X[k][j];
    }
  // The offset is applied before the turn: (q + p)R equals qR + pR, so the last row is p through
  // the finished rotation.
  for (int j = 0; j < 3; ++j) {
    out[3][j] = 0;
    for (int i = 0; i < 3; ++i) out[3][j] += p[i] * out[i][j];
  }
}

// Reference object placement: v goes to (v + p) turned about x by angleX, then about the vertical by angleY.
void ReferenceObject(double angleY, double angleX, const double p[3], double out[4][3]) {
  // The vertical angle comes first in the parameters but is applied last. The x rotation also has
  // the opposite sign to the one in ReferenceView.
  double a = angleX * 2 * M_PI / kTurn, b = angleY * 2 * M_PI / kTurn;
  double cA = std::cos(a), sA = std::sin(a), cB = std::cos(b), sB = std::sin(b);
  double X[3][3] = {{1, 0, 0}, {0, cA, sA}, {0, -sA, cA}};
  double Y[3][3] = {{cB, 0, sB}, {0, 1, 0}, {-sB, 0, cB}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      out[i][j] = 0;
      for (int k = 0; k < 3; ++k) out[i][j] += X[i][k] * Y[k][j];
    }
  for (int j = 0; j < 3; ++j) {
    out[3][j] = 0;
    for (int i = 0; i < 3; ++i) out[3][j] += p[i] * out[i][j];
  }
}

TEST(Camera, DefaultsRotateAndPitchLimit) {
  Camera cam;
  match = MatchState{};
  // AttachDevice accepts a null device and already builds the view. The cue elevation in match can
  // enter that view, so match is reset first.
  cam.AttachDevice(nullptr);
  EXPECT_EQ(cam.eyeOffset[2], 27 << 16);
  EXPECT_EQ(cam.pitch, -2048);
  const std::int32_t up1000[3] = {1000, 0, 0}, up2000[3] = {2000, 0, 0};
  cam.Rotate(up1000);
  EXPECT_EQ(cam.pitch, -1048);
  cam.pitch = -2048;
  cam.Rotate(up2000);
  // -2048 + 2000 would be -48, above the upper pitch limit, so it stops at -384.
  EXPECT_EQ(cam.pitch, -384);
  const std::int32_t turn[3] = {-5000, 700, 33};
  cam.Rotate(turn);
  EXPECT_EQ(cam.pitch, -5384);
  EXPECT_EQ(cam.yaw, 700);
  EXPECT_EQ(cam.roll, 33);
}

TEST(Camera, ZoomStepsPastEitherBoundOnce) {
  Camera cam;
  cam.AttachDevice(nullptr);
  // The bound is tested on the distance before the step, not after it. From 23.5 a step of -1 is
  // allowed and lands on 22.5, and the next is refused; starting at 23.0 the first is refused
  // already. At the far end 179.5 may reach 180.5.
  struct Case { std::int32_t start, delta, after1, after2; } cases[] = {
      {0x170000, -0x10000, 0x170000, 0x170000},
      {0x178000, -0x10000, 0x168000, 0x168000},
      {0xB38000, 0x10000, 0xB48000, 0xB48000},
  };
  for (const Case& c : cases) {
    cam.eyeOffset[2] = c.start;
    cam.Update();
    std::int32_t z = cam.view.m[3][2];
    cam.Zoom(c.delta);
    EXPECT_EQ(cam.eyeOffset[2], c.after1);
    // Zoom also moves the view matrix's depth entry by the same amount, without a call to Update.
    EXPECT_EQ(cam.view.m[3][2], z + (c.after1 - c.start));
    cam.Zoom(c.delta);
    EXPECT_EQ(cam.eyeOffset[2], c.after2);
  }
}

TEST(Camera, PanClampsToTheTableNotTheHeight) {
  tableHalfWidth = 16 << 16;
  tableHalfLength = 32 << 16;
  Camera cam;
  cam.AttachDevice(nullptr);
  const std::int32_t far[3] = {40 << 16, 50 << 16, -90 << 16};
  cam.Pan(far);
  EXPECT_EQ(cam.lookAt[0], 16 << 16);
  EXPECT_EQ(cam.lookAt[1], 50 << 16);
  EXPECT_EQ(cam.lookAt[2], -(32 << 16));
  // The second pan starts from the clamped point: 16 - 100 = -84 becomes -16, and -32 + 200 = 168
  // becomes 32.
  const std::int32_t back[3] = {-100 << 16, 0, 200 << 16};
  cam.Pan(back);
  EXPECT_EQ(cam.lookAt[0], -(16 << 16));
  EXPECT_EQ(cam.lookAt[2], 32 << 16);
}

TEST(Camera, PitchFollowsTheCueElevation) {
  match = MatchState{};
  match.cueElevation = 768;
  Camera cam;
  cam.yaw = 1234;
  cam.AttachDevice(nullptr);
  Matrix4 expect;
  // Cue elevation is subtracted from the pitch, giving -2816. BuildViewMatrix is not given
  // eyeOffset, so the camera's view must equal this rotation exactly and differ in the last row by
  // that offset.
  Camera::BuildViewMatrix(&expect, 1234, -2048 - 768, cam.lookAt);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(cam.view.m[i][j], expect.m[i][j]);
  EXPECT_EQ(cam.view.m[3][1], expect.m[3][1] + cam.eyeOffset[1]);
  EXPECT_EQ(cam.view.m[3][2], expect.m[3][2] + cam.eyeOffset[2]);
  match.cueElevation = 0;
}

TEST(Camera, MatricesMatchADoublePrecisionRotation) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<std::int32_t> angle(-0x40000, 0x40000), pos(-60 << 16, 60 << 16);
  for (int n = 0; n < 300; ++n) {
    std::int32_t a = angle(rng), b = angle(rng);
    std::int32_t p[3] = {pos(rng), pos(rng), pos(rng)};
    double pd[3] = {Fx(p[0]), Fx(p[1]), Fx(p[2])};
    Matrix4 m;
    double ref[4][3];
    Camera::BuildViewMatrix(&m, a, b, p);
    ReferenceView(a, b, pd, ref);
    // Rotation entries may be off by about 6 units of 1/65536. The last row multiplies such errors
    // by positions up to 60: one unit in three entries is already 180 / 65536, about 2.7e-3.
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 3; ++j) ASSERT_NEAR(Fx(m.m[i][j]), ref[i][j], i == 3 ? 3e-3 : 1e-4) << i << j;
    EXPECT_EQ(m.m[3][3], 0x10000);
    Camera::BuildObjectMatrix(&m, a, b, p);
    ReferenceObject(a, b, pd, ref);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 3; ++j) ASSERT_NEAR(Fx(m.m[i][j]), ref[i][j], i == 3 ? 3e-3 : 1e-4) << i << j;
  }
  // Zero angles are exact; a quarter turn's cosine comes out 21, not 0.
  Matrix4 m;
  const std::int32_t origin[3] = {0, 0, 0};
  Camera::BuildViewMatrix(&m, 0, 0, origin);
  EXPECT_EQ(m.m[0][0], 0x10000);
  EXPECT_EQ(m.m[1][1], 0x10000);
  EXPECT_EQ(m.m[2][2], 0x10000);
  EXPECT_EQ(m.m[0][1], 0);
  std::int32_t c, s;
  CameraSinCos(0x10000, &c, &s);
  EXPECT_EQ(s, 65535);
  EXPECT_EQ(c, 21);
}

// The eye's world position: the view is rigid, so eye = -t x R^T.
void EyeOf(const Camera& cam, double eye[3]) {
  // The result depends on cam.view, so the matrix has to be current before this is called.
  for (int i = 0; i < 3; ++i) {
    eye[i] = 0;
    for (int j = 0; j < 3; ++j) eye[i] -= Fx(cam.view.m[3][j]) * Fx(cam.view.m[i][j]);
  }
}

TEST(Camera, MoveLookAtKeepsTheEye) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<std::int32_t> angle(-0x20000, 0x20000), pos(-20 << 16, 20 << 16);
  for (int n = 0; n < 100; ++n) {
    Camera cam;
    // With the cue link off, the view depends on the camera's own angles and match need not be
    // reset.
    cam.pitchFollowsCue = 0;
    cam.yaw = angle(rng);
    cam.pitch = angle(rng);
    cam.lookAt[0] = pos(rng);
    cam.lookAt[2] = pos(rng);
    cam.AttachDevice(nullptr);
    double before[3], after[3];
    EyeOf(cam, before);
    const std::int32_t to[3] = {pos(rng), pos(rng), pos(rng)};
    cam.MoveLookAtKeepEye(to);
    cam.Update();
    EyeOf(cam, after);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(after[i], before[i], 2e-3);
  }
}

TEST(Camera, TableFromViewAndRotateDelta) {
  Camera cam;
  cam.lookAt[0] = 3 << 16;
  cam.lookAt[2] = -(5 << 16);
  for (std::int32_t yaw : {0, 0x8000, -0x13000, 0x20000}) {
    cam.yaw = yaw;
    double a = yaw * 2 * M_PI / kTurn;
    for (auto v : {std::array<std::int32_t, 2>{4 << 16, 0}, std::array<std::int32_t, 2>{-(2 << 16), 7 << 16}}) {
      std::int32_t d[2], t[2];
      cam.RotateDelta(v.data(), d);
      cam.TableFromView(v.data(), t);
      // At yaw 0x8000, an eighth turn, (4, 0) becomes (2.828, -2.828); adding lookAt (3, -5) gives
      // the table point (5.828, -7.828).
      double x = Fx(v[0]) * std::cos(a) + Fx(v[1]) * std::sin(a);
      double z = Fx(v[1]) * std::cos(a) - Fx(v[0]) * std::sin(a);
      EXPECT_NEAR(Fx(d[0]), x, 1e-3);
      EXPECT_NEAR(Fx(d[1]), z, 1e-3);
      EXPECT_EQ(t[0], d[0] + cam.lookAt[0]);
      EXPECT_EQ(t[1], d[1] + cam.lookAt[2]);
    }
  }
}

void CopyNegatedAxes() {
  const Vec3* axes[3] = {&viewFrame.right, &viewFrame.up, &viewFrame.forward};
  // SetAimFromView takes the axes from match, with signs opposite to viewFrame, so they must be
  // copied after the last orientation update.
  for (int i = 0; i < 3; ++i) match.viewAxes[i] = Vec3{-axes[i]->x, -axes[i]->h, -axes[i]->y};
}

TEST(ViewFrame, TwoTiltsThenTheOpeningAim) {
  match = MatchState{};
  ResetViewFrame();
  viewFrame.orbitOffset = Vec3{0, 0, 100 << 16};
  viewFrame.focusDistance = 100 << 16;
  fullRedrawPending = 0;
  UpdateViewOrientation();
  EXPECT_EQ(fullRedrawPending, 1);
  UpdateViewOrientation();
  // Two updates of 5376 units each tilt by 10752, about 14.8 degrees. Axis components are scaled
  // by 2^30.
  double t = 10752 * 2 * M_PI / kTurn;
  const double q = 1073741824.0;
  EXPECT_NEAR(viewFrame.forward.x / q, 0, 1e-6);
  EXPECT_NEAR(viewFrame.forward.h / q, std::sin(t), 1e-6);
  EXPECT_NEAR(viewFrame.forward.y / q, std::cos(t), 1e-6);
  EXPECT_NEAR(viewFrame.up.h / q, std::cos(t), 1e-6);
  EXPECT_NEAR(viewFrame.up.y / q, -std::sin(t), 1e-6);
  EXPECT_EQ(viewFrame.pitchRate, 5376);
  CopyNegatedAxes();
  SetAimFromView();
  EXPECT_EQ(match.aimDirection.x, 0);
  EXPECT_EQ(match.aimDirection.h, 0);
  // Negated forward is (0, -sin, -cos); dropping its height and restoring unit length gives
  // exactly -2^30. Negated up would have pointed toward positive y.
  EXPECT_EQ(match.aimDirection.y, -0x40000000);
}

TEST(ViewFrame, TiltBelowTheHorizonIsRetriedAtHalfRate) {
  ResetViewFrame();
  viewFrame.orbitOffset = Vec3{0, 0, 0};
  viewFrame.focusDistance = 0;
  // up is already close to the horizon: a step of 5376 would tip it below.
  viewFrame.up = Vec3{0, 30000000, 1073322000};
  viewFrame.forward = Vec3{0, 1073322000, -30000000};
  Normalize3(&viewFrame.up);
  Normalize3(&viewFrame.forward);
  UpdateViewOrientation();
  // 5376 and 2688 tip it (sin(2688) ~ 0.064 > 0.028); 1344 does as well; 672 does not.
  EXPECT_EQ(viewFrame.pitchRate, 672);
  // A tilt of 672 units lowers up.h by about 0.016 from 0.028, which keeps it above zero.
  EXPECT_GE(viewFrame.up.h, 0);
}

TEST(ViewFrame, EqualHeightsTakeTheForwardAxis) {
  match = MatchState{};
  match.viewAxes[1] = Vec3{0x10000000, -0x20000000, 0x30000000};
  match.viewAxes[2] = Vec3{0x20000000, 0x20000000, 0};
  SetAimFromView();
  // The two heights are equal in size and opposite in sign, and forward is taken. Flattening it
  // leaves only x, rescaled from 0x20000000 to 0x40000000; up would have left a y part.
  EXPECT_EQ(match.aimDirection.x, 0x40000000);
  EXPECT_EQ(match.aimDirection.y, 0);
}

}  // namespace
