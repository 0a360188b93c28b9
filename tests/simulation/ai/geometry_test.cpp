#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "simulation/computer_candidates.h"
#include "tests/simulation/ai/ai_support.h"

using namespace ai_test;

namespace {

double Angle(Vec2 d) { return std::atan2(d.y / kU, d.x / kU); }
double AngleDiff(double a, double b) {
  double d = a - b;
  while (d > M_PI) d -= 2 * M_PI;
  while (d < -M_PI) d += 2 * M_PI;
  return d;
}

class Geometry : public ::testing::Test {
 protected:
  void SetUp() override { SetUpGame(GameNineBall); }
};

TEST_F(Geometry, PocketTargetsLieInsideThePhysicsPockets) {
  for (bool large : {false, true}) {
    SetUpGame(GameNineBall, large);
    const double w = tableHalfWidth / kR, l = tableHalfLength / kR;
    for (int k = 0; k < 6; ++k) {
      const double tx = pocketTargets[k].x / kR, ty = pocketTargets[k].y / kR;
      // Beyond the cushion noses, in the pocket's own corner or side.
      EXPECT_GT(std::fabs(tx), w) << k;
      if (k < 4) {
        EXPECT_NEAR(std::fabs(tx) - w, 1.4375, 1e-9);
        EXPECT_NEAR(std::fabs(ty) - l, 1.4375, 1e-9);
        EXPECT_EQ(tx < 0, k % 2 == 0);
        EXPECT_EQ(ty < 0, k < 2);
      } else {
        EXPECT_NEAR(std::fabs(tx) - w, 2.875, 1e-9);
        EXPECT_EQ(ty, 0.0);
      }
      // The aiming point lies on the mouth's centre line, behind the mouth.
      const double m1x = pocketMouths[k][0].x / kR, m1y = pocketMouths[k][0].y / kR;
      const double m2x = pocketMouths[k][1].x / kR, m2y = pocketMouths[k][1].y / kR;
      EXPECT_NEAR(std::hypot(tx - m1x, ty - m1y), std::hypot(tx - m2x, ty - m2y), 1e-9) << k;
      EXPECT_GT(std::hypot(tx, ty), std::hypot((m1x + m2x) / 2, (m1y + m2y) / 2)) << k;
      // And close to where the physics drops a ball.
      const double px = tableGeometry.pocketDrop[k].x / kR, py = tableGeometry.pocketDrop[k].y / kR;
      EXPECT_LT(std::hypot(tx - px, ty - py), 2.25) << "pocket " << k << (large ? " large" : " small");
    }
  }
}

// The window in which the cue ball hits a ball: the two tangent directions,
// against atan2 and asin in double precision.
TEST_F(Geometry, HitWindowMatchesFloatingPointTangents) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(-14.0, 14.0);
  int checked = 0;
  for (int i = 0; i < 500; ++i) {
    const double cx = u(rng), cy = u(rng) * 2, bx = u(rng), by = u(rng) * 2;
    const double d = std::hypot(bx - cx, by - cy);
    if (d < 2.2) continue;
    Layout({{0, cx, cy}, {1, bx, by}});
    AimWindow w;
    ASSERT_FALSE(HitWindow(0, 1, &w));
    const double dx = planBalls[1].x / kR - planBalls[0].x / kR, dy = planBalls[1].y / kR - planBalls[0].y / kR;
    const double centre = std::atan2(dy, dx), half = std::asin(2.0 / std::hypot(dx, dy));
    EXPECT_NEAR(AngleDiff(Angle(w.a), centre), half, 1e-4) << i;
    EXPECT_NEAR(AngleDiff(centre, Angle(w.b)), half, 1e-4) << i;
    // The measure is the cosine of the full width.
    EXPECT_NEAR(static_cast<std::int32_t>(WindowMeasure(w)) / kU, std::cos(2 * half), 2e-4);
    ++checked;
  }
  EXPECT_GT(checked, 400);
}

// An obstacle narrows the window as the interval rule says: the part of the
// window on the counter-clockwise side of its shadow is kept, or the part on
// the clockwise side when the shadow reaches past the counter-clockwise limit.
TEST_F(Geometry, NarrowedWindowMatchesAFloatingPointReference) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(-12.0, 12.0);
  int narrowed = 0, closed = 0, unchanged = 0;
  for (int i = 0; i < 3000; ++i) {
    const double cx = u(rng), cy = u(rng) * 2, bx = u(rng), by = u(rng) * 2, ox = u(rng), oy = u(rng) * 2;
    if (std::hypot(bx - cx, by - cy) < 6 || std::hypot(ox - cx, oy - cy) < 2.5 || std::hypot(ox - bx, oy - by) < 2.5)
      continue;
    Layout({{0, cx, cy}, {1, bx, by}, {2, ox, oy}});
    const double px = planBalls[0].x / kR, py = planBalls[0].y / kR;
    const double dbx = planBalls[1].x / kR - px, dby = planBalls[1].y / kR - py;
    const double dox = planBalls[2].x / kR - px, doy = planBalls[2].y / kR - py;
    // Only obstacles nearer than the target (within the threshold) count.
    if (dox * dox + doy * doy >= dbx * dbx + dby * dby) continue;
    const double c = std::atan2(dby, dbx), h = std::asin(2 / std::hypot(dbx, dby));
    const double oc = AngleDiff(std::atan2(doy, dox), c), oh = std::asin(2 / std::hypot(dox, doy));
    double lo = -h, hi = h;
    const double slo = oc - oh, shi = oc + oh;
    bool expectClosed = false;
    // Avoid near ties, where rounding may go either way.
    const double e = 2e-3;
    if (std::fabs(slo - hi) < e || std::fabs(shi - lo) < e || std::fabs(shi - hi) < e || std::fabs(slo - lo) < e)
      continue;
    if (std::fabs(oc) > M_PI / 2) continue;  // behind the cue ball: not considered
    if (slo >= hi || shi <= lo) {
      ++unchanged;
    } else if (shi < hi) {
      lo = shi;
      ++narrowed;
    } else if (slo > lo) {
      hi = slo;
      ++narrowed;
    } else {
      expectClosed = true;
      ++closed;
    }
    AimWindow w;
    const bool isClosed = HitWindow(0, 1, &w);
    ASSERT_EQ(isClosed, expectClosed) << i;
    if (expectClosed) continue;
    EXPECT_NEAR(AngleDiff(Angle(w.a), c), hi, 2e-4) << i;
    EXPECT_NEAR(AngleDiff(Angle(w.b), c), lo, 2e-4) << i;
  }
  EXPECT_GT(narrowed, 50);
  EXPECT_GT(closed, 20);
  EXPECT_GT(unchanged, 50);
}

// Balls frozen together (exactly 2.0 apart, or a hair closer from rounding)
// block every direction on their side.
TEST_F(Geometry, FrozenAndTouchingBallsBlockWindows) {
  for (double gap : {2.0, 2.0 - 1.0 / 65536, 1.99, 2.0 + 1.0 / 65536}) {
    // The blocker frozen to the object ball on the line to side pocket 5.
    Layout({{0, -8, -10}, {1, 6, 0}, {2, 6 + gap, 0}});
    AimWindow w;
    EXPECT_FALSE(PocketWindow(1, 5, &w)) << gap;
    // And on the line from the cue ball: nothing of the object ball can be hit.
    Layout({{0, -8, 0}, {1, 6, 0}, {2, 6 - gap, 0}});
    EXPECT_TRUE(HitWindow(0, 1, &w)) << gap;
    // A blocker frozen to the cue ball in front of it.
    Layout({{0, -8, 0}, {1, 6, 0}, {2, -8 + gap, 0}});
    EXPECT_TRUE(HitWindow(0, 1, &w)) << gap;
  }
  // Coincident balls divide by nothing and block.
  Layout({{0, -8, 0}, {1, 6, 0}, {2, -8, 0}});
  AimWindow w;
  EXPECT_TRUE(NarrowWindow(&w, Vec2{0, 0}));
}

// Mirroring the layout across the long string mirrors every pocket window.
TEST_F(Geometry, PocketWindowsAreMirrorSymmetric) {
  static const int kMirror[6] = {1, 0, 3, 2, 5, 4};
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(-13.0, 13.0);
  int open = 0;
  for (int i = 0; i < 200; ++i) {
    const double x1 = u(rng), y1 = u(rng) * 2, x2 = u(rng), y2 = u(rng) * 2;
    if (std::hypot(x1 - x2, y1 - y2) < 2.5) continue;
    Layout({{1, x1, y1}, {2, x2, y2}});
    BuildPocketWindows();
    std::uint8_t blocked = pocketBlocked[1];
    AimWindow left[6];
    for (int k = 0; k < 6; ++k) left[k] = pocketWindows[1][k];
    Layout({{1, -x1, y1}, {2, -x2, y2}});
    BuildPocketWindows();
    for (int k = 0; k < 6; ++k) {
      const int m = kMirror[k];
      ASSERT_EQ((blocked >> k) & 1, (pocketBlocked[1] >> m) & 1) << i << " pocket " << k;
      if ((blocked >> k) & 1) continue;
      ++open;
      EXPECT_NEAR(AngleDiff(Angle(left[k].a), M_PI - Angle(pocketWindows[1][m].b)), 0.0, 1e-4);
      EXPECT_NEAR(static_cast<std::int32_t>(WindowMeasure(left[k])) / kU,
                  static_cast<std::int32_t>(WindowMeasure(pocketWindows[1][m])) / kU, 1e-5);
    }
  }
  EXPECT_GT(open, 200);
}

// The pocket windows rebuilt after a look-ahead come from the traces of the
// layouts they were last built from: over runs of layouts in which a few balls
// move at a time (some nudged, some sent off the plan and back, some back to
// an earlier place), every window is the one worked out from scratch.
TEST_F(Geometry, RebuiltPocketWindowsAreTheWindowsWorkedOutAfresh) {
  std::mt19937 rng(7);
  for (bool large : {false, true}) {
    SetUpGame(GameStraightPool, large);
    const double w = tableHalfWidth / kR - 1.0, l = tableHalfLength / kR - 1.0;
    std::uniform_real_distribution<double> ux(-w, w), uy(-l, l), nudge(-0.6, 0.6);
    std::uniform_int_distribution<int> ball(0, kBallCount - 1), count(1, 4), kind(0, 9);
    const auto free = [](int n, Vec2 p) {
      for (int m = 0; m < kBallCount; ++m) {
        if (m == n || !OnPlan(m)) continue;
        if (std::hypot((planBalls[m].x - p.x) / kR, (planBalls[m].y - p.y) / kR) < 2.0) return false;
      }
      return true;
    };
    // A cluster of balls on one end and a few spread out, all on the plan.
    for (int n = 0; n < kBallCount; ++n) planBalls[n] = Vec2{kOffPlan, kOffPlan};
    for (int n = 0; n < kBallCount; ++n) {
      for (int tries = 0; tries < 1000; ++tries) {
        const Vec2 p = n < 10 ? Vec2{Fix(ux(rng) / 3), Fix(l / 2 + uy(rng) / 4)} : Vec2{Fix(ux(rng)), Fix(uy(rng))};
        if (free(n, p)) {
          planBalls[n] = p;
          break;
        }
      }
    }
    BuildPocketWindows();
    Vec2 earlier[kBallCount];
    for (int n = 0; n < kBallCount; ++n) earlier[n] = planBalls[n];
    int narrowed = 0, open = 0;
    for (int round = 0; round < 400; ++round) {
      for (int k = count(rng); k > 0; --k) {
        const int n = k == 1 ? kCueBall : ball(rng);
        const Vec2 was = planBalls[n];
        const int how = kind(rng);
        Vec2 to;
        if (how == 0) {
          to = Vec2{kOffPlan, kOffPlan};
        } else if (how == 1) {
          to = earlier[n];
        } else if (how < 6 && was.x != kOffPlan) {
          to = Vec2{was.x + Fix(nudge(rng)), was.y + Fix(nudge(rng))};
        } else {
          to = Vec2{Fix(ux(rng)), Fix(uy(rng))};
        }
        if (to.x != kOffPlan && (std::fabs(to.x / kR) > w || std::fabs(to.y / kR) > l || !free(n, to))) continue;
        earlier[n] = was;
        planBalls[n] = to;
      }
      InvalidatePocketWindows();
      for (int n = kBallCount - 1; n >= 0; --n) EnsurePocketWindows(n);
      for (int n = 1; n < kBallCount; ++n) {
        for (int k = 0; k < 6; ++k) {
          AimWindow fresh;
          const bool reached = OnPlan(n) && PocketWindow(n, k, &fresh);
          ASSERT_EQ((pocketBlocked[n] >> k) & 1, reached ? 0 : 1) << round << " ball " << n << " pocket " << k;
          if (!reached) continue;
          ++open;
          const AimWindow& got = pocketWindows[n][k];
          ASSERT_TRUE(got.a.x == fresh.a.x && got.a.y == fresh.a.y && got.b.x == fresh.b.x && got.b.y == fresh.b.y)
              << round << " ball " << n << " pocket " << k;
        }
      }
      // The same ball alone on the table: a wider window, or one at all,
      // shows an obstacle at work.
      const int n = 1 + round % (kBallCount - 1);
      if (!OnPlan(n)) continue;
      Vec2 kept[kBallCount];
      for (int m = 0; m < kBallCount; ++m) kept[m] = planBalls[m];
      for (int m = 0; m < kBallCount; ++m) {
        if (m != n) planBalls[m] = Vec2{kOffPlan, kOffPlan};
      }
      for (int k = 0; k < 6; ++k) {
        AimWindow alone, among;
        const bool a = PocketWindow(n, k, &alone);
        const bool b = ((pocketBlocked[n] >> k) & 1) == 0;
        among = pocketWindows[n][k];
        if (a && (!b || WindowMeasure(among) != WindowMeasure(alone))) ++narrowed;
      }
      for (int m = 0; m < kBallCount; ++m) planBalls[m] = kept[m];
    }
    EXPECT_GT(open, 1000);
    EXPECT_GT(narrowed, 100);
  }
}

TEST_F(Geometry, CutsBeyondAboutSeventyFiveDegreesGiveNoPot) {
  // Object ball on the line to side pocket 5 (straight along +x); the cue ball
  // placed at a cut angle around it.
  for (double cutDeg : {0.0, 40.0, 60.0, 86.0, 89.0}) {
    const double a = cutDeg * M_PI / 180;
    // The cue ball 8 radii back from the ghost ball along the cut.
    Layout({{0, 2 - 8 * std::cos(a), -8 * std::sin(a)}, {1, 4, 0}});
    BuildPocketWindows();
    batchCount = 0;
    AddPots(1);
    int pots5 = 0;
    for (int k = 0; k < batchCount; ++k) {
      const ShotCandidate& c = BatchStart()[k];
      if (c.pocket == 5) {
        // The aim (the cue window's middle) against the direction to the pocket.
        const double aim = std::atan2((c.firstLimit.y + c.secondLimit.y) / kU, (c.firstLimit.x + c.secondLimit.x) / kU);
        const double target = std::atan2(c.targetDirection.y / kU, c.targetDirection.x / kU);
        EXPECT_LT(std::fabs(AngleDiff(aim, target)), std::acos(0.25) + 1e-6);
        EXPECT_EQ(c.kind, (pots5 % 2 == 0) ? ShotPotWithDraw : ShotPot);
        ++pots5;
      }
    }
    // cos c > 0.25 is a cut below 75.52 degrees between the aim (the cue
    // window's middle, which leans toward the ball's centre on thin cuts) and
    // the pocket.
    EXPECT_EQ(pots5, cutDeg < 75.0 ? 2 : 0) << cutDeg;
  }
}

TEST_F(Geometry, AHiddenLowestBallGivesExactlyOneHardHit) {
  // Ball 1 hidden behind two frozen balls.
  Layout({{0, 0, -20}, {1, 0, 10}, {2, -1, 0}, {3, 1, 0}, {9, 8, 20}});
  match.flags = 0;
  BuildPocketWindows();
  GenerateCandidates();
  ASSERT_EQ(batchCount, 1);
  EXPECT_EQ(BatchStart()[0].kind, ShotHardHit);
  EXPECT_EQ(BatchStart()[0].objectBall, 1);
  EXPECT_EQ(BatchStart()[0].pocket, kNoPocket);
  // In sight: an arrive hit first, then pots.
  Layout({{0, 0, -20}, {1, 0, 10}, {9, 8, 20}});
  BuildPocketWindows();
  GenerateCandidates();
  ASSERT_GT(batchCount, 1);
  EXPECT_EQ(BatchStart()[0].kind, ShotArriveHit);
}

TEST_F(Geometry, EightBallInHandBehindTheStringKicksAtBallsBehindIt) {
  SetUpGame(GameEightBall);
  match.groupOwner = 2;  // side 1 owns the solids
  match.flags = ShotBallInHand | ShotBehindHeadString;
  skillLevel = 12;
  Layout({{0, 0, -26}, {1, 5, -24}, {2, -6, 12}, {9, 8, 20}, {8, 0, 0}});
  BuildPocketWindows();
  GenerateCandidates();
  ASSERT_GT(batchCount, 0);
  for (int k = 0; k < batchCount; ++k) {
    const ShotCandidate& c = BatchStart()[k];
    if (c.objectBall == 1) {
      EXPECT_EQ(c.kind, ShotKick) << k;
    }
  }
}

TEST_F(Geometry, FreeDistanceStopsAtBallsAndCushions) {
  Layout({{1, 0, 0}, {2, 0.5, 10}});
  // Straight up: ball 2 is 10 ahead and 0.5 to the side: stops 2.0 before its projection.
  EXPECT_NEAR(FreeDistance(1, Vec2{0, kUnitOne}) / kR, 8.0, 1e-3);
  // Sideways: to the centre limit at w - 1.
  EXPECT_NEAR(FreeDistance(1, Vec2{kUnitOne, 0}) / kR, 15.0, 1e-3);
}

}  // namespace
