// Event prediction: per-ball table events and state changes, ball-pair
// contacts, and the list of the earliest simultaneous events.
#include "simulation/event_prediction.h"

#include <bit>

#include "simulation/ball_motion.h"
#include "simulation/physics_math.h"
#include "simulation/snapshot_ring.h"
#include "simulation/table_geometry.h"

using namespace phys;

std::uint32_t eventTime = 0xFFFFFFFFu;
SimEvent events[kMaxEvents];
std::int32_t eventCount = 0;
std::uint16_t contactIgnoreList[kIgnoreListRoom];
std::int32_t contactIgnoreLength = 0;
std::uint8_t bestBall = 255;
std::uint8_t touchingContact = 0;
std::int32_t clusterBaseCount = -1;
PredictionStats predictionStats;

namespace {

constexpr int kLeftCushion = 16;
constexpr int kRightCushion = 17;
constexpr int kHeadCushion = 20;
constexpr int kFootCushion = 21;
constexpr int kFirstPocket = 22;
constexpr int kFirstJawSegment = 28;
constexpr int kFirstJawPoint = 40;
constexpr i64 kFourSquared = static_cast<i64>(4) << 32;  // (2 radii)^2 in 32.32
constexpr i64 kOneSquared = static_cast<i64>(1) << 32;
// Relative times stay below 128 s so that they are non-negative 32-bit values;
// no shot path runs that long between two events.
constexpr u32 kMaxHorizon = 0x7FFFFFFFu;

struct Best {
  u32 time;
  int contact;
};

void Offer(Best* b, i64 t, int id) {
  if (t >= 0 && t < static_cast<i64>(b->time)) {
    b->time = static_cast<u32>(t);
    b->contact = id;
  }
}

i64 CaptureRadiusSquared() {
  const Pair64& r = tableGeometry.pocketCaptureRadiusSq;
  return static_cast<i64>((static_cast<u64>(r.hi) << 32) | r.lo);
}

bool InSideSpan(i32 y) {
  const u32 a = Abs(y);
  return a >= static_cast<u32>(tableGeometry.sideSpanMin) && a <= static_cast<u32>(tableGeometry.sideSpanMax);
}
bool InEndSpan(i32 x) { return Abs(x) <= static_cast<u32>(tableGeometry.endSpanMax); }

// The contact with a jaw facing counts only beyond the segment point,
// measured outward on the axis on which the point lies outside the limits.
bool BeyondSegmentPoint(const Vec3& s, i32 cx, i32 cy) {
  const TableGeometry& g = tableGeometry;
  if (s.x <= g.minX) return cx <= s.x;
  if (s.x >= g.maxX) return cx >= s.x;
  if (s.y <= g.minY) return cy <= s.y;
  if (s.y >= g.maxY) return cy >= s.y;
  return false;
}

// --- rolling balls --------------------------------------------------------

void CushionsRolling(const BallMotion& m, Best* best) {
  const TableGeometry& g = tableGeometry;
  const i32 dx = m.direction.x, dy = m.direction.y;
  const i32 x0 = m.position.x, y0 = m.position.y;
  bool sideFound = false;
  auto side = [&](i64 gap, int id) {
    if (gap < 0) {
      // Over the line, where the cushion is, and moving into it: it meets
      // the cushion now.
      if (!InSideSpan(y0)) return;
      sideFound = true;
      Offer(best, 0, id);
      return;
    }
    const u32 adx = Abs(dx);
    if (adx <= static_cast<u32>(gap >> 2)) return;
    const u64 L = (static_cast<u64>(gap) << 30) / adx;
    if (L > 0x7FFFFFFFu) return;
    const i32 cy = Add(y0, M30(dy, static_cast<i32>(L)));
    if (!InSideSpan(cy)) return;
    sideFound = true;
    Offer(best, RollingTravelTime(static_cast<i32>(L), m.speed), id);
  };
  if (dx < 0) side(static_cast<i64>(x0) - g.minX, kLeftCushion);
  if (dx > 0) side(static_cast<i64>(g.maxX) - x0, kRightCushion);
  if (sideFound) return;
  auto end = [&](i64 gap, int id) {
    if (gap < 0) {
      if (InEndSpan(x0)) Offer(best, 0, id);
      return;
    }
    const u32 ady = Abs(dy);
    if (ady <= static_cast<u32>(gap >> 2)) return;
    const u64 L = (static_cast<u64>(gap) << 30) / ady;
    if (L > 0x7FFFFFFFu) return;
    const i32 cx = Add(x0, M30(dx, static_cast<i32>(L)));
    if (!InEndSpan(cx)) return;
    Offer(best, RollingTravelTime(static_cast<i32>(L), m.speed), id);
  };
  if (dy < 0) end(static_cast<i64>(y0) - g.minY, kHeadCushion);
  if (dy > 0) end(static_cast<i64>(g.maxY) - y0, kFootCushion);
}

// Straight path against the circle of squared radius r2 (32.32) around p.
i64 CircleEntryRolling(const Vec3& pos, const Vec3& dir, const Vec3& p, i64 r2, bool pocket, i32 speed) {
  const i32 ex = Sub(p.x, pos.x), ey = Sub(p.y, pos.y);
  const i64 dot = Dot(ex, ey, dir.x, dir.y);
  if (dot < 0) return -1;
  const i32 along = R30(dot);
  const i64 q = Mul(along, along) + r2 - static_cast<i64>(Square(ex, ey));
  if (q < 0 || (pocket && q == 0)) return -1;
  i64 entry = static_cast<i64>(along) - static_cast<i64>(Root(static_cast<u64>(q)));
  if (entry < 0) entry = 0;
  if (entry > 0x7FFFFFFF) return -1;
  return RollingTravelTime(static_cast<i32>(entry), speed);
}

void PocketsRolling(const BallMotion& m, Best* best) {
  for (int k = 0; k < 6; ++k) {
    Offer(best, CircleEntryRolling(m.position, m.direction, tableGeometry.pocketDrop[k],
                                   CaptureRadiusSquared(), true, m.speed),
          kFirstPocket + k);
  }
}

void JawPointsRolling(const BallMotion& m, Best* best) {
  for (int j = 0; j < 12; ++j) {
    Offer(best, CircleEntryRolling(m.position, m.direction, tableGeometry.jawPoints[j], kOneSquared, false, m.speed),
          kFirstJawPoint + j);
  }
}

void JawSegmentsRolling(const BallMotion& m, Best* best) {
  const i32 dx = m.direction.x, dy = m.direction.y;
  for (int j = 0; j < 12; ++j) {
    const Vec3& n = tableGeometry.jawNormals[j];
    const Vec3& s = tableGeometry.jawSegments[j];
    const i32 approach = Neg(R30(Dot(dx, dy, n.x, n.y)));
    if (approach <= 0) continue;
    const i64 G = Dot(Sub(m.position.x, s.x), Sub(m.position.y, s.y), n.x, n.y);
    const i64 hi = G >> 32;
    if (hi < 0 || hi >= approach) continue;
    const u64 L = static_cast<u64>(G) / static_cast<u32>(approach);
    if (L > 0x7FFFFFFFu) continue;
    const i64 t = RollingTravelTime(static_cast<i32>(L), m.speed);
    if (t < 0) continue;
    const i32 cx = Add(m.position.x, M30(dx, static_cast<i32>(L)));
    const i32 cy = Add(m.position.y, M30(dy, static_cast<i32>(L)));
    if (!BeyondSegmentPoint(s, cx, cy)) continue;
    Offer(best, t, kFirstJawSegment + j);
  }
}

// --- sliding balls --------------------------------------------------------

// Roots of a0 + v t + (a/2) t^2 = line, written with D = 2 (line - start), in
// the two quotient forms that stay exact; threshold: |D| below it counts as
// starting on the line.
int LineRoots(i64 D, i32 v, i32 a, u64 vsq, i64 threshold, i64 roots[2]) {
  int n = 0;
  const i64 absD = D < 0 ? -D : D;
  if (absD >= threshold) {
    const i64 q = static_cast<i64>(vsq) + static_cast<i64>(a) * D;
    if (q < 0) return 0;
    const i64 r = Root(static_cast<u64>(q));
    const i64 d1 = r - v;
    const i64 d2 = r + v;
    if ((d1 < 0 ? -d1 : d1) / 4 > absD / 256) roots[n++] = (-D * (static_cast<i64>(1) << 24)) / d1;
    if ((d2 < 0 ? -d2 : d2) / 4 > absD / 256) roots[n++] = (D * (static_cast<i64>(1) << 24)) / d2;
  } else {
    roots[n++] = 0;
    const i64 twoV = 2 * static_cast<i64>(v);
    if (static_cast<i64>(Abs(a)) / 4 > (twoV < 0 ? -twoV : twoV) / 256) roots[n++] = (-twoV * (static_cast<i64>(1) << 24)) / a;
  }
  return n;
}

struct SlideKinematics {
  i32 vx, vy, ax, ay;
};

SlideKinematics SlideOf(const BallMotion& m) {
  const i32 k = physicsConstants.slideFactor2of7;
  return SlideKinematics{M30(m.direction.x, m.speed), M30(m.direction.y, m.speed), M30(m.slipDirection.x, k),
                         M30(m.slipDirection.y, k)};
}

// |v| and |a| of a sliding ball, rounded up.
struct SlideSpeeds {
  u64 v, a;
};

SlideSpeeds SpeedsOf(const SlideKinematics& k) {
  return SlideSpeeds{static_cast<u64>(Root(Square(k.vx, k.vy))) + 1, static_cast<u64>(Root(Square(k.ax, k.ay))) + 1};
}

// Position along one axis after t on the sliding path.
i32 SlideCoordinate(i32 p0, i32 v, i32 a, i32 t) { return Add(p0, M24(Add(v, M24(Half(a), t)), t)); }

// Twice the farthest a sliding ball's path can take it across a jaw segment's
// line before the horizon, as the line's roots are computed: each root is the
// exact root of the same motion with the acceleration off by at most
// 2 root(q) / |D| (the square root is a floor), at most 128 units once |D| is
// 16 radii or more at these speeds; the speed and acceleration across the
// line are within 8 units of |v| and |a|. Lines farther than that have no
// root before the horizon. 0 when no bound holds (horizons over a second,
// fast balls).
u64 SegmentReach(const SlideSpeeds& speeds, u32 horizon) {
  const u64 T = static_cast<u64>(horizon < kMaxHorizon ? horizon : kMaxHorizon) + 1;
  if (T > (u64{1} << 24) || speeds.v >= (u64{700} << 16) || speeds.a >= (u64{700} << 16)) return 0;
  const u64 along = (((speeds.v + 8) * T) >> 24) + 1;
  const u64 curve = (((((speeds.a + 256) * T) >> 24) + 1) * T >> 25) + 1;
  return 2 * (along + curve + 2);
}

bool SegmentOutOfReach(u64 reach, i64 D) {
  const u64 absD = static_cast<u64>(D < 0 ? -D : D);
  return reach != 0 && absD >= (u64{1} << 20) && absD > reach;
}

void CushionsSliding(const BallMotion& m, const SlideKinematics& k, Best* best) {
  const TableGeometry& g = tableGeometry;
  const i32 x0 = m.position.x, y0 = m.position.y;
  i64 roots[2];
  const u64 vxx = static_cast<u64>(Mul(k.vx, k.vx));
  const u64 vyy = static_cast<u64>(Mul(k.vy, k.vy));
  struct Line {
    bool alongX;  // the cushion is a line of constant x
    i32 at;
    bool towardNegative;
    int id;
  };
  const Line lines[4] = {{true, g.minX, true, kLeftCushion},
                         {true, g.maxX, false, kRightCushion},
                         {false, g.minY, true, kHeadCushion},
                         {false, g.maxY, false, kFootCushion}};
  for (const Line& ln : lines) {
    const i32 p0 = ln.alongX ? x0 : y0;
    const i32 v = ln.alongX ? k.vx : k.vy;
    const i32 a = ln.alongX ? k.ax : k.ay;
    const i64 D = 2 * (static_cast<i64>(ln.at) - p0);
    // A ball over the line (beyond the tolerance of starting on it) that
    // moves on into the cushion meets it now; the tests below still ask for
    // the cushion to be there.
    const bool over = ln.towardNegative ? D >= 256 : D <= -256;
    const bool into = ln.towardNegative ? v <= 0 : v > 0;
    int n;
    if (over && into) {
      roots[0] = 0;
      n = 1;
    } else {
      n = LineRoots(D, v, a, ln.alongX ? vxx : vyy, 256, roots);
    }
    for (int r = 0; r < n; ++r) {
      const i64 t = roots[r];
      if (t < 0 || t >= static_cast<i64>(best->time) || t > kMaxHorizon) continue;
      const i32 ti = static_cast<i32>(t);
      const i32 vAt = Add(v, M24(a, ti));
      if (ln.towardNegative ? vAt > 0 : vAt <= 0) continue;
      const i32 other = ln.alongX ? SlideCoordinate(y0, k.vy, k.ay, ti) : SlideCoordinate(x0, k.vx, k.ax, ti);
      if (ln.alongX ? !InSideSpan(other) : !InEndSpan(other)) continue;
      Offer(best, t, ln.id);
    }
  }
}

// Twice the distance from a sliding ball to jaw segment j's line along its normal.
i64 SegmentGap(const BallMotion& m, int j) {
  const Vec3& n = tableGeometry.jawNormals[j];
  const Vec3& s = tableGeometry.jawSegments[j];
  return R30(2 * Dot(Sub(s.x, m.position.x), Sub(s.y, m.position.y), n.x, n.y));
}

// The times a sliding ball crosses jaw segment j's line.
int SegmentRoots(const SlideKinematics& k, int j, i64 D, i64 roots[2]) {
  const Vec3& n = tableGeometry.jawNormals[j];
  const i32 vn = R30(Dot(k.vx, k.vy, n.x, n.y));
  const i32 an = R30(Dot(k.ax, k.ay, n.x, n.y));
  return LineRoots(D, vn, an, static_cast<u64>(Mul(vn, vn)), 1024, roots);
}

void JawSegmentsSliding(const BallMotion& m, const SlideKinematics& k, const SlideSpeeds& speeds, Best* best) {
  const TableGeometry& g = tableGeometry;
  const i32 x0 = m.position.x, y0 = m.position.y;
  const u64 reach = SegmentReach(speeds, best->time);  // the horizon only shrinks in the loop
  i64 roots[2];
  for (int j = 0; j < 12; ++j) {
    const Vec3& n = g.jawNormals[j];
    const Vec3& s = g.jawSegments[j];
    const i64 D = SegmentGap(m, j);
    if (SegmentOutOfReach(reach, D)) continue;
    const int count = SegmentRoots(k, j, D, roots);
    for (int r = 0; r < count; ++r) {
      const i64 t = roots[r];
      if (t < 0 || t >= static_cast<i64>(best->time) || t > kMaxHorizon) continue;
      const i32 ti = static_cast<i32>(t);
      const i32 vtx = Add(k.vx, M24(k.ax, ti));
      const i32 vty = Add(k.vy, M24(k.ay, ti));
      if (Dot(vtx, vty, n.x, n.y) >= 0) continue;
      const i32 cx = SlideCoordinate(x0, k.vx, k.ax, ti);
      const i32 cy = SlideCoordinate(y0, k.vy, k.ay, ti);
      const bool beyond = (s.x < 0 ? cx < g.minX : cx > g.maxX) || cy < g.minY || cy > g.maxY;
      if (!beyond || !BeyondSegmentPoint(s, cx, cy)) continue;
      Offer(best, t, kFirstJawSegment + j);
    }
  }
}

// True when the quartic stays above 1024 from now until 8192 ticks past its
// horizon, so that the solver can find no root before the horizon: its Newton
// steps from values that high are 8 ticks or more, and a bisection bracket
// narrow enough to be taken would have to end inside that stretch. Over
// 0 <= t <= T (T at most one second) the evaluation is at least c0 less the
// negative coefficients' terms |c_k| T^k (each product rounded up), less 4
// for its truncations; coefficients below 2^28 and c0 below 2^30 keep every
// partial sum of the evaluation inside 32 bits.
bool SurelyPositive(const ContactPolynomial& p) {
  const u64 T = static_cast<u64>(p.horizon) + 8192;
  if (T > (u64{1} << 24)) return false;
  constexpr u32 kLimit = 1u << 28;
  if (p.c0 >= (1 << 30) || Abs(p.c1) >= kLimit || Abs(p.c2) >= kLimit || Abs(p.c3) >= kLimit || Abs(p.c4) >= kLimit) {
    return false;
  }
  auto drop = [](i32 c) { return c < 0 ? static_cast<u64>(-static_cast<i64>(c)) : u64{0}; };
  u64 s = drop(p.c4);
  s = ((s * T) >> 24) + 1 + drop(p.c3);
  s = ((s * T) >> 24) + 1 + drop(p.c2);
  s = ((s * T) >> 24) + 1 + drop(p.c1);
  s = ((s * T) >> 24) + 1;
  return static_cast<i64>(p.c0) >= static_cast<i64>(s) + 4 + 1024;
}

// How near a sliding ball may come to a circle's centre before the horizon
// without the circle's quartic having a root there. Over 0 <= t <= T (T =
// horizon + 8192 ticks, at most one second) the ball stays within R = |v| T +
// |a| T^2 / 2 of its start, so with D its start less the centre the exact
// quartic |D + v t + a t^2 / 2|^2 - r2 is at least (|D| - R)^2 - r2 once |D|
// >= R. The solver's coefficients are that quartic's rounded to within 1/2 (1
// for the fourth power) and its evaluation truncates by at most 4 more, so
// (|D| - R)^2 >= r2 + 1040 (in 1/256 squared radii) keeps the evaluation
// above 1024 all that time, where SurelyPositive shows that no root before
// the horizon is found. |D| below 128 radii in each axis, and speeds and
// accelerations below 700 keep the coefficients small enough for that argument.
struct SlideReach {
  bool usable;
  i64 farSq;  // (R + root(r2 + margin))^2 in 32.32: centres at least this far are out of reach
};

SlideReach ReachOf(const SlideSpeeds& speeds, u32 horizon, i64 r2) {
  const u64 T = static_cast<u64>(horizon < kMaxHorizon ? horizon : kMaxHorizon) + 8192;
  const u64 v = speeds.v, a = speeds.a;
  if (T > (u64{1} << 24) || v >= (u64{700} << 16) || a >= (u64{700} << 16)) return SlideReach{false, 0};
  const u64 along = ((v * T) >> 24) + 1;
  const u64 curve = ((((a * T) >> 24) + 1) * T >> 25) + 1;
  const u64 margin = static_cast<u64>(Root(static_cast<u64>(r2) + (u64{1040} << 24))) + 1;
  const u64 far = along + curve + margin;
  return SlideReach{true, static_cast<i64>(far * far)};
}

bool OutOfReach(const SlideReach& reach, const BallMotion& m, const Vec3& p) {
  if (!reach.usable) return false;
  const i64 dx = static_cast<i64>(m.position.x) - p.x, dy = static_cast<i64>(m.position.y) - p.y;
  constexpr i64 kNear = i64{128} << 16;
  if (dx <= -kNear || dx >= kNear || dy <= -kNear || dy >= kNear) return false;
  return dx * dx + dy * dy >= reach.farSq;
}

// Quartic of a sliding ball against the circle of squared radius r2 around p.
ContactPolynomial CirclePolynomial(const BallMotion& m, const SlideKinematics& k, const Vec3& p, i64 r2, u32 horizon,
                                   bool jawPoint) {
  const i32 dx = Sub(m.position.x, p.x), dy = Sub(m.position.y, p.y);
  ContactPolynomial poly;
  poly.c4x4 = M24(physicsConstants.slideFactor2of7, physicsConstants.slideFactor2of7);
  poly.c4 = poly.c4x4 >> 2;
  poly.c3 = R24(Dot(k.ax, k.ay, k.vx, k.vy));
  poly.c2 = R24(static_cast<i64>(Square(k.vx, k.vy)) + Dot(k.ax, k.ay, dx, dy));
  poly.c1 = R24(2 * Dot(k.vx, k.vy, dx, dy));
  poly.c0 = R24(static_cast<i64>(Square(dx, dy)) - r2);
  poly.horizon = horizon < kMaxHorizon ? horizon : kMaxHorizon;
  poly.jawPoint = jawPoint;
  return poly;
}

void CircleSliding(const BallMotion& m, const SlideKinematics& k, const Vec3& p, i64 r2, bool jawPoint, int id,
                   Best* best) {
  const ContactPolynomial poly = CirclePolynomial(m, k, p, r2, best->time, jawPoint);
  if (SurelyPositive(poly)) return;
  Offer(best, SolveContactTime(poly), id);
}

// The reach is worked out for the horizon at the start; the horizon only
// shrinks as nearer events are found, which keeps it a bound.
void PocketsSliding(const BallMotion& m, const SlideKinematics& k, const SlideSpeeds& speeds, Best* best) {
  const SlideReach reach = ReachOf(speeds, best->time, CaptureRadiusSquared());
  for (int n = 0; n < 6; ++n) {
    if (OutOfReach(reach, m, tableGeometry.pocketDrop[n])) continue;
    CircleSliding(m, k, tableGeometry.pocketDrop[n], CaptureRadiusSquared(), false, kFirstPocket + n, best);
  }
}

void JawPointsSliding(const BallMotion& m, const SlideKinematics& k, const SlideSpeeds& speeds, Best* best) {
  const SlideReach reach = ReachOf(speeds, best->time, kOneSquared);
  for (int j = 0; j < 12; ++j) {
    if (OutOfReach(reach, m, tableGeometry.jawPoints[j])) continue;
    CircleSliding(m, k, tableGeometry.jawPoints[j], kOneSquared, true, kFirstJawPoint + j, best);
  }
}

bool IsCushionOrPocket(int id) { return id >= 16 && id <= 27; }

// A cushion contact comes before any jaw point for a ball that rolls straight
// from inside the cushion lines, so the jaw points need not be examined then.
// A ball that starts outside them (in a pocket mouth) can meet a jaw point
// first, and so can a sliding ball whose curved path enters a pocket mouth
// before it reaches a cushion: those always examine the jaw points.
bool JawPointsNeeded(const BallMotion& m, int bestContact) {
  if (!IsCushionOrPocket(bestContact)) return true;
  const TableGeometry& g = tableGeometry;
  return m.position.x < g.minX || m.position.x > g.maxX || m.position.y < g.minY || m.position.y > g.maxY;
}

// Quotient (x << 24) / rate when it fits, else none.
i64 TimeToZero(i32 x, i32 rate) {
  if (rate <= 0 || x < 0) return -1;
  if ((static_cast<u32>(x) >> 8) >= static_cast<u32>(rate)) return -1;
  return static_cast<i64>((static_cast<u64>(x) << 24) / static_cast<u32>(rate));
}

void PredictOneBall(int i) {
  const BallMotion& m = ballMotion[i];
  Best best{0xFFFFFFFFu, i};
  ++predictionStats.ballPredictions;
  switch (m.state) {
    case kSpinning:
      Offer(&best, TimeToZero(m.spinRate, physicsConstants.spinDecel), i);
      break;
    case kRolling:
      Offer(&best, TimeToZero(m.speed, physicsConstants.rollingDecel), i);
      CushionsRolling(m, &best);
      JawSegmentsRolling(m, &best);
      if (JawPointsNeeded(m, best.contact)) JawPointsRolling(m, &best);
      PocketsRolling(m, &best);
      break;
    case kSliding:
      Offer(&best, TimeToZero(m.slipSpeed, physicsConstants.slideFactor), i);
      {
        const SlideKinematics k = SlideOf(m);
        const SlideSpeeds speeds = SpeedsOf(k);
        CushionsSliding(m, k, &best);
        JawSegmentsSliding(m, k, speeds, &best);
        JawPointsSliding(m, k, speeds, &best);
        PocketsSliding(m, k, speeds, &best);
      }
      break;
    default:
      break;
  }
  EventCacheEntry& e = eventCache[i];
  if (best.time == 0xFFFFFFFFu) {
    e.time = kTimeForever;
  } else {
    const u64 abs = static_cast<u64>(m.startTime) + best.time;
    e.time = abs >= kTimeForever ? kTimeForever - 1 : static_cast<u32>(abs);
  }
  e.contact = static_cast<std::uint16_t>(best.contact);
  e.valid = 1;
}

// --- ball pairs -----------------------------------------------------------

struct Kinematics {
  i32 vx, vy, ax, ay;
};
Kinematics kin[kBallCount];

// Velocity and acceleration of a travelling ball in a snapshot.
Kinematics KinematicsOf(const BallState& b) {
  Kinematics k{0, 0, 0, 0};
  if (!(b.state & kTravelling)) return k;
  k.vx = M30(b.direction.x, b.speed);
  k.vy = M30(b.direction.y, b.speed);
  if (b.state == kRolling) {
    k.ax = Neg(M30(b.direction.x, physicsConstants.rollingDecel));
    k.ay = Neg(M30(b.direction.y, physicsConstants.rollingDecel));
  } else {
    Vec3 u{Sub(k.vx, M30(b.spinAxis.y, b.spinRate)), 0, Add(k.vy, M30(b.spinAxis.x, b.spinRate))};
    Normalize2Prescaled(&u);
    k.ax = Neg(M30(u.x, physicsConstants.slideFactor2of7));
    k.ay = Neg(M30(u.y, physicsConstants.slideFactor2of7));
  }
  return k;
}

// kin[i] is worked out from the current snapshot the first time a pair
// prediction of this search needs it (most searches predict few pairs).
std::uint32_t kinKnown;  // bit i: kin[i] holds ball i's motion in the current snapshot

void ForgetBallAccelerations() { kinKnown = 0; }

const Kinematics& KinematicsOfBall(int i) {
  if (!(kinKnown & (1u << i))) {
    kin[i] = KinematicsOf(CurrentSnapshot()[i]);
    kinKnown |= 1u << i;
  }
  return kin[i];
}

// Balls of the current snapshot by motion, one bit per ball.
struct BallMasks {
  std::uint32_t travelling;
  std::uint32_t moving;   // neither at rest nor pocketed: travelling or spinning
  std::uint32_t onTable;  // not pocketed
};

BallMasks MasksOf(const BallState* cur) {
  BallMasks m{0, 0, 0};
  for (int i = 0; i < kBallCount; ++i) {
    const std::uint32_t s = cur[i].state;
    m.travelling |= static_cast<std::uint32_t>((s & kTravelling) != 0) << i;
    m.moving |= static_cast<std::uint32_t>((s & kStillOrPocketed) == 0) << i;
    m.onTable |= static_cast<std::uint32_t>(s != kPocketed) << i;
  }
  return m;
}

// The partners whose contact with ball i is kept in i's row: every other ball
// on the table, except travelling balls of a lower number (the pair is in
// their row).
std::uint32_t RowPartners(int i, const BallMasks& m) {
  const std::uint32_t below = (1u << i) - 1;
  return m.onTable & ~(1u << i) & ~(m.travelling & below);
}

// The contact quartic's c1, as PolynomialOf forms it.
i32 LinearTerm(const BallState& a, const Kinematics& ka, const BallState& b, const Kinematics& kb) {
  const i32 dx = Sub(a.position.x, b.position.x), dy = Sub(a.position.y, b.position.y);
  return R24(2 * Dot(dx, dy, Sub(ka.vx, kb.vx), Sub(ka.vy, kb.vy)));
}

ContactPolynomial PolynomialOf(const BallState& a, const Kinematics& ka, const BallState& b, const Kinematics& kb) {
  const i32 dx = Sub(a.position.x, b.position.x), dy = Sub(a.position.y, b.position.y);
  const i32 dvx = Sub(ka.vx, kb.vx), dvy = Sub(ka.vy, kb.vy);
  const i32 dax = Sub(ka.ax, kb.ax), day = Sub(ka.ay, kb.ay);
  ContactPolynomial p;
  p.c0 = R24(static_cast<i64>(Square(dx, dy)) - kFourSquared);
  p.c1 = R24(2 * Dot(dx, dy, dvx, dvy));
  p.c2 = R24(static_cast<i64>(Square(dvx, dvy)) + Dot(dx, dy, dax, day));
  p.c3 = R24(Dot(dvx, dvy, dax, day));
  p.c4x4 = R24(static_cast<i64>(Square(dax, day)));
  p.c4 = p.c4x4 >> 2;
  p.jawPoint = false;
  p.horizon = kMaxHorizon;
  return p;
}

u32 HorizonUntil(u32 absolute) {
  if (absolute <= simTime) return 0;
  const u32 h = absolute - simTime;
  return h < kMaxHorizon ? h : kMaxHorizon;
}

u32 Stored(i64 t) {
  if (t < 0) return kContactNone;
  const u64 abs = static_cast<u64>(simTime) + static_cast<u64>(t);
  return abs >= kContactNone ? kContactNone - 1 : static_cast<u32>(abs);
}

u32 PredictPair(int i, int j) {
  const BallState* cur = CurrentSnapshot();
  const BallState& a = cur[i];
  const BallState& b = cur[j];
  ++predictionStats.pairPredictions;
  const bool jTravels = (b.state & kTravelling) != 0;
  if (!jTravels && a.state == kRolling) {
    const i32 ex = Sub(b.position.x, a.position.x), ey = Sub(b.position.y, a.position.y);
    const i64 dot = Dot(ex, ey, a.direction.x, a.direction.y);
    if (dot < 0) return kContactNone;
    const i32 along = R30(dot);
    const i64 q = Mul(along, along) + kFourSquared - static_cast<i64>(Square(ex, ey));
    if (q <= 0) return kContactNone;
    const u32 root = Root(static_cast<u64>(q));
    if (root == 0) return kContactNone;
    const i64 entry = static_cast<i64>(along) - root;
    if (entry < 1) return simTime;
    if (entry > 0x7FFFFFFF) return kContactNone;
    return Stored(RollingTravelTime(static_cast<i32>(entry), a.speed));
  }
  const Kinematics& ka = KinematicsOfBall(i);
  const Kinematics& kb = KinematicsOfBall(j);
  if (jTravels && a.state == kRolling && b.state == kRolling) {
    ++predictionStats.solverCalls;
    // Newton's method starts only when the two close on each other (c1 < 0).
    if (LinearTerm(a, ka, b, kb) >= 0) return kContactNone;
  }
  ContactPolynomial p = PolynomialOf(a, ka, b, kb);
  u32 until = eventCache[i].time;
  if (jTravels && eventCache[j].time < until) until = eventCache[j].time;
  p.horizon = HorizonUntil(until);
  if (jTravels && a.state == kRolling && b.state == kRolling) return Stored(NewtonRoot(p));
  return Stored(SolveContactTime(p));
}

void ContactsOfBall(int i, const BallMasks& m) {
  const std::uint32_t unknown = RowPartners(i, m) & contactsUnknown[i];
  for (std::uint32_t partners = unknown; partners != 0; partners &= partners - 1) {
    const int j = std::countr_zero(partners);
    const u32 t = PredictPair(i, j);
    contactTimes[i][j] = t;
    if (t < contactRowLow[i]) contactRowLow[i] = t;
  }
  contactsUnknown[i] &= ~unknown;
}

// --- the earliest events --------------------------------------------------

// The earliest cached events of the moving balls: their state changes, or
// their table events when those come sooner (a state change wins a tie), in
// ball order.
void CollectCached(const BallMasks& m) {
  u32 when[kBallCount];
  u32 changeTime = 0xFFFFFFFFu, tableTime = 0xFFFFFFFFu;  // relative times are below 0xFFFFFFFF
  std::uint32_t changes = 0, tables = 0;
  for (std::uint32_t b = m.moving; b != 0; b &= b - 1) {
    const int i = std::countr_zero(b);
    const EventCacheEntry& e = eventCache[i];
    if (e.time == kTimeForever) continue;
    const u32 t = e.time > simTime ? e.time - simTime : 0;
    when[i] = t;
    if (e.contact == i) {
      changes |= 1u << i;
      if (t < changeTime) changeTime = t;
    } else {
      tables |= 1u << i;
      if (t < tableTime) tableTime = t;
    }
  }
  const bool change = changeTime <= tableTime;
  const std::uint32_t from = change ? changes : tables;
  eventTime = change ? changeTime : tableTime;
  for (std::uint32_t b = from; b != 0; b &= b - 1) {
    const int i = std::countr_zero(b);
    if (when[i] != eventTime) continue;
    events[eventCount / 2] = SimEvent{static_cast<std::int8_t>(i), static_cast<std::int8_t>(eventCache[i].contact)};
    eventCount += 2;
  }
}

}  // namespace

ContactPolynomial SlidingCirclePolynomial(const BallMotion& m, const Vec3& centre, std::int64_t r2,
                                          std::uint32_t horizon, bool jawPoint) {
  return CirclePolynomial(m, SlideOf(m), centre, r2, horizon, jawPoint);
}

bool SlidingCirclePassedOver(const BallMotion& m, const Vec3& centre, std::int64_t r2, std::uint32_t horizon) {
  const SlideKinematics k = SlideOf(m);
  if (OutOfReach(ReachOf(SpeedsOf(k), horizon, r2), m, centre)) return true;
  return SurelyPositive(CirclePolynomial(m, k, centre, r2, horizon, false));
}

int SlidingSegmentRoots(const BallMotion& m, int j, std::int64_t roots[2]) {
  return SegmentRoots(SlideOf(m), j, SegmentGap(m, j), roots);
}

bool SlidingSegmentPassedOver(const BallMotion& m, int j, std::uint32_t horizon) {
  return SegmentOutOfReach(SegmentReach(SpeedsOf(SlideOf(m)), horizon), SegmentGap(m, j));
}

ContactPolynomial PairPolynomial(const BallState& a, const BallState& b, std::uint32_t horizon) {
  ContactPolynomial p = PolynomialOf(a, KinematicsOf(a), b, KinematicsOf(b));
  p.horizon = horizon < kMaxHorizon ? horizon : kMaxHorizon;
  return p;
}

void ClearContactIgnoreList() { contactIgnoreLength = 0; }

void AddIgnoredPair(int ball, int other) {
  if (IsPairIgnored(ball, other)) return;
  if (contactIgnoreLength / 2 >= kIgnoreListRoom) return;
  contactIgnoreList[contactIgnoreLength / 2] = static_cast<std::uint16_t>((other << 8) | ball);
  contactIgnoreLength += 2;
}

namespace {

// The two balls close on each other in the built snapshot.
bool Approaching(int a, int b) {
  const BallState* s = BuiltSnapshot();
  const BallState& A = s[a];
  const BallState& B = s[b];
  if (A.state == kPocketed || B.state == kPocketed) return false;
  const i32 rx = Sub(M30(A.direction.x, A.speed), M30(B.direction.x, B.speed));
  const i32 ry = Sub(M30(A.direction.y, A.speed), M30(B.direction.y, B.speed));
  return Dot(rx, ry, Sub(B.position.x, A.position.x), Sub(B.position.y, A.position.y)) > 0;
}

}  // namespace

void ReleaseIgnoredPairs(int keepFrom) {
  int kept = 0;
  for (int k = 0; k < contactIgnoreLength / 2; ++k) {
    const std::uint16_t e = contactIgnoreList[k];
    bool release = false;
    if (k < keepFrom / 2) {
      const int a = e & 0xFF, b = e >> 8;
      bool moved = false, resolved = false;
      for (int x = 0; x < eventCount / 2; ++x) {
        const int i = events[x].ball, j = events[x].contact;
        if (i == j) continue;  // a change of motion state keeps the velocity
        moved = moved || i == a || i == b || j == a || j == b;
        resolved = resolved || (i == a && j == b) || (i == b && j == a);
      }
      release = moved && !resolved && Approaching(a, b);
    }
    if (!release) contactIgnoreList[kept++] = e;
  }
  contactIgnoreLength = 2 * kept;
}

bool IsPairIgnored(int ball, int other) {
  const std::uint16_t a = static_cast<std::uint16_t>((other << 8) | ball);
  const std::uint16_t b = static_cast<std::uint16_t>((ball << 8) | other);
  for (int k = 0; k < contactIgnoreLength / 2; ++k) {
    if (contactIgnoreList[k] == a || contactIgnoreList[k] == b) return true;
  }
  return false;
}

std::int64_t RollingTravelTime(std::int32_t d, std::int32_t v) {
  if (d < 0 || v < 1) return -1;
  if (d == 0) return 0;
  const i32 A = physicsConstants.rollingDecel;
  const i64 q = Mul(v, v) - 2 * Mul(A, d);
  if (q < 0) return -1;
  const u32 diff = static_cast<u32>(v) - Root(static_cast<u64>(q));
  if ((diff >> 8) >= static_cast<u32>(A)) return -1;
  return static_cast<i64>((static_cast<u64>(diff) << 24) / static_cast<u32>(A));
}

void PredictBallEvents() {
  for (int i = 0; i < kBallCount; ++i) {
    if (ballMotion[i].state & kStillOrPocketed) {
      eventCache[i].time = kTimeForever;
      continue;
    }
    if (eventCache[i].valid) continue;
    PredictOneBall(i);
  }
}

void ContactTimesOfBall(int ball) {
  ForgetBallAccelerations();
  ContactsOfBall(ball, MasksOf(CurrentSnapshot()));
}

std::uint32_t AimLineTableEvent(int ball, std::uint32_t bestTime) {
  const BallMotion& m = ballMotion[ball];
  Best best{bestTime, ball};
  PocketsRolling(m, &best);
  JawSegmentsRolling(m, &best);
  CushionsRolling(m, &best);
  JawPointsRolling(m, &best);
  return best.time;
}

namespace {

void FindEarliestEventsOf(const BallMasks& masks) {
  eventTime = 0xFFFFFFFFu;
  eventCount = 0;
  bestBall = 255;
  touchingContact = 0;
  clusterBaseCount = -1;

  CollectCached(masks);

  // Contacts are gathered apart and replace the list only when earlier.
  const u32 tableTime = eventTime;
  SimEvent found[kMaxEvents];
  int foundCount = 0;
  u32 contactTime = eventTime;
  const BallState* cur = CurrentSnapshot();
  for (std::uint32_t rows = masks.travelling; rows != 0; rows &= rows - 1) {
    const int i = std::countr_zero(rows);
    // A row whose earliest time to come is later than the best so far holds
    // nothing to take; a row walked through gets its bound renewed from the
    // times still to come in it.
    const u32 low = contactRowLow[i];
    if (low >= kContactNone || (low >= simTime && low - simTime > contactTime)) continue;
    u32 rowLow = kContactNone;
    for (std::uint32_t partners = RowPartners(i, masks); partners != 0; partners &= partners - 1) {
      const int j = std::countr_zero(partners);
      const bool jTravels = (masks.travelling >> j) & 1u;
      const u32 ct = contactTimes[i][j];
      if (ct >= kContactNone || ct < simTime) continue;
      if (ct < rowLow) rowLow = ct;
      const u32 t = ct - simTime;
      if (t == 0 && IsPairIgnored(i, j)) continue;
      if (t > contactTime) continue;
      const SimEvent ev{static_cast<std::int8_t>(i), static_cast<std::int8_t>(j)};
      if (t == contactTime && foundCount > 0) {
        if (jTravels) {
          found[0] = ev;
          foundCount = 1;
          bestBall = static_cast<std::uint8_t>(i);
          touchingContact = 1;
        } else if (i == bestBall && !touchingContact && foundCount < kMaxEvents) {
          found[foundCount++] = ev;
        }
        continue;
      }
      if (t == contactTime && t == tableTime) continue;  // table events win the tie
      contactTime = t;
      found[0] = ev;
      foundCount = 1;
      bestBall = static_cast<std::uint8_t>(i);
      touchingContact = jTravels ? 1 : 0;
    }
    contactRowLow[i] = rowLow;
  }
  if (foundCount > 0 && contactTime < tableTime) {
    eventTime = contactTime;
    for (int k = 0; k < foundCount; ++k) events[k] = found[k];
    eventCount = 2 * foundCount;
    if (!touchingContact) {
      // Cluster: further contacts of the best ball with still balls within 1/16 s.
      const int before = foundCount;
      for (int j = 0; j < kBallCount && eventCount < 2 * kMaxEvents; ++j) {
        if (j == bestBall || (cur[j].state & (kTravelling | kPocketed))) continue;
        const u32 ct = contactTimes[bestBall][j];
        if (ct >= kContactNone || ct < simTime) continue;
        const u32 rel = ct - simTime;
        if (rel <= eventTime) continue;
        if (rel - eventTime > 0x100000u) continue;
        bool listed = false;
        for (int k = 0; k < eventCount / 2; ++k) listed = listed || events[k].contact == j;
        if (listed) continue;
        events[eventCount / 2] = SimEvent{static_cast<std::int8_t>(bestBall), static_cast<std::int8_t>(j)};
        eventCount += 2;
      }
      if (eventCount / 2 > before) clusterBaseCount = before;
    }
  } else {
    bestBall = 255;
    touchingContact = 0;
  }
  if (eventTime > 0) ClearContactIgnoreList();
}

void PredictBallContactsOf(const BallMasks& m) {
  ForgetBallAccelerations();
  for (std::uint32_t rows = m.travelling; rows != 0; rows &= rows - 1) ContactsOfBall(std::countr_zero(rows), m);
}

}  // namespace

void FindEarliestEvents() { FindEarliestEventsOf(MasksOf(CurrentSnapshot())); }

void PredictBallContacts() { PredictBallContactsOf(MasksOf(CurrentSnapshot())); }

void FindNextEvents() {
  PredictBallEvents();
  const BallMasks masks = MasksOf(CurrentSnapshot());
  PredictBallContactsOf(masks);
  FindEarliestEventsOf(masks);
}

void InvalidateBall(int n) {
  if (n < 0 || n >= kBallCount) return;
  eventCache[n].valid = 0;
  contactRowLow[n] = kContactNone;  // the other rows' bounds stay bounds
  contactsUnknown[n] = (1u << kBallCount) - 1;
  for (int j = 0; j < kBallCount; ++j) {
    contactTimes[n][j] = kContactUnknown;
    contactTimes[j][n] = kContactUnknown;
    contactsUnknown[j] |= 1u << n;
  }
}

void InvalidateEventBalls() {
  for (int k = 0; k < eventCount / 2; ++k) {
    InvalidateBall(events[k].ball);
    if (events[k].contact < kBallCount) InvalidateBall(events[k].contact);
  }
}

// --- the quartic solver ---------------------------------------------------

namespace {

i32 Eval(const ContactPolynomial& p, i32 t) {
  i32 v = Add(M24(p.c4, t), p.c3);
  v = Add(M24(v, t), p.c2);
  v = Add(M24(v, t), p.c1);
  return Add(M24(v, t), p.c0);
}

i32 Slope(const ContactPolynomial& p, i32 t) {
  i32 v = Add(M24(p.c4x4, t), Low(3 * static_cast<i64>(p.c3)));
  v = Add(M24(v, t), Low(2 * static_cast<i64>(p.c2)));
  return Add(M24(v, t), p.c1);
}

// Newton step (P << 24) / -P', or -1 when the quotient would not fit.
i64 NewtonStep(i32 value, i32 slope) {
  const u32 down = Abs(slope);
  if (value < 0) return -1;
  if ((static_cast<u32>(value) >> 8) >= down) return -1;
  return static_cast<i64>((static_cast<u64>(static_cast<u32>(value)) << 24) / down);
}

}  // namespace

std::int64_t NewtonRoot(const ContactPolynomial& p) {
  if (p.c1 >= 0) return -1;
  const u64 first = (static_cast<u64>(p.c0 > 0 ? p.c0 : 0) << 24) / Abs(p.c1);
  if (first >= p.horizon) return -3;
  if (first == 0) return 0;
  i64 t = static_cast<i64>(first);
  for (int count = 0;; ++count) {
    const i32 slope = Slope(p, static_cast<i32>(t));
    if (slope >= -256) return -1;
    const i32 value = Eval(p, static_cast<i32>(t));
    if (value < 5) return value < -64 ? -1 : t;
    const i64 step = NewtonStep(value, slope);
    if (step < 0) return -1;
    t += step;
    if (t >= static_cast<i64>(p.horizon)) return -3;
    if (step < 1) return t;
    if (count + 1 > 50) return -1;
  }
}

std::int64_t BracketRoot(const ContactPolynomial& p) {
  const u64 E = (static_cast<u64>(static_cast<u32>(p.c4x4)) * 0xAAAAAAABull) >> 32;
  const i64 q = Mul(p.c3, p.c3) - static_cast<i64>(p.c2) * static_cast<i64>(E);
  if (q < 0) return -1;
  const i64 num = static_cast<i64>(Root(static_cast<u64>(q))) - p.c3;
  const i64 numShift = num >> 8;
  if (!(static_cast<i64>(p.c4x4) > (numShift < 0 ? -numShift : numShift))) return -1;
  const i64 ts = (num * (static_cast<i64>(1) << 24)) / p.c4x4;
  if (ts <= 0) {
    // An inflection at or before now: only a touching pair has its root now.
    if (ts == 0 && Eval(p, 0) < 5 && p.horizon > 0) return 0;
    return -1;
  }
  if (ts > kMaxHorizon) return -1;
  const i32 tStar = static_cast<i32>(ts);
  const i32 atStar = Eval(p, tStar);
  if (atStar >= 0) {
    if (ts >= static_cast<i64>(p.horizon)) return -1;
    i32 slope = Slope(p, tStar);
    if (slope >= -256) return -1;
    if (atStar < 5) return ts;
    i64 t = ts;
    i32 value = atStar;
    for (int count = 0;; ++count) {
      const i64 step = NewtonStep(value, slope);
      if (step < 0) return -1;
      t += step;
      if (t > static_cast<i64>(p.horizon)) return -1;
      if (step < 8) return t;
      slope = Slope(p, static_cast<i32>(t));
      if (slope >= -256) return -1;
      value = Eval(p, static_cast<i32>(t));
      if (value < 5) return t;
      if (count + 1 > 51) return -1;
    }
  }
  // The root lies between now and the inflection: bisect.
  i64 lo = 0, hi = ts;
  i64 t = ts / 2;
  if (t == 0) return -1;
  for (int guard = 0; guard < 64; ++guard) {
    const i32 value = Eval(p, static_cast<i32>(t));
    if (value > 0) {
      if (value < 8) return t;
      if (t >= static_cast<i64>(p.horizon)) return -1;
      lo = t;
      const i64 next = (t + hi) / 2;
      if (next - t < 4096) return next >= static_cast<i64>(p.horizon) ? -1 : next;
      t = next;
    } else {
      hi = t;
      const i64 next = (lo + t) / 2;
      if (next == 0) return (p.jawPoint && value == 0) ? 0 : -1;
      t = next;
    }
  }
  return -1;
}

std::int64_t SolveContactTime(const ContactPolynomial& p) {
  ++predictionStats.solverCalls;
  const i64 r = NewtonRoot(p);
  if (r >= 0) return r;
  return BracketRoot(p);
}
