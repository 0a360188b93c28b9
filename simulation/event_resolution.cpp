// One simulation step: integrate to the event time, resolve the events of the
// list (pocket drops, cushion and jaw rebounds, state changes; ball contacts
// go to the collision code), then commit or rewrite the snapshot.
#include "simulation/event_resolution.h"

#include <cstring>

#include "simulation/ball_collisions.h"
#include "simulation/ball_motion.h"
#include "simulation/event_prediction.h"
#include "simulation/physics_math.h"
#include "simulation/table_geometry.h"

using namespace phys;

namespace {

constexpr i32 kSlowSpeed = 8192;  // 0.125 radii per second
// About 0.984 in 2.30, so an axis within roughly 10 degrees of vertical passes.
constexpr i32 kNearlyVertical = 0x3F000000;
// The normal impulse is applied until the ball leaves; one application always
// suffices for a ball that arrives, the bound only guards odd jaw contacts.
constexpr int kMaxImpulseRounds = 16;

// Keeps only the vertical part of the spin. The rate must be taken before the axis is overwritten:
// h = -0.5 at rate 4.0 becomes rate 2.0 about an axis of -1.0, so the sense of rotation lives in
// the axis and the rate stays non-negative.
void SpinInPlace(BallState* b) {
  b->speed = 0;
  b->direction = Vec3{0, 0, 0};
  b->spinRate = static_cast<i32>(Abs(M30(b->spinAxis.h, b->spinRate)));
  b->spinAxis = Vec3{0, b->spinAxis.h < 0 ? -kUnitOne : kUnitOne, 0};
  b->state = kSpinning;
}

void ComeToRest(BallState* b) {
  b->speed = 0;
  b->spinRate = 0;
  b->state = kAtRest;
}

void ResolveStateChanges() {
  BallState* built = BuiltSnapshot();
  for (int k = 0; k < EventListLength(); ++k) {
    const int n = events[k].ball;
    // A change of motion state is listed with the ball's own number as its contact.
    if (events[k].contact != n) continue;
    BallState& b = built[n];
    switch (b.state) {
      case kSpinning:
        ComeToRest(&b);
        break;
      case kSliding:
        if (b.speed > kSlowSpeed) {
          b.state = kRolling;
          break;
        }
        // A slide that ends at 0.125 or slower skips rolling and is settled by its remaining spin.
        [[fallthrough]];
      case kRolling:
        if (b.spinRate > kSlowSpeed) {
          SpinInPlace(&b);
        } else {
          ComeToRest(&b);
        }
        break;
      default:
        break;
    }
    ReloadBall(n);
  }
}

void ResolvePocketEvents() {
  BallState* built = BuiltSnapshot();
  for (int k = 0; k < EventListLength(); ++k) {
    const int id = events[k].contact;
    if (id < 22 || id > 27) continue;
    const int n = events[k].ball;
    BallState& b = built[n];
    // A ball listed twice drops and sounds once; the state set here also makes ResolveRebounds
    // pass over it.
    if (b.state == kPocketed) continue;
    const i32 speed = b.speed;
    b.state = kPocketed;
    b.speed = 0;
    ReloadBall(n);
    PlayPocketSound(speed);
  }
}

void ClampIntoTable(BallState* b) {
  const TableGeometry& g = tableGeometry;
  if (b->position.x < g.minX) b->position.x = g.minX;
  if (b->position.x > g.maxX) b->position.x = g.maxX;
  if (b->position.y < g.minY) b->position.y = g.minY;
  if (b->position.y > g.maxY) b->position.y = g.maxY;
}

// kind: 0 cushions, 1 jaw segments, 2 jaw points.
void ResolveRebounds(int kind) {
  BallState* built = BuiltSnapshot();
  const TableGeometry& g = tableGeometry;
  for (int k = 0; k < EventListLength(); ++k) {
    const int id = events[k].contact;
    const int n = events[k].ball;
    BallState& b = built[n];
    Vec3 normal;
    i32 factor;
    if (kind == 0 && id >= 16 && id <= 21) {
      normal = g.cushionNormals[id - 16];
      factor = physicsConstants.cushionFactor;
    } else if (kind == 1 && id >= 28 && id <= 39) {
      normal = g.jawNormals[id - 28];
      factor = physicsConstants.jawSegmentFactor;
    } else if (kind == 2 && id >= 40 && id <= 51) {
      const Vec3& p = g.jawPoints[id - 40];
      // A point has no fixed normal, so it is taken from the point towards the ball's centre at
      // the moment of contact.
      normal = Vec3{Sub(b.position.x, p.x), 0, Sub(b.position.y, p.y)};
      Normalize2Prescaled(&normal);
      factor = physicsConstants.jawPointFactor;
    } else {
      continue;
    }
    if (b.state == kPocketed) continue;
    const i32 impact = CushionRebound(&b, normal, factor);
    // The state must be final before ReloadBall copies it into the motion record. Only cushion
    // hits are clamped; jaw hits keep the integrated position.
    if (kind == 0) ClampIntoTable(&b);
    ClassifyMotion(&b);
    ReloadBall(n);
    PlayCushionSound(impact);
  }
}

}  // namespace

void ClassifyMotion(BallState* b) {
  // Never yields rolling; that state is reached when a slide ends. A slow ball with enough spin
  // about a tilted axis stays sliding, because that spin can still drive it across the cloth.
  b->state = kSliding;
  if (b->speed > kSlowSpeed) return;
  if (b->spinRate <= kSlowSpeed) {
    ComeToRest(b);
  } else if (Abs(b->spinAxis.h) > static_cast<u32>(kNearlyVertical)) {
    SpinInPlace(b);
  }
}

std::int32_t CushionRebound(BallState* b, const Vec3& n, std::int32_t k) {
  const i32 speed = b->speed;
  const i32 dx = b->direction.x, dy = b->direction.y;
  i32 vx = M30(dx, speed), vy = M30(dy, speed);
  i32 wx = M30(b->spinAxis.x, b->spinRate), wh = M30(b->spinAxis.h, b->spinRate), wy = M30(b->spinAxis.y, b->spinRate);

  // tau is the signed sine of the angle between path and normal, c the cosine. q = |tau| - tau^2
  // vanishes for head-on and grazing hits and peaks at 0.25 for |tau| = 0.5.
  const i32 tau = R30(Mul(n.y, dx) - Mul(n.x, dy));
  const u32 absTau = Abs(tau);
  const u32 c = Abs(R30(Mul(n.x, dx) + Mul(n.y, dy)));
  const u32 q = absTau - UM30(absTau, absTau);
  i32 wt = R30(Mul(n.y, wx) - Mul(n.x, wy));
  const u32 g = UM30(absTau, static_cast<u32>(speed));
  // Slip of the contact point: ux and uy along the cushion, from travel and vertical spin, and wt
  // up or down it, from spin about the tangent.
  i32 ux = R30(Mul(static_cast<i32>(Abs(n.y)), WithSign(g, vx)) - Mul(n.y, wh));
  i32 uy = R30(Mul(static_cast<i32>(Abs(n.x)), WithSign(g, vy)) + Mul(n.x, wh));
  const u32 slip = Length3(Vec3{ux, wt, uy});
  const i32 vn = M30(static_cast<i32>(c), speed);

  const u64 grip = static_cast<u64>(static_cast<u32>(Add(physicsConstants.cushionGripBase, vn))) * static_cast<u32>(physicsConstants.cushionGripScale);
  // From 2^40 upwards the cap would not fit 32 bits and exceeds any slip, so friction is
  // unlimited. Otherwise the slip removed is scaled down to the cap; slip is nonzero in the
  // division because it is larger than an unsigned value.
  if ((grip >> 32) < 256) {
    const u32 cap = R8(grip);
    if (cap < slip) {
      const i32 f = static_cast<i32>(static_cast<u32>((static_cast<u64>(cap) << 30) / slip));
      ux = M30(ux, f);
      wt = M30(wt, f);
      uy = M30(uy, f);
    }
  }

  wx = Sub(wx, M30(n.y, wt));
  wy = Add(wy, M30(n.x, wt));
  // The 2/7 and 5/7 shares together cancel the slip. With n = (0, 1), vx = 3.5 and no spin, ux is
  // 3.5, and vx and wh both end at 2.5.
  vx = Sub(vx, M30(ux, kTwoSevenths30));
  vy = Sub(vy, M30(uy, kTwoSevenths30));
  wh = Sub(wh, M30(kFiveSevenths30, R30(Mul(n.x, uy) - Mul(n.y, ux))));

  // k must exceed 1 to turn the ball round, as the first part only cancels the approach: with vn =
  // 4.0, bias 0 and k = 1.8, the normal speed goes from -4.0 to 3.2 in one round.
  const i32 normalTerm = Add(physicsConstants.cushionBounceBias, vn);
  for (int round = 0; round < kMaxImpulseRounds; ++round) {
    vx = Add(vx, M28(M30(normalTerm, n.x), k));
    vy = Add(vy, M28(M30(normalTerm, n.y), k));
    if ((Dot(n.x, n.y, vx, vy) >> 32) >= 1) break;
  }

  // Extra loss along the cushion, from the speed before impact: s = (1 + e) * t * q. Speed 4.0 at
  // tau = 0.5 gives t = 2.0 and, with e = 0, s = 0.5. The sign of tau makes it oppose the travel.
  const u32 t = UM30(static_cast<u32>(speed), absTau);
  const u32 e = static_cast<u32>(UMul(t, static_cast<u32>(physicsConstants.cushionThrowScale)) >> 32);
  const i32 s = static_cast<i32>(UM30(UM16(e + 0x10000u, t), q));
  const i32 nyTau = tau < 0 ? Neg(n.y) : n.y;
  const i32 nxTau = tau < 0 ? Neg(n.x) : n.x;
  vx = Sub(vx, M30(nyTau, s));
  vy = Add(vy, M30(nxTau, s));

  Vec3 v{vx, 0, vy};
  // Lengths are read before normalising, which overwrites the vector.
  b->speed = static_cast<i32>(Length2(v));
  Normalize2Prescaled(&v);
  b->direction = v;
  Vec3 w{wx, wh, wy};
  b->spinRate = static_cast<i32>(Length3(w));
  Normalize3Prescaled(&w);
  b->spinAxis = w;
  return M28(normalTerm, k);
}

void ReloadBall(int n) {
  // Must come first, while ballMotion[n] still describes the segment that is ending.
  if (silentOrientations) CompleteOrientation(n);
  BallMotion& m = ballMotion[n];
  LoadMotionRecord(BuiltSnapshot()[n], &m);
  m.startTime = simTime;
  m.slipSpeed = 0;
  m.slipDirection = Vec3{0, 0, 0};
  if (m.state == kSliding) ComputeSlipDirection(&m);
}

void RunSimulationStep() {
  if (eventCount <= 0) return;
  IntegrateToEvent();
  // Read before resolving, so that pairs added in this step can be told from older ones.
  const int ignoredBefore = contactIgnoreLength;
  // The first event picks the branch for the whole list: for ball 3, contact 18 is a cushion, 7
  // another ball and 3 a state change. Pockets go before rebounds so that a dropped ball does not
  // bounce.
  const int first = events[0].contact;
  if (first >= 16) {
    ResolvePocketEvents();
    ResolveRebounds(0);
    ResolveRebounds(1);
    ResolveRebounds(2);
  } else if (first != events[0].ball) {
    ResolveBallContacts();
  } else {
    ResolveStateChanges();
  }
  ReleaseIgnoredPairs(ignoredBefore);
  InvalidateEventBalls();
  if (eventTime > 0) {
    AdvanceSnapshotRing();
  } else {
    // Events at the same instant share one snapshot.
    std::memcpy(CurrentSnapshot(), BuiltSnapshot(), sizeof(BallState) * kBallCount);
  }
}
