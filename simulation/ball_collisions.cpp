// Ball-ball collisions. A moving ball against a still one, two moving balls,
// and clusters (one ball meeting several at once, as at the break), where the
// impulse is shared among the struck balls.
#include "simulation/ball_collisions.h"

#include "simulation/ball_motion.h"
#include "simulation/event_prediction.h"
#include "simulation/event_resolution.h"
#include "simulation/physics_math.h"
#include "simulation/table_geometry.h"

using namespace phys;

namespace {

constexpr i64 kTouching = static_cast<i64>(4) << 32;  // (2 radii)^2, 32.32
constexpr i32 kOverlapFix = 131074;  // a moving ball is put back 2.00003 radii from a still one
constexpr i32 kHalfGap = 0x10001;    // two moving balls: 1.0000153 each side of their midpoint

bool Travels(const BallState& b) { return (b.state & kTravelling) != 0; }

// Components along x and y in 16.16. BallState keeps a 2.30 unit direction and a size apart, and
// these cannot be summed, so a collision unpacks to this form, adds up its changes and packs the
// result with SetVelocity.
struct Velocity {
  i32 x, y;
};
struct Spin {
  i32 x, h, y;
};

Velocity VelocityOf(const BallState& b) { return Velocity{M30(b.direction.x, b.speed), M30(b.direction.y, b.speed)}; }
Spin SpinOf(const BallState& b) {
  return Spin{M30(b.spinAxis.x, b.spinRate), M30(b.spinAxis.h, b.spinRate), M30(b.spinAxis.y, b.spinRate)};
}

// The length is taken before the normalising call because that call overwrites d. The ball's state
// is not touched, so a caller that starts or stops a ball must set it or have it classified
// afterwards.
void SetVelocity(BallState* b, Velocity v) {
  Vec3 d{v.x, 0, v.y};
  b->speed = static_cast<i32>(Length2(d));
  Normalize2Prescaled(&d);
  b->direction = d;
}

void SetSpin(BallState* b, Spin w) {
  Vec3 a{w.x, w.h, w.y};
  b->spinRate = static_cast<i32>(Length3(a));
  Normalize3Prescaled(&a);
  b->spinAxis = a;
}

// Unit line of centres from a to b: the difference shifted left by 13 (less
// when the balls are unusually far apart, so the shift cannot overflow).
Vec2 LineOfCentres(const Vec3& a, const Vec3& b) {
  const i32 dx = Sub(b.x, a.x), dy = Sub(b.y, a.y);
  const u32 m = Abs(dx) | Abs(dy);
  // A shift of 13 fits differences below 131072 (2 radii), and each further power of two takes one
  // bit off. A difference of exactly 131072 makes m >> 17 equal 1, so the shift drops to 12 and
  // the component becomes 2^29. Both components end below 2^30, since the or of the two sizes has
  // the top bit of the larger.
  int shift = 13;
  while (shift > 0 && (m >> (30 - shift)) != 0) --shift;
  Vec2 n{static_cast<i32>(static_cast<u32>(dx) << shift), static_cast<i32>(static_cast<u32>(dy) << shift)};
  NormalizePair(&n);
  return n;
}

// A position the overlap fix gives a ball, held back at a cushion line where
// the cushion is: the fix never pushes a ball into a cushion (it would be
// left over the line, and a slow ball could stop there).
Vec3 KeptOffCushions(Vec3 p) {
  const TableGeometry& g = tableGeometry;
  // Both sizes are taken before either clamp, so holding back x cannot change whether the end
  // cushions apply. In the gaps outside the cushion spans the position is left as it was.
  const u32 ax = Abs(p.x), ay = Abs(p.y);
  if (ay >= static_cast<u32>(g.sideSpanMin) && ay <= static_cast<u32>(g.sideSpanMax)) {
    if (p.x < g.minX) p.x = g.minX;
    if (p.x > g.maxX) p.x = g.maxX;
  }
  if (ax <= static_cast<u32>(g.endSpanMax)) {
    if (p.y < g.minY) p.y = g.minY;
    if (p.y > g.maxY) p.y = g.maxY;
  }
  return p;
}

// The product of two 16.16 differences is 32.32: balls exactly 2 radii apart give 4 << 32, the
// value of kTouching.
i64 DistanceSquared(const Vec3& a, const Vec3& b) {
  return static_cast<i64>(Square(Sub(b.x, a.x), Sub(b.y, a.y)));
}

Velocity Scaled(Vec2 n, i32 s) { return Velocity{M30(n.x, s), M30(n.y, s)}; }

// Last step of a two-ball collision: if the rounded and friction-changed velocities still bring
// the balls together, they are pushed apart along n. It reads the velocities from the ball states,
// so both must have been stored first, and n must point from a to b.
void SeparateAfterCollision(BallState* a, BallState* b, Vec2 n) {
  ClassifyMotion(a);
  ClassifyMotion(b);
  if (!Travels(*a) && !Travels(*b)) return;
  const Velocity va = VelocityOf(*a), vb = VelocityOf(*b);
  // Closing speed along n plus a margin of 16. With a closing speed of 100, r is 116, and taking r
  // out leaves the balls parting at 16; a pair already parting faster than 16 is left alone.
  const i32 r = Add(R30(Dot(Sub(va.x, vb.x), Sub(va.y, vb.y), n.x, n.y)), 16);
  if (r < 0) return;
  // The whole correction goes to the travelling ball, because a speed given to the other would
  // contradict the state it was just classified into. When both travel, each takes half.
  if (!Travels(*a)) {
    const Velocity p = Scaled(n, r);
    SetVelocity(b, Velocity{Add(vb.x, p.x), Add(vb.y, p.y)});
  } else if (!Travels(*b)) {
    const Velocity p = Scaled(n, Neg(r));
    SetVelocity(a, Velocity{Add(va.x, p.x), Add(va.y, p.y)});
  } else {
    const Velocity pb = Scaled(n, Half(r));
    const Velocity pa = Scaled(n, Neg(Half(r)));
    SetVelocity(b, Velocity{Add(vb.x, pb.x), Add(vb.y, pb.y)});
    SetVelocity(a, Velocity{Add(va.x, pa.x), Add(va.y, pa.y)});
  }
}

// Slip of a ball's contact point: tangential speed |vt| on the contact plane
// plus the part of the vertical spin; sign s = +1 for the striking side.
Velocity ContactSlip(Vec2 n, Velocity v, i32 wh, bool striker) {
  const u32 vt = Abs(R30(Mul(v.y, n.x) - Mul(v.x, n.y)));
  const i32 ax = static_cast<i32>(Abs(n.y)), ay = static_cast<i32>(Abs(n.x));
  // The contact point lies at +n from the striker's centre and at -n from the other ball's, so the
  // same vertical spin moves it in opposite directions and its term changes sign.
  if (striker) {
    return Velocity{R30(Mul(ax, WithSign(vt, v.x)) + Mul(n.y, wh)), R30(Mul(ay, WithSign(vt, v.y)) - Mul(n.x, wh))};
  }
  return Velocity{R30(Mul(ax, WithSign(vt, v.x)) - Mul(n.y, wh)), R30(Mul(ay, WithSign(vt, v.y)) + Mul(n.x, wh))};
}

// The struck ball has no velocity but may be spinning on the spot. All slips, spins and the
// approach speed are measured from the state before the hit; friction terms are applied next, then
// the impulse along the line of centres. The result is the approach speed, which TwoBallCollision
// passes on as the strength of the sound.
i32 CollideWithResting(int ia, int ib) {
  BallState* s = BuiltSnapshot();
  BallState& A = s[ia];
  BallState& B = s[ib];
  Velocity vA = VelocityOf(A);
  Spin wA = SpinOf(A);
  Velocity vB{0, 0};
  const bool spinning = B.state == kSpinning;
  Spin wB{0, spinning ? M30(B.spinAxis.h, B.spinRate) : 0, 0};

  const Vec2 n = LineOfCentres(A.position, B.position);
  // The position is corrected after n was taken, so the impulse still uses the line the balls
  // really met on. The still ball stays where it is and the mover is set back along that line.
  if (DistanceSquared(A.position, B.position) < kTouching) {
    A.position = KeptOffCushions(
        Vec3{Add(B.position.x, M30(n.x, -kOverlapFix)), 0, Add(B.position.y, M30(n.y, -kOverlapFix))});
  }
  i32 approach = R30(Dot(vA.x, vA.y, n.x, n.y));
  // A negative value means the ball is moving away; as zero it gives no impulse, where a negative
  // one would pull the balls together. The pair is also noted as a graze when at most 1/16 of the
  // speed lies along the line, e.g. 10000 out of 160000.
  if (approach < 0) approach = 0;
  if (approach <= (A.speed >> 4)) AddIgnoredPair(ia, ib);

  // Part of the striker's horizontal spin about the axis at right angles to n, that is, its roll
  // along the line of centres. Roll about n itself is left out.
  const i32 wn = R30(Mul(n.x, wA.y) - Mul(n.y, wA.x));
  const Velocity u = ContactSlip(n, vA, wA.h, true);
  // What ContactSlip would give the non-striker at zero velocity: the vertical spin alone.
  const Velocity uB{M30(wB.h, Neg(n.y)), M30(wB.h, n.x)};

  const i32 k = static_cast<i32>(UM30(static_cast<u32>(Add(physicsConstants.collisionFactor, approach)), kTwoSevenths30));
  // The striker loses its slip term in full while the struck ball gains half of it. A spinning
  // struck ball then gives up its own term the same way round.
  const Velocity f{M30(u.x, k), M30(u.y, k)};
  vA = Velocity{Sub(vA.x, f.x), Sub(vA.y, f.y)};
  vB = Velocity{Add(vB.x, Half(f.x)), Add(vB.y, Half(f.y))};
  if (spinning) {
    const Velocity g{M30(uB.x, k), M30(uB.y, k)};
    vB = Velocity{Sub(vB.x, g.x), Sub(vB.y, g.y)};
    vA = Velocity{Add(vA.x, Half(g.x)), Add(vA.y, Half(g.y))};
  }

  const i32 m = static_cast<i32>(UM28(static_cast<u32>(Add(physicsConstants.collisionFactor, approach)), kFiveSevenths30));
  const i32 sx = M30(M30(wn, n.y), m);
  const i32 sy = M30(M30(wn, n.x), m);
  wA.x = Add(wA.x, sx);
  wB.x = Add(wB.x, Half(sx));
  wA.y = Sub(wA.y, sy);
  wB.y = Sub(wB.y, Half(sy));
  const i32 sh = M30(R30(Mul(n.x, u.y) - Mul(n.y, u.x)), m);
  wA.h = Add(wA.h, sh);
  wB.h = Add(wB.h, Half(sh));
  if (spinning) {
    const i32 bh = M30(R30(Mul(n.x, uB.y) - Mul(n.y, uB.x)), m);
    wB.h = Sub(wB.h, bh);
    wA.h = Sub(wA.h, Half(bh));
  }

  // The striker loses its whole approach speed along n and the other ball receives 15/16 of it: an
  // approach of 160000 passes on 150000, and the rest is lost. The sideways part of the striker's
  // velocity stays with it.
  const Velocity a = Scaled(n, approach);
  vA = Velocity{Sub(vA.x, a.x), Sub(vA.y, a.y)};
  vB = Velocity{Add(vB.x, Sub(a.x, a.x >> 4)), Add(vB.y, Sub(a.y, a.y >> 4))};

  SetVelocity(&A, vA);
  SetSpin(&A, wA);
  SetVelocity(&B, vB);
  SetSpin(&B, wB);
  SeparateAfterCollision(&A, &B, n);
  return approach;
}

i32 CollideMoving(int ia, int ib) {
  BallState* s = BuiltSnapshot();
  BallState& A = s[ia];
  BallState& B = s[ib];
  Velocity vA = VelocityOf(A), vB = VelocityOf(B);
  Spin wA = SpinOf(A), wB = SpinOf(B);

  const Vec2 n = LineOfCentres(A.position, B.position);
  if (DistanceSquared(A.position, B.position) < kTouching) {
    // The sum is formed in 64 bits, so two far coordinates cannot overflow before halving. Both
    // balls move here, so each is set half the gap from the midpoint rather than one being put
    // back.
    const i32 mx = Low((static_cast<i64>(A.position.x) + B.position.x) >> 1);
    const i32 my = Low((static_cast<i64>(A.position.y) + B.position.y) >> 1);
    const i32 ox = M30(n.x, kHalfGap), oy = M30(n.y, kHalfGap);
    A.position = KeptOffCushions(Vec3{Sub(mx, ox), 0, Sub(my, oy)});
    B.position = KeptOffCushions(Vec3{Add(mx, ox), 0, Add(my, oy)});
  }
  // Both speeds are measured along n from A to B, so B comes towards A when sB is negative. That
  // is why its graze test negates it.
  const i32 sA = R30(Dot(vA.x, vA.y, n.x, n.y));
  const i32 sB = R30(Dot(vB.x, vB.y, n.x, n.y));
  int glancing = 0;
  if (sA <= (A.speed >> 4)) ++glancing;
  if (Neg(sB) <= (B.speed >> 4)) ++glancing;
  const i32 impact = static_cast<i32>(Abs(Sub(sB, sA)));
  const u32 relative = Abs(Sub(vB.y, vA.y)) + Abs(Sub(vB.x, vA.x));
  // The pair is noted when both balls graze, or when the closing speed is no more than 1/16 of the
  // summed x and y differences of their velocities. One grazing ball alone is not enough.
  if (!(glancing < 2 && static_cast<u32>(impact) > relative / 16)) AddIgnoredPair(ia, ib);

  const i32 wnA = R30(Mul(n.x, wA.y) - Mul(n.y, wA.x));
  const Velocity uA = ContactSlip(n, vA, wA.h, true);
  // Taken with the opposite sign to wnA because B sees the line from its other end. The updates of
  // wB below therefore subtract where those of wA add, and the other way round; changing one sign
  // means changing both.
  const i32 wnB = R30(Mul(n.y, wB.x) - Mul(n.x, wB.y));
  const Velocity uB = ContactSlip(n, vB, wB.h, false);

  const i32 k = static_cast<i32>(UM30(static_cast<u32>(Add(physicsConstants.collisionFactor, impact)), kTwoSevenths30));
  const Velocity fa{M30(uA.x, k), M30(uA.y, k)};
  vA = Velocity{Sub(vA.x, fa.x), Sub(vA.y, fa.y)};
  vB = Velocity{Add(vB.x, Half(fa.x)), Add(vB.y, Half(fa.y))};
  const Velocity fb{M30(uB.x, k), M30(uB.y, k)};
  vB = Velocity{Sub(vB.x, fb.x), Sub(vB.y, fb.y)};
  vA = Velocity{Add(vA.x, Half(fb.x)), Add(vA.y, Half(fb.y))};

  const i32 m = static_cast<i32>(UM30(static_cast<u32>(Add(physicsConstants.collisionFactor, impact)), kFiveSevenths30));
  i32 t = M28(M30(wnA, n.y), m);
  wA.x = Add(wA.x, t);
  wB.x = Add(wB.x, Half(t));
  t = M28(M30(wnA, n.x), m);
  wA.y = Sub(wA.y, t);
  wB.y = Sub(wB.y, Half(t));
  t = M30(R30(Mul(uA.y, n.x) - Mul(uA.x, n.y)), m);
  wA.h = Add(wA.h, t);
  wB.h = Add(wB.h, Half(t));
  t = M28(M30(wnB, n.y), m);
  wB.x = Sub(wB.x, t);
  wA.x = Sub(wA.x, Half(t));
  t = M28(M30(wnB, n.x), m);
  wB.y = Add(wB.y, t);
  wA.y = Add(wA.y, Half(t));
  t = M30(R30(Mul(uB.y, n.x) - Mul(uB.x, n.y)), m);
  wB.h = Sub(wB.h, t);
  wA.h = Sub(wA.h, Half(t));

  // Each ball gives up its speed along n and receives 15/16 of the other's. Head-on at 160000 and
  // -160000, A leaves at -150000 and B at 150000. Both speeds were measured before friction, so
  // the order of the two exchanges does not matter.
  const Velocity a = Scaled(n, sA);
  vA = Velocity{Sub(vA.x, a.x), Sub(vA.y, a.y)};
  vB = Velocity{Add(vB.x, Sub(a.x, a.x >> 4)), Add(vB.y, Sub(a.y, a.y >> 4))};
  const Velocity b = Scaled(n, sB);
  vB = Velocity{Sub(vB.x, b.x), Sub(vB.y, b.y)};
  vA = Velocity{Add(vA.x, Sub(b.x, b.x >> 4)), Add(vA.y, Sub(b.y, b.y >> 4))};

  SetVelocity(&A, vA);
  SetSpin(&A, wA);
  SetVelocity(&B, vB);
  SetSpin(&B, wB);
  SeparateAfterCollision(&A, &B, n);
  return impact;
}

// Of the contacts the cluster search added, keep those whose balls really
// touch in the built snapshot (2.0 to about 2.06 radii apart).
void KeepTouchingContacts() {
  const BallState* s = BuiltSnapshot();
  // Entries before clusterBaseCount stay unconditionally. The later ones are packed down in place,
  // which works because kept never passes k, and the list length is changed only after the loop
  // that reads it. Squared distances from 4.0 to 4.25 pass.
  int kept = clusterBaseCount;
  for (int k = clusterBaseCount; k < EventListLength(); ++k) {
    const u64 d = static_cast<u64>(DistanceSquared(s[events[k].ball].position, s[events[k].contact].position));
    if ((d >> 32) == 4 && static_cast<u32>(d) < 0x40000001u) events[kept++] = events[k];
  }
  eventCount = 2 * kept;
}

}  // namespace

std::int32_t ClusterShareFactor(std::int64_t S, std::int64_t X) {
  if (X == 0) return kFixOne;
  const i64 xs = X >> 15;
  // This also catches S of 0 or 1, where S / 2 is 0, so the division below never sees a zero S.
  if ((xs < 0 ? -xs : xs) >= S / 2) return 0;
  // This is 1 + 2X/S in 16.16; the 2 makes up for X being shifted one bit further than S. With S =
  // 4 and X = 1 it is 98304 (1.5), and the share returned is 43690, about two thirds.
  const i64 denominator = (X * 131072) / S + 65536;
  // A strongly opposed pair of contacts can drive the share to or past
  // zero: no share then, never a division by zero.
  if (denominator <= 0) return 0;
  return Low((static_cast<i64>(1) << 32) / denominator);
}

void TwoBallCollision(int ball, int other) {
  BallState* s = BuiltSnapshot();
  if (s[ball].state == kPocketed || s[other].state == kPocketed) return;
  const i32 impact = Travels(s[other]) ? CollideMoving(ball, other) : CollideWithResting(ball, other);
  ReloadBall(ball);
  ReloadBall(other);
  PlayBallSound(impact);
}

// Every impulse is worked out from the velocities before the hit and gathered in acc; the balls
// change only in the last loop, so the order of the contacts has no effect. Spin is not exchanged
// and positions are not corrected here.
void ClusterCollision() {
  BallState* s = BuiltSnapshot();
  struct Edge {
    int from, to;
    Vec2 n;
    i32 approach;
  };
  // One event gives at most two edges, one for each direction, hence twice the event limit.
  Edge edges[2 * kMaxEvents];
  int edgeCount = 0;
  Velocity acc[kBallCount] = {};
  u32 total = 0;
  for (int k = 0; k < EventListLength(); ++k) {
    const int i = events[k].ball, j = events[k].contact;
    if (j < 0 || j >= kBallCount || s[i].state == kPocketed || s[j].state == kPocketed) continue;
    edges[edgeCount++] = Edge{i, j, LineOfCentres(s[i].position, s[j].position), 0};
    if (j > i && Travels(s[j])) edges[edgeCount++] = Edge{j, i, LineOfCentres(s[j].position, s[i].position), 0};
  }
  for (int e = 0; e < edgeCount; ++e) {
    const Velocity v = VelocityOf(s[edges[e].from]);
    edges[e].approach = R30(Dot(v.x, v.y, edges[e].n.x, edges[e].n.y));
  }
  // Share factor of each ball: 1 / (1 + sum of the contacts' mutual
  // projections / sum of their squared approaches), 16.16.
  i32 factor[kBallCount];
  for (int b = 0; b < kBallCount; ++b) {
    factor[b] = kFixOne;
    int contacts = 0;
    i64 S = 0;
    i64 crossSum = 0;
    for (int e = 0; e < edgeCount; ++e) {
      if (edges[e].from != b) continue;
      ++contacts;
      S += static_cast<i64>((static_cast<u64>(Mul(edges[e].approach, edges[e].approach)) >> 32) >> 15);
      // Each pair of contacts is counted once. A ball moving between two others at 30 degrees to
      // either side approaches both at 0.866 of its speed v: the squares sum to 1.5 v^2, the pair
      // term is 0.375 v^2, and the share is 1 / 1.25 = 0.8.
      for (int f = e + 1; f < edgeCount; ++f) {
        if (edges[f].from != b) continue;
        const i32 cosine = R30(Dot(edges[e].n.x, edges[e].n.y, edges[f].n.x, edges[f].n.y));
        crossSum += Mul(M30(cosine, edges[e].approach), edges[f].approach);
      }
    }
    if (contacts < 2) continue;
    factor[b] = ClusterShareFactor(S, crossSum >> 48);
  }
  for (int e = 0; e < edgeCount; ++e) {
    const Velocity v = VelocityOf(s[edges[e].from]);
    const i32 approach = R30(Dot(v.x, v.y, edges[e].n.x, edges[e].n.y));
    i32 impulse = M16(approach, factor[edges[e].from]);
    // The floor of 1/16 radius per second also covers contacts with no share or a receding ball,
    // so each edge pushes its pair apart a little.
    if (impulse < 4096) impulse = 4096;
    const Velocity p = Scaled(edges[e].n, impulse);
    acc[edges[e].to] = Velocity{Add(acc[edges[e].to].x, p.x), Add(acc[edges[e].to].y, p.y)};
    acc[edges[e].from] = Velocity{Sub(acc[edges[e].from].x, p.x), Sub(acc[edges[e].from].y, p.y)};
    total += static_cast<u32>(impulse);
  }
  for (int b = 0; b < kBallCount; ++b) {
    if (acc[b].x == 0 && acc[b].y == 0) continue;
    BallState& ball = s[b];
    const Velocity v = VelocityOf(ball);
    SetVelocity(&ball, Velocity{Add(v.x, acc[b].x), Add(v.y, acc[b].y)});
    // An eighth of the new speed is lost. The ball keeps its old spin, which no longer matches its
    // motion, so it is set sliding.
    ball.speed = Sub(ball.speed, ball.speed >> 3);
    ball.state = kSliding;
    if (ball.spinRate == 0) ball.spinAxis = Vec3{0, 0, 0};
    ReloadBall(b);
  }
  PlayBallSound(static_cast<i32>(total));
}

// A negative clusterBaseCount means no added contacts to sift. Sifting comes first because it can
// cut a cluster to a single pair, which then gets the full two-ball treatment with spin and
// friction.
void ResolveBallContacts() {
  if (clusterBaseCount >= 0) KeepTouchingContacts();
  if (EventListLength() == 1) {
    TwoBallCollision(events[0].ball, events[0].contact);
  } else if (EventListLength() > 1) {
    ClusterCollision();
  }
}
