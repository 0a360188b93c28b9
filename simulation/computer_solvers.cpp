/*
 * Works out how hard, and where on the cue ball, to strike for a candidate, and writes speed and
 * tip offsets into the shared computerShot. Aim and spot must already be set there, because cut
 * angle and travel are read from them. Pots and combinations work backwards: the object ball's
 * travel gives its speed, the cut gives the cue ball's contact speed, and the distance to contact
 * gives the start speed. SolveSpinAndSpeed then turns start and arrival speeds into tip offsets
 * and a stroke speed. A cut or rail path that cannot work ends as a zero shot.
 */
#include "simulation/computer_solvers.h"

#include "simulation/computer_geometry.h"
#include "simulation/computer_plan.h"
#include "simulation/physics_math.h"
#include "simulation/table_geometry.h"

using namespace phys;

ComputerShot computerShot = {};

namespace {

constexpr i32 kOne = 0x10000;
constexpr i32 kTip04 = 26215;       // 0.4
constexpr u32 kFourTenths32 = 0x66666667u;  // 0.4 in 0.32
constexpr i32 kSixteenHundredths = 10486;   // 0.16

u64 SquareU(u32 v) { return UMul(v, v); }
// A 64-bit value shifted right by 16, rounded on bit 19 like Shr64Round16.
u32 R8Round16(u64 v) { return static_cast<u32>(v >> 16) + static_cast<u32>((v >> 19) & 1); }
// Square of a 16.16 value, 16.16, rounded the same way.
u32 R16Square(i32 t) { return R8Round16(static_cast<u64>(Mul(t, t))); }

// Cut angle of the candidate: cos c and sin c (2.30).
void Cut(const ShotCandidate& c, i32* cosc, i32* sinc) {
  i32 co = Dot2(c.targetDirection, Vec2{computerShot.aimX, computerShot.aimY});
  // Rounding can push the dot product just past 1.0; unclamped, 2^60 - co * co would go negative
  // and wrap in the unsigned root. The sine comes out non-negative, so the side of the cut is left
  // to SideSign.
  if (co > kUnitOne) co = kUnitOne;
  if (co < -kUnitOne) co = -kUnitOne;
  *cosc = co;
  *sinc = static_cast<i32>(Root((u64{1} << 60) - static_cast<u64>(Mul(co, co))));
}

u32 Distance(Vec2 a, Vec2 b) { return Root(Square(Sub(a.x, b.x), Sub(a.y, b.y))); }

// Cue-ball speed at contact for an object-ball distance D and cut cos c; 0
// when the cut cannot send the ball forward.
u32 ContactSpeed(u32 distance, i32 cosc) {
  if (cosc <= 0) return 0;
  // Only the speed along the target line counts for the object ball, so a cut with cosine 0.5
  // needs twice RollSpeed. The cap keeps the value positive when it is later cast to i32.
  const u64 v = (static_cast<u64>(RollSpeed(distance)) << 30) / static_cast<u32>(cosc);
  return v > 0x7FFFFFFFu ? 0x7FFFFFFFu : static_cast<u32>(v);
}

// 1 + 2.5 x (sum of the squares) in 16.16.
u32 TipFactor(u32 squares) { return static_cast<u32>(kOne + ((static_cast<u64>(squares) * 5) >> 1)); }
u32 TipSquare(i32 t) { return static_cast<u32>(R16Square(t)); }

// The side sign: when the target is not clockwise of the aim, side spin is reversed.
void SideSign(const ShotCandidate& c) {
  // tipSide arrives non-negative, so the sign of this cross product alone decides which side is
  // struck.
  const i64 cross = Mul(c.targetDirection.x, computerShot.aimY) - Mul(c.targetDirection.y, computerShot.aimX);
  if (cross >= 0) computerShot.tipSide = Neg(computerShot.tipSide);
}

// Zero speed is how a solver reports failure: EvaluateCandidate rejects a candidate whose speed is
// not positive.
void ZeroShot() {
  computerShot.speed = 0;
  computerShot.tipSide = 0;
  computerShot.tipHeight = 0;
}

void PotFromDistance(const ShotCandidate& c, u32 distance) {
  i32 cosc, sinc;
  Cut(c, &cosc, &sinc);
  const u32 v = ContactSpeed(distance, cosc);
  if (v == 0) {
    ZeroShot();
    return;
  }
  const i32 d = GhostDistance(c.objectBall);
  // The start speed that still leaves v at contact: b squared is v squared plus 2 * d *
  // slideFactor2of7, all in 32.32.
  const u32 b = Root(SquareU(v) + 2 * static_cast<u64>(UMul(static_cast<u32>(d), static_cast<u32>(physicsConstants.slideFactor2of7))));
  const u32 a = static_cast<u32>(M30(static_cast<i32>(v), sinc));
  SolveSpinAndSpeed(a, b, v);
  // The height is 1 - v / b, so this branch is taken when the start speed is more than twice the
  // contact speed. The replacement stroke depends on d and the side offset, no longer on v.
  if (computerShot.tipHeight > 32768) {
    // Held at 0.4 below the centre; the speed from the sliding distance.
    computerShot.tipHeight = kTip04;
    computerShot.tipSide = M30(15728, sinc);
    // Scales d by 0xE492 / 0x10000, about 0.893.
    const u32 dd = static_cast<u32>((static_cast<u64>(static_cast<u32>(d)) * 0xE4920000u) >> 32);
    const u32 base = Root(UMul(dd, static_cast<u32>(physicsConstants.slideFactor)));
    const u32 f = TipFactor(kSixteenHundredths + TipSquare(computerShot.tipSide));
    computerShot.speed = static_cast<i32>(UM16(f, base));
  }
  SideSign(c);
}

void PotRollingFromDistance(const ShotCandidate& c, u32 distance) {
  i32 cosc, sinc;
  Cut(c, &cosc, &sinc);
  const u32 v = ContactSpeed(distance, cosc);
  if (v == 0) {
    ZeroShot();
    return;
  }
  const i32 d = GhostDistance(c.objectBall);
  computerShot.tipHeight = -kTip04;
  computerShot.tipSide = M30(kTip04, sinc);
  // The ball rolls all the way here, so rollingDecel replaces the sliding factor used by
  // PotFromDistance.
  const u32 start = Root(SquareU(v) + 2 * static_cast<u64>(UMul(static_cast<u32>(d), static_cast<u32>(physicsConstants.rollingDecel))));
  // A straight shot has no side offset, so the factor is 1 + 2.5 * 0.16 = 1.4 times the start
  // speed.
  const u32 f = TipFactor(TipSquare(computerShot.tipSide) + kSixteenHundredths);
  const u64 speed = (static_cast<u64>(start) * f) >> 16;
  computerShot.speed = speed > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<i32>(speed);
  SideSign(c);
}

u32 ComboDistance(const ShotCandidate& c) {
  const int s = c.secondBall < kBallCount ? c.secondBall : 0;
  const u64 sum = static_cast<u64>(Distance(planBalls[s], pocketTargets[c.pocket < 6 ? c.pocket : 0])) +
                  Distance(planBalls[c.objectBall], planBalls[s]);
  // The path is counted twice: legs of 20 and 10 radii give a distance of 60.
  const u64 d = 2 * sum;
  return d > 0x7FFFFFFFu ? 0x7FFFFFFFu : static_cast<u32>(d);
}

}  // namespace

std::uint32_t RollSpeed(std::uint32_t distance) {
  const u32 R = static_cast<u32>(physicsConstants.rollingDecel);
  const u32 S = static_cast<u32>(physicsConstants.slideFactor);
  // 98 * R is formed in 32 bits, so the raw rollingDecel must stay below 2^32 / 98. The two
  // factors must not both be zero, or the division below fails.
  const u64 num = UMul(98 * R, S);
  const u64 den = static_cast<u64>(84) * R + static_cast<u64>(25) * S;
  const u32 q = static_cast<u32>(num / den);
  const u32 root = Root(UMul(q, distance));
  // The result is 1.25 times the root, so four times the distance needs twice the speed.
  return root + (root >> 2);
}

std::int32_t GhostDistance(int ball) {
  const Vec2 P{Sub(planBalls[ball].x, computerShot.spotX), Sub(planBalls[ball].y, computerShot.spotY)};
  const i32 p = Low((Mul(computerShot.aimX, P.x) + Mul(computerShot.aimY, P.y)) >> 30);
  // Contact comes with the centres two radii apart, so this is 4 minus the squared miss distance
  // of the aim line. A ball 10 radii dead ahead gives p = 10, root = 2 and a travel of 8.
  const i64 radicand = Mul(p, p) + (i64{4} << 32) - static_cast<i64>(Square(P.x, P.y));
  // The aim line misses the contact circle (by rounding): travel to the nearest point.
  const i64 root = radicand > 0 ? static_cast<i64>(Root(static_cast<u64>(radicand))) : 0;
  const i64 d = static_cast<i64>(p) - root;
  return d < 0 ? 0 : static_cast<i32>(d);
}

void SolveSpinAndSpeed(std::uint32_t a, std::uint32_t b, std::uint32_t v) {
  if (b == 0) {
    ZeroShot();
    return;
  }
  // With b = 125, v = 100 and a = 0 the height is 0.2, the factor 1 + 2.5 * 0.04 = 1.1 and the
  // stroke speed 137.5.
  const i64 height = (static_cast<i64>(b) - static_cast<i64>(v)) * 65536 / static_cast<i64>(b);
  const u64 side = ((static_cast<u64>(a) * kFourTenths32) >> 32 << 16) / b;
  computerShot.tipHeight = static_cast<i32>(height);
  computerShot.tipSide = side > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<i32>(side);
  const u64 squares = static_cast<u64>(TipSquare(computerShot.tipSide)) + TipSquare(computerShot.tipHeight);
  const u64 f = kOne + ((squares * 5) >> 1);
  const u64 speed = (static_cast<u64>(b) * f) >> 16;
  computerShot.speed = speed > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<i32>(speed);
}

// Sets the speed alone; the tip offsets stay as the caller left them, and EvaluateCandidate zeroes
// them first.
void SolveHardHit(const ShotCandidate&) { computerShot.speed = kHardHitSpeed; }
void SolveSoftTouch(const ShotCandidate&) { computerShot.speed = kSoftTouchSpeed; }

void SolveArriveHit(const ShotCandidate& c) {
  const u32 v = kHardHitSpeed;
  const i32 d = GhostDistance(c.objectBall);
  const u32 b = Root(SquareU(v) + 2 * static_cast<u64>(UMul(static_cast<u32>(d), static_cast<u32>(physicsConstants.slideFactor2of7))));
  SolveSpinAndSpeed(0, b, v);
}

void SolvePot(const ShotCandidate& c) {
  // RollSpeed brings a ball to rest at the given distance, so the six extra radii let it reach the
  // pocket target still moving.
  const u32 D = Distance(planBalls[c.objectBall], pocketTargets[c.pocket < 6 ? c.pocket : 0]) + 6 * kOne;
  PotFromDistance(c, D);
}

void SolvePotDraw(const ShotCandidate& c) {
  const u32 D = Distance(planBalls[c.objectBall], pocketTargets[c.pocket < 6 ? c.pocket : 0]) + 6 * kOne;
  PotRollingFromDistance(c, D);
}

void SolveCombo(const ShotCandidate& c) { PotFromDistance(c, ComboDistance(c)); }
void SolveComboDraw(const ShotCandidate& c) { PotRollingFromDistance(c, ComboDistance(c)); }

void SolveRailShot(const ShotCandidate& c) {
  const u32 V = kRailShotSpeed;
  const i32 ax = computerShot.aimX, ay = computerShot.aimY;
  const i64 cx = computerShot.spotX, cy = computerShot.spotY;
  const i64 w = tableHalfWidth, l = tableHalfLength;
  i32 toward, u, n;
  i64 dist;
  // For the chosen rail, toward is the aim component into it, u the component along it, and dist
  // the cue ball's travel until its edge, one radius ahead of its centre, meets the cushion.
  switch (c.rail) {
    case 0: toward = Neg(ax); u = ay; n = ax; dist = w + cx - kOne; break;
    case 1: toward = ax; u = Neg(ay); n = ax; dist = w - cx - kOne; break;
    case 2: toward = Neg(ay); u = Neg(ax); n = ay; dist = l + cy - kOne; break;
    default: toward = ay; u = ax; n = ay; dist = l - cy - kOne; break;
  }
  const u32 udist = static_cast<u32>(static_cast<i32>(dist));
  // An aim away from the rail (toward <= 0) never reaches it.
  if (toward <= 0 || dist <= 0 || !((udist >> 2) < static_cast<u32>(toward))) {
    ZeroShot();
    return;
  }
  const u32 t = static_cast<u32>((static_cast<u64>(udist) << 30) / static_cast<u32>(toward));
  const u32 Vn = UM30(V, Abs(n));
  const u32 Vu = UM30(V, Abs(u));
  const u32 bias = static_cast<u32>(physicsConstants.cushionBounceBias);
  const u32 q = UM28(bias + Vn, static_cast<u32>(physicsConstants.cushionFactor)) - Vn;
  const u32 m = Abs(u) - UM30(Abs(u), Abs(u));
  const u32 h = static_cast<u32>(UMul(Vu, static_cast<u32>(physicsConstants.cushionThrowScale)) >> 32);
  const u32 e = UM30(R8Round16(UMul(h + 65536, Vu)), m);
  const u64 P = UMul(q, Vu);
  // Rejects a quotient that would not fit 32 bits, and also Vn = 0, since any high word is then at
  // least Vn and the division below is skipped.
  if (static_cast<u32>(P >> 32) >= Vn) {
    ZeroShot();
    return;
  }
  const u32 r = static_cast<u32>(P / Vn);
  const i64 x = static_cast<i64>(Vu) - e - r;
  // 0x38000000 is 3.5 in 4.28, so term is 3.5 * x, rounded to nearest.
  const i64 term = (x * 0x38000000 + (i64{1} << 27)) >> 28;
  i64 a = static_cast<i64>(Vu) - term;
  if (a < 0) a = 0;
  const u32 b = Root(UMul(2 * t, static_cast<u32>(physicsConstants.slideFactor2of7)) + SquareU(V));
  SolveSpinAndSpeed(static_cast<u32>(a), b, V);
  // The steps above use magnitudes, so the direction along the rail is put back here.
  if (u < 0) computerShot.tipSide = Neg(computerShot.tipSide);
}

void SolveCandidate(const ShotCandidate& c) {
  switch (c.kind) {
    case ShotHardHit: SolveHardHit(c); break;
    case ShotArriveHit: SolveArriveHit(c); break;
    case ShotSoftTouch: SolveSoftTouch(c); break;
    case ShotPot: SolvePot(c); break;
    case ShotPotWithDraw: SolvePotDraw(c); break;
    case ShotCombination: SolveCombo(c); break;
    case ShotCombinationWithDraw: SolveComboDraw(c); break;
    case ShotKick: SolveRailShot(c); break;
    default: SolveHardHit(c); break;
  }
}
