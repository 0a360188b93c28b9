// The ball model against independent physics: rigid-body strike, cloth
// friction (slide to roll at 5/7), rolling resistance, the stun shot, the
// 90-degree rule and a square cushion hit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "physics_support.h"
#include "simulation/ball_collisions.h"

using namespace physics_test;

namespace {

// Runs one search and one step; returns the events' time (seconds).
double StepOnce() {
  FindNextEvents();
  EXPECT_GT(eventCount, 0);
  RecordShotFacts();
  RunSimulationStep();
  return Sec(simTime);
}

TEST(Strike, SpeedAndSpinFollowTheTipImpulseOverAGrid) {
  // A cue tip striking at distance r from the ball's axis with speed V gives
  // v = 2 V c / (2 + 5 r^2) and w = 5 r V / (2 + 5 r^2) for a solid sphere
  // (mass and radius 1, the contact point leaving at the cue's speed).
  EmptyTable();
  simcli::PlaceBall(0, 0, 0);
  int checked = 0;
  for (double V : {1.0, 10.0, 100.0, 400.0, 640.0}) {
    for (int elevation : {0, 768, 8192}) {
      for (double a = -0.8; a <= 0.81; a += 0.2) {
        for (double b = -0.8; b <= 0.81; b += 0.2) {
          if (std::hypot(a, b) > 0.9) continue;
          match.aimDirection = Vec3{0, 0, -kUnitOne};
          match.tipSide = Fix(a);
          match.tipHeight = Fix(b);
          match.cueElevation = elevation;
          SetUpShot(Fix(V));
          SinCosPair sc;
          SinCosFromTable(elevation, &sc);
          const double c = sc.cos / kU;
          // The tip distance is kept in 16.16, truncated.
          const double r = std::floor(std::hypot(Val(Fix(a)), Val(Fix(b))) * kR) / kR;
          const double D = 2 + 5 * r * r;
          const BallState& cue = snapshotRing[0];
          EXPECT_NEAR(Speed(cue), 2 * V * c / D, 3 / kR + 1e-5 * V) << V << " " << a << " " << b;
          EXPECT_NEAR(Val(cue.spinRate), 5 * r * V / D, 3 / kR + 2e-4 * V) << V << " " << a << " " << b;
          ++checked;
        }
      }
    }
  }
  EXPECT_GT(checked, 300);
}

TEST(Strike, CentreBallAndNaturalRoll) {
  EmptyTable();
  simcli::PlaceBall(0, 0, 0);
  match.aimDirection = Vec3{0, 0, -kUnitOne};  // the ball goes along +y
  match.tipSide = 0;
  match.tipHeight = 0;
  match.cueElevation = 0;
  SetUpShot(Fix(100));
  EXPECT_EQ(snapshotRing[0].speed, Fix(100));
  EXPECT_EQ(snapshotRing[0].spinRate, 0);
  EXPECT_EQ(snapshotRing[0].state, kSliding);
  EXPECT_EQ(snapshotRing[0].spinAxis.x, -kUnitOne);  // (-dy, 0, dx)
  EXPECT_EQ(snapshotRing[0].spinAxis.y, 0);

  // Striking 0.4 radii off the axis (2 + 5 r^2 = 2.8) gives spin equal to
  // speed (0.4 is not exact in 16.16: spin / speed = 2.5 r).
  match.tipHeight = Fix(-0.4);
  SetUpShot(Fix(100));
  EXPECT_NEAR(Val(snapshotRing[0].spinRate), Speed(snapshotRing[0]), 2e-5 * Speed(snapshotRing[0]));
  EXPECT_EQ(snapshotRing[0].spinAxis.x, -kUnitOne);
  EXPECT_TRUE(snapshotRing[0].state == kRolling || snapshotRing[0].state == kSliding);
}

TEST(Cloth, SlidingBallRollsAtFiveSeventhsOfItsSpeed) {
  // Cloth friction mu g = 2/7 x 256 radii/s^2 acts until the contact point
  // stops slipping: v = (5 v0 + 2 w0) / 7, reached after 2 (v0 - w0) / (7 mu g).
  const double mug = 256.0 * 2 / 7;
  for (double V : {10.0, 30.0, 60.0}) {
    for (double b : {0.0, -0.2, 0.3}) {
      EmptyTable();
      simcli::PlaceBall(0, 0, Fix(-25));
      simcli::Strike(simcli::Stroke{0, kUnitOne, Fix(V), 0, Fix(b), 0});
      const BallState s0 = snapshotRing[0];
      // Spin about the rolling axis (-dy, 0, dx) = (-1, 0, 0): positive for topspin.
      const double w0 = -Val(s0.spinRate) * s0.spinAxis.x / kU;
      const double v0 = Speed(s0);
      FindNextEvents();
      ASSERT_EQ(EventListLength(), 1);
      ASSERT_EQ(events[0].contact, 0) << "the first event is the end of the slide";
      const double t = Sec(eventTime);
      RunSimulationStep();
      const BallState& s = CurrentSnapshot()[0];
      EXPECT_EQ(s.state, kRolling);
      const double v = (5 * v0 + 2 * w0) / 7;
      EXPECT_NEAR(Speed(s), v, 1e-3 * v0) << V << " " << b;
      EXPECT_NEAR(Val(s.spinRate), Speed(s), 1e-3 * v0);
      const double tExpected = 2 * std::fabs(v0 - w0) / (7 * mug);
      EXPECT_NEAR(t, tExpected, 1e-5 + 1e-3 * tExpected);
      const double travelled = Val(s.position.y) + 25;
      const double dExpected = v0 * tExpected - 0.5 * mug * tExpected * tExpected * (v0 > w0 ? 1 : -1);
      EXPECT_NEAR(travelled, dExpected, 1e-3 * std::max(1.0, dExpected)) << V << " " << b;
    }
  }
}

TEST(Cloth, RollingBallStopsAfterVSquaredOverTwoA) {
  EmptyTable();
  simcli::PlaceBall(1, 0, Fix(-20));
  StartFromTable([](BallState* s) { SetRolling(&s[1], 10.0, Vec3{0, 0, kUnitOne}); });
  const double t = StepOnce();
  EXPECT_EQ(events[0].ball, 1);
  EXPECT_EQ(events[0].contact, 1);
  EXPECT_NEAR(t, 10.0 / 3.75, 1e-6);
  const BallState& s = CurrentSnapshot()[1];
  EXPECT_EQ(s.state, kAtRest);
  EXPECT_NEAR(Val(s.position.y) + 20, 100.0 / 7.5, 1e-3);
  EXPECT_EQ(s.position.x, 0);
}

TEST(Collision, HeadOnStunHitStopsTheStrikerAndPassesFifteenSixteenths) {
  for (double V : {2.0, 10.0, 100.0}) {
    EmptyTable();
    simcli::PlaceBall(0, 0, 0);
    simcli::PlaceBall(1, 0, Fix(2.0 + 1.0 / 1024));
    StartFromTable([V](BallState* s) { SetSliding(&s[0], V, Vec3{0, 0, kUnitOne}, 0, 0, 0); });
    FindNextEvents();
    ASSERT_EQ(EventListLength(), 1);
    ASSERT_EQ(events[0].contact, 1);
    const double vAtContact = Speed(CurrentSnapshot()[0]) - 256.0 * 2 / 7 * Sec(eventTime);
    RunSimulationStep();
    const BallState* s = CurrentSnapshot();
    EXPECT_EQ(s[0].state, kAtRest) << V;
    EXPECT_NEAR(Speed(s[1]), vAtContact * 15 / 16, 2e-3 * V) << V;
    EXPECT_EQ(s[1].direction.x, 0);
    EXPECT_EQ(s[1].direction.y, kUnitOne);
  }
}

// Sets up a cut: ball 0 at the origin moving along +y at speed V, ball 1
// touching it up and to the left at cut angle phi; ball 0 spins about the
// vertical at rate wh. Resolves the contact directly in the built snapshot.
void Cut(double V, double phiDegrees, double wh) {
  EmptyTable();
  const double phi = phiDegrees * M_PI / 180;
  simcli::PlaceBall(0, 0, 0);
  simcli::PlaceBall(1, Fix(-2.0 * std::sin(phi)), Fix(2.0 * std::cos(phi)));
  StartFromTable([&](BallState* s) { SetSliding(&s[0], V, Vec3{0, 0, kUnitOne}, 0, wh, 0); });
  std::memcpy(BuiltSnapshot(), CurrentSnapshot(), sizeof(BallState) * kBallCount);
  TwoBallCollision(0, 1);
}

double AngleBetween(const Vec3& a, const Vec3& b) {
  const double dot = (static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y) / (kU * kU);
  return std::acos(std::max(-1.0, std::min(1.0, dot))) * 180 / M_PI;
}

TEST(Collision, NinetyDegreeRuleWithoutSlip) {
  // Without slip at the contact the striker keeps only its tangential
  // velocity and the object ball leaves along the line of centres.
  for (double phi : {10.0, 30.0, 45.0, 60.0}) {
    const double V = 20.0;
    Cut(V, phi, -V * std::sin(phi * M_PI / 180));  // spin that cancels the slip
    const BallState* s = BuiltSnapshot();
    EXPECT_NEAR(AngleBetween(s[0].direction, s[1].direction), 90.0, 0.01) << phi;
    EXPECT_NEAR(Speed(s[0]), V * std::sin(phi * M_PI / 180), 1e-3 * V) << phi;
    EXPECT_NEAR(Speed(s[1]), V * std::cos(phi * M_PI / 180) * 15 / 16, 1e-3 * V) << phi;
  }
}

TEST(Collision, NinetyDegreeRuleWithinAFewDegreesForAStunCut) {
  for (double phi : {15.0, 30.0, 45.0, 60.0}) {
    Cut(20.0, phi, 0.0);
    EXPECT_NEAR(AngleBetween(BuiltSnapshot()[0].direction, BuiltSnapshot()[1].direction), 90.0, 4.0) << phi;
  }
}

TEST(Collision, BallsNeverKeepApproaching) {
  // Random moving-against-still and moving-against-moving contacts.
  std::uint32_t seed = 7;
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) & 0xFFFF;
  };
  for (int k = 0; k < 500; ++k) {
    EmptyTable();
    const double ang = next() / 65536.0 * 2 * M_PI;
    simcli::PlaceBall(0, 0, 0);
    simcli::PlaceBall(1, Fix(2.0 * std::cos(ang)), Fix(2.0 * std::sin(ang)));
    const bool bothMove = (k & 1) != 0;
    StartFromTable([&](BallState* s) {
      SetSliding(&s[0], 1 + next() / 200.0, Unit(std::cos(ang) + (next() / 65536.0 - 0.5), std::sin(ang)),
                 next() / 2000.0 - 16, next() / 2000.0 - 16, next() / 2000.0 - 16);
      if (bothMove) SetRolling(&s[1], next() / 300.0, Unit(next() / 65536.0 - 0.5, next() / 65536.0 - 0.5));
    });
    std::memcpy(BuiltSnapshot(), CurrentSnapshot(), sizeof(BallState) * kBallCount);
    TwoBallCollision(0, 1);
    const BallState* s = BuiltSnapshot();
    const double nx = std::cos(ang), ny = std::sin(ang);
    const double va = (Speed(s[0]) * s[0].direction.x * nx + Speed(s[0]) * s[0].direction.y * ny) / kU;
    const double vb = (Speed(s[1]) * s[1].direction.x * nx + Speed(s[1]) * s[1].direction.y * ny) / kU;
    EXPECT_LE(va - vb, 1e-3) << k;
  }
}

TEST(Cushion, SquareHitWithoutSideSpinReturnsOnItsOwnLine) {
  EmptyTable();
  simcli::PlaceBall(2, 0, Fix(5));
  StartFromTable([](BallState* s) { SetRolling(&s[2], 20.0, Vec3{-kUnitOne, 0, 0}); });
  FindNextEvents();
  ASSERT_EQ(events[0].contact, 16);  // the left cushion
  const double vn = std::sqrt(400.0 - 2 * 3.75 * 15.0);
  RunSimulationStep();
  const BallState& s = CurrentSnapshot()[2];
  EXPECT_EQ(s.direction.y, 0);
  EXPECT_EQ(s.direction.x, kUnitOne);
  EXPECT_EQ(s.position.x, tableGeometry.minX);
  // Normal exit speed: k (vn + 0.25) - vn with k = 1.6875.
  EXPECT_NEAR(Speed(s), 0.6875 * vn + 0.25 * 1.6875, 2e-3);
  // The roll (spin about the cushion's tangent) is taken out by the cushion.
  EXPECT_LT(Val(s.spinRate), 1e-3);
  SimulateToRest(kDefaultSimulateLimits, nullptr, nullptr, nullptr);
  EXPECT_EQ(CurrentSnapshot()[2].position.y, Fix(5));
  EXPECT_GT(CurrentSnapshot()[2].position.x, tableGeometry.minX);
}

TEST(Cushion, ClassifyMotionThresholds) {
  struct Case {
    std::int32_t speed, spin, axisHeight;
    std::uint8_t state;
  };
  const Case cases[] = {
      {8193, 0, 0, kSliding},                 // just above 0.125: still sliding
      {8192, 8192, 0, kAtRest},               // both at most 0.125: rest
      {6554, 0, 0, kAtRest},                  // 0.1 with no spin
      {8192, 100000, 0x3F000001, kSpinning},  // slow with nearly vertical spin
      {8192, 100000, -0x3F000001, kSpinning},
      {8192, 100000, 0x3F000000, kSliding},   // spin axis not steep enough
  };
  for (const Case& c : cases) {
    BallState b{};
    b.speed = c.speed;
    b.spinRate = c.spin;
    b.spinAxis = Vec3{0, c.axisHeight, 0};
    ClassifyMotion(&b);
    EXPECT_EQ(b.state, c.state) << c.speed << " " << c.spin << " " << c.axisHeight;
    if (c.state == kSpinning) {
      EXPECT_EQ(b.spinAxis.h, c.axisHeight < 0 ? -kUnitOne : kUnitOne);
      EXPECT_EQ(b.spinRate, FixMul30(c.axisHeight, c.spin) < 0 ? -FixMul30(c.axisHeight, c.spin)
                                                               : FixMul30(c.axisHeight, c.spin));
      EXPECT_EQ(b.speed, 0);
    }
  }
}

}  // namespace
