// Strike, closed-form integration and display interpolation of ball paths.
#include "simulation/ball_motion.h"

#include <cstring>

#include "simulation/event_prediction.h"
#include "simulation/event_resolution.h"
#include "simulation/game_clock.h"
#include "simulation/match_state.h"
#include "simulation/physics_math.h"
#include "simulation/table_geometry.h"

using namespace phys;

// The balls as shown on the table: a shot starts from them in CopyTableToSnapshot, and
// InterpolateSnapshot writes them back while it is played.
TableBall tableBalls[kBallCount];
TableBall savedBalls[kBallCount];

// State of each ball at the start of its current segment. Positions are computed from here in
// closed form, not from the previous snapshot, so rounding does not build up from one event to the
// next.
BallMotion ballMotion[kBallCount];
EventCacheEntry eventCache[kBallCount];
std::uint32_t contactTimes[kBallCount][kBallCount];
std::uint32_t contactRowLow[kBallCount];
std::uint32_t contactsUnknown[kBallCount];
CueFrame cueFrame;
std::int32_t strikeSpeed = 0;
std::uint8_t motionRunning = 0;
std::uint8_t replayBlocked = 1;
std::uint8_t computerThinking = 0;
// When set, IntegrateBall only marks a moving ball's orientation as pending, and
// CompleteOrientation or CompleteOrientations works it out if it is needed.
std::uint8_t silentOrientations = 0;
// Balls whose orientation in the newest integrated snapshot is still to be
// worked out (silent runs only).
static std::uint32_t orientationsPending = 0;
std::int16_t aimLineBall = 0;

namespace {

// A cue tip further than this from the ball's axis (only from corrupt saved
// strokes) would overflow the strike's 4.28 denominator; 1.5 radii is far
// beyond any stroke the aiming or the computer can set.
constexpr u32 kMaxTipDistance = 0x18000;

// Orientation updates are skipped below this rotation (16.16 radians).
constexpr i32 kMinTurn = 256;
constexpr u32 kTwoPi16 = 411774;

bool Travelling(std::uint8_t s) { return (s & kTravelling) != 0; }

}  // namespace

// ---------------------------------------------------------------------------
// Shot set-up

void CopyTableToSnapshot(std::int32_t speed) {
  // Slot 0 of the ring becomes the start of a new run at time 0. This overwrites what the slot
  // held, and it clears the directions, so the cue must be set after this call and not before.
  ClearContactIgnoreList();
  replayBlocked = 1;
  strikeSpeed = speed;
  simTime = 0;
  snapshotTimes[0] = 0;
  for (int i = 0; i < kBallCount; ++i) {
    BallState& b = snapshotRing[i];
    const TableBall& t = tableBalls[i];
    if (t.state == kPocketed) {
      // Only the state is written for a pocketed ball; its position and orientation in the slot
      // keep their earlier values.
      b.state = kPocketed;
    } else {
      b.state = kAtRest;
      b.position = t.position;
      b.orientation = t.orientation;
    }
    b.direction = Vec3{0, 0, 0};
    b.spinAxis = Vec3{0, 0, 0};
    b.speed = 0;
    b.spinRate = 0;
  }
}

void SetCueFromMatch() {
  cueFrame.tipSide = match.tipSide;
  cueFrame.tipHeight = match.tipHeight;
  // The aim vector of the match points against the shot, so it is negated here. A computer shot
  // stores its aim along the shot and has its side offset negated instead; the two conventions
  // must not be mixed.
  snapshotRing[kCueBall].direction = Vec3{Neg(match.aimDirection.x), 0, Neg(match.aimDirection.y)};
  SinCosPair sc;
  SinCosFromTable(match.cueElevation, &sc);
  cueFrame.sinElevation = sc.sin;
  cueFrame.cosElevation = sc.cos;
}

void SetCueFromComputerShot(const ComputerShot& shot) {
  cueFrame.tipSide = Neg(shot.tipSide);
  cueFrame.tipHeight = shot.tipHeight;
  snapshotRing[kCueBall].direction = Vec3{shot.aimX, 0, shot.aimY};
  SinCosPair sc;
  SinCos(shot.elevation, &sc);
  cueFrame.sinElevation = sc.sin;
  cueFrame.cosElevation = sc.cos;
}

void StrikeVelocity() {
  BallState& cue = snapshotRing[kCueBall];
  // A pocketed cue ball cannot be struck: it stays off the table.
  if (cue.state == kPocketed) return;
  // Tip offsets are in radii (16.16), with height negative above the centre. For an offset r the
  // ball gets speed 2V / (2 + 5r^2), times the cosine of the elevation, and spin 5rV / (2 + 5r^2).
  // At r = 0.4 both are 5/7 of V, which is natural roll; at r = 0 the spin is zero and the full V
  // remains.
  const i32 a = cueFrame.tipSide;
  const i32 b = cueFrame.tipHeight;
  const i32 s = cueFrame.sinElevation;
  const i32 c = cueFrame.cosElevation;
  const i32 dx = cue.direction.x;
  const i32 dy = cue.direction.y;
  const u32 V = static_cast<u32>(strikeSpeed < 0 ? 0 : strikeSpeed);

  u32 r = Root(Square(a, b));
  if (r > kMaxTipDistance) r = kMaxTipDistance;
  const u32 r2low = static_cast<u32>(UMul(r, r));
  const u32 D = static_cast<u32>(((static_cast<u64>(r2low) * 5) >> 4) + (2u << 28));
  cue.speed = M30(static_cast<i32>(static_cast<u32>((static_cast<u64>(V) << 29) / D)), c);
  const u32 spinFactor = static_cast<u32>(UMul(0x5000, r));
  cue.spinRate = static_cast<i32>(static_cast<u32>(UMul(spinFactor, V) / D));
  cue.state = kSliding;
  // No spin means no axis to normalise, so the axis that rolling along this direction would have
  // is stored. The ball still starts out sliding.
  if (cue.spinRate == 0) {
    cue.spinAxis = Vec3{Neg(dy), 0, dx};
    return;
  }
  Vec3 axis;
  axis.h = M30(a, c);
  // Raising the cue tilts the side spin: part of it turns about the direction of travel instead of
  // the vertical. With a level cue t is zero and side gives purely vertical spin.
  const i32 t = Neg(M30(a, s));
  axis.x = R30(Mul(t, dx) + Mul(b, dy));
  axis.y = R30(Mul(t, dy) - Mul(b, dx));
  Normalize3Prescaled(&axis);
  cue.spinAxis = axis;
  // Both components of the contact point's velocity cancel exactly, so there is no slip and the
  // sliding phase is skipped. Any rounding difference leaves the ball sliding.
  if (M30(axis.x, cue.spinRate) == Neg(M30(dy, cue.speed)) && M30(axis.y, cue.spinRate) == M30(dx, cue.speed)) {
    cue.state = kRolling;
  }
}

// Start time and slip are not filled in, since BallState has neither. The caller has to set them,
// and a sliding ball needs ComputeSlipDirection before it is integrated.
void LoadMotionRecord(const BallState& from, BallMotion* to) {
  to->orientation = from.orientation;
  to->position = from.position;
  to->direction = from.direction;
  to->spinAxis = from.spinAxis;
  to->speed = from.speed;
  to->spinRate = from.spinRate;
  to->state = from.state;
}

void ComputeSlipDirection(BallMotion* m) {
  const i32 v = m->speed;
  const i32 w = m->spinRate;
  // Velocity of the ball's lowest point over the cloth: travel plus the part due to spin. The
  // stored direction is its opposite, the way friction pushes.
  Vec3 u{Sub(M30(m->direction.x, v), M30(m->spinAxis.y, w)), 0, Add(M30(m->direction.y, v), M30(m->spinAxis.x, w))};
  m->slipSpeed = static_cast<i32>(Length2(u));
  Normalize2Prescaled(&u);
  m->slipDirection = Vec3{Neg(u.x), 0, Neg(u.y)};
}

void InitMotionRecords() {
  for (int i = 0; i < kBallCount; ++i) {
    // Nothing predicted for an earlier shot may survive: contact times are unknown again, every
    // ball's bit is set in contactsUnknown and the cached events are invalid.
    for (int j = 0; j < kBallCount; ++j) contactTimes[i][j] = kContactUnknown;
    contactRowLow[i] = kContactNone;
    contactsUnknown[i] = (1u << kBallCount) - 1;
    eventCache[i].time = kTimeForever;
    eventCache[i].contact = static_cast<std::uint16_t>(i);
    eventCache[i].valid = 0;
    LoadMotionRecord(snapshotRing[i], &ballMotion[i]);
    ballMotion[i].startTime = 0;
    ballMotion[i].slipSpeed = 0;
    ballMotion[i].slipDirection = Vec3{0, 0, 0};
    if (ballMotion[i].state == kSliding) ComputeSlipDirection(&ballMotion[i]);
  }
  orientationsPending = 0;
  // Slot 0 holds the starting snapshot, so one snapshot is already pending and writing goes on at
  // the record after its last ball.
  currentSlot = 0;
  nextSlot = 1;
  snapshotIndex = 0;
  writeIndex = kBallCount;
  pendingSnapshots = 1;
}

// The order is fixed: the copy clears the cue ball's direction, the cue data sets it, the strike
// turns it into speed and spin, and only then are the motion records loaded from the snapshot.
void SetUpShot(std::int32_t speed) {
  CopyTableToSnapshot(speed);
  SetCueFromMatch();
  StrikeVelocity();
  InitMotionRecords();
}

void StrikeCueBall() {
  motionRunning = 1;
  SetUpShot(StrikeSpeedFactor() * match.shotSpeed);
  PlayStrikeSound(match.shotSpeed);
}

// Same steps as SetUpShot, but with the speed used as given, no sound, and motionRunning left as
// it was.
void SetUpShotFrom(const ComputerShot& shot) {
  CopyTableToSnapshot(shot.speed);
  SetCueFromComputerShot(shot);
  StrikeVelocity();
  InitMotionRecords();
}

// ---------------------------------------------------------------------------
// Orientation

Quat QuatMultiply(const Quat& q, const Quat& p) {
  // The product applies p first and then q, with the vector part in the order x, h, y.
  // TurnOrientation puts the new rotation on the left, so it acts about table axes and not the
  // ball's own.
  Quat r;
  r.w = R30(Mul(q.w, p.w) - (Mul(q.x, p.x) + Mul(q.h, p.h) + Mul(q.y, p.y)));
  r.x = R30(Mul(q.w, p.x) + Mul(q.x, p.w) + Mul(q.h, p.y) - Mul(q.y, p.h));
  r.h = R30(Mul(q.w, p.h) + Mul(q.h, p.w) + Mul(q.y, p.x) - Mul(q.x, p.y));
  r.y = R30(Mul(q.w, p.y) + Mul(q.y, p.w) + Mul(q.x, p.h) - Mul(q.h, p.x));
  return r;
}

Quat TurnOrientation(const Quat& q, const Vec3& axis, std::uint32_t angle, bool signedDivision) {
  i32 half;
  // A full turn of 411774 gives a half angle of 131072 table units. Both branches agree for angles
  // below 2^31; above that the signed one reads the angle as negative.
  if (signedDivision) {
    half = Low((static_cast<i64>(static_cast<i32>(angle)) * 131072) / static_cast<i64>(kTwoPi16));
  } else {
    half = static_cast<i32>(static_cast<u32>((static_cast<u64>(angle) << 17) / kTwoPi16));
  }
  SinCosPair sc;
  SinCosFromTable(half, &sc);
  const Quat rot{sc.cos, M30(axis.x, sc.sin), M30(axis.h, sc.sin), M30(axis.y, sc.sin)};
  return QuatMultiply(rot, q);
}

namespace {

Vec3 VerticalAxis(i32 axisHeight) { return Vec3{0, axisHeight < 0 ? -kUnitOne : kUnitOne, 0}; }

// Slide: centre position after T along p0 + v t + (a/2) t^2.
void SlidePosition(const Vec3& p0, i32 dx, i32 dy, i32 v0, i32 sx, i32 sy, i32 T, Vec3* out) {
  const i32 h2 = physicsConstants.slideFactor2of7Half;
  out->x = Add(p0.x, M24(Add(M24(M30(sx, h2), T), M30(dx, v0)), T));
  out->h = 0;
  out->y = Add(p0.y, M24(Add(M24(M30(sy, h2), T), M30(dy, v0)), T));
}

// Slide: mean angular velocity over T and the rotation it gives.
bool SlideTurn(i32 w0, const Vec3& a, i32 sx, i32 sy, u32 T, Vec3* axis, u32* angle) {
  // Half the spin gained over T, so that m is the mean spin of the segment. Friction changes only
  // the horizontal parts; the vertical one passes through.
  const i32 k = static_cast<i32>(UM24(static_cast<u32>(physicsConstants.slideFactor5of7), T) / 2);
  Vec3 m{R30(Mul(w0, a.x) + Mul(k, sy)), M30(w0, a.h), R30(Mul(w0, a.y) - Mul(k, sx))};
  const u32 len = Length3(m);
  // The mean spin can cancel to nothing, and then there is no axis to turn about.
  if (len == 0) return false;
  Normalize3Prescaled(&m);
  *axis = m;
  *angle = UM24(len, T);
  return true;
}

// A moving ball's orientation T after the start of its segment: turned by
// the mean spin over T when the turn is large enough to count.
Quat SegmentOrientation(const BallMotion& m, u32 T) {
  // T in 8.24 seconds times a 16.16 rate gives 16.16 radians. The test uses the spin at the start
  // of the segment.
  const i32 w0 = m.spinRate;
  const bool turns = Abs(M24(w0, static_cast<i32>(T))) >= static_cast<u32>(kMinTurn);
  switch (m.state) {
    case kSpinning: {
      if (!turns) return m.orientation;
      const u32 lost = UM24(static_cast<u32>(physicsConstants.spinDecel), T);
      // The spin falls evenly, so the mean over T is the starting rate less half of what was lost.
      const u32 angle = UM24(static_cast<u32>(Sub(w0, static_cast<i32>(lost / 2))), T);
      return TurnOrientation(m.orientation, VerticalAxis(m.spinAxis.h), angle, false);
    }
    case kRolling: {
      const i32 v0 = m.speed;
      if (v0 == 0 || !turns) return m.orientation;
      const i32 h = static_cast<i32>(UM24(static_cast<u32>(physicsConstants.halfRollingDecel), T));
      const i64 left = static_cast<i64>(v0) - 2 * static_cast<i64>(h);
      const i32 speed = left < 0 ? 0 : static_cast<i32>(left);
      const i32 spinRate = w0 / 8 <= v0 ? Low(Mul(speed, w0) / v0)
                                        : Sub(w0, static_cast<i32>(UM24(static_cast<u32>(physicsConstants.spinDecel), T)));
      const u32 mean = static_cast<u32>((static_cast<i64>(w0) + spinRate) >> 1);
      return TurnOrientation(m.orientation, m.spinAxis, UM24(mean, T), false);
    }
    case kSliding: {
      Vec3 axis;
      u32 angle;
      if (turns && SlideTurn(w0, m.spinAxis, m.slipDirection.x, m.slipDirection.y, T, &axis, &angle)) {
        return TurnOrientation(m.orientation, axis, angle, true);
      }
      return m.orientation;
    }
    default:
      return m.orientation;
  }
}

void IntegrateBall(const BallMotion& m, BallState* out, int n) {
  out->state = m.state;
  const u32 T = simTime - m.startTime;
  // With computerThinking set, the orientation in the snapshot is not written at all, nor marked
  // as pending.
  if ((m.state & (kSpinning | kTravelling)) && !computerThinking) {
    if (silentOrientations) {
      orientationsPending |= 1u << n;
    } else {
      out->orientation = SegmentOrientation(m, T);
    }
  }
  switch (m.state) {
    case kAtRest:
      out->position = m.position;
      out->orientation = m.orientation;
      out->direction = m.direction;
      out->spinAxis = m.spinAxis;
      out->speed = 0;
      out->spinRate = 0;
      break;
    case kPocketed:
      out->position = m.position;
      out->orientation = m.orientation;
      out->direction = m.direction;
      out->spinAxis = m.spinAxis;
      out->speed = m.speed;
      out->spinRate = m.spinRate;
      break;
    case kSpinning: {
      out->position = m.position;
      out->direction = Vec3{0, 0, 0};
      out->speed = 0;
      out->spinAxis = Vec3{0, m.spinAxis.h, 0};
      const u32 lost = UM24(static_cast<u32>(physicsConstants.spinDecel), T);
      const i32 w0 = m.spinRate;
      out->spinRate = (static_cast<i64>(w0) - static_cast<i64>(lost) < 0) ? 0 : Sub(w0, static_cast<i32>(lost));
      break;
    }
    case kRolling: {
      out->direction = m.direction;
      out->spinAxis = m.spinAxis;
      const i32 v0 = m.speed;
      const i32 w0 = m.spinRate;
      if (v0 == 0) {
        out->speed = 0;
        out->spinRate = 0;
        out->position = m.position;
        break;
      }
      // Half the speed lost over T. The end speed is v0 - 2h and the distance (v0 - h) T: from 10
      // with a deceleration of 2, after 3 seconds h is 3, the speed 4 and the distance 21.
      const i32 h = static_cast<i32>(UM24(static_cast<u32>(physicsConstants.halfRollingDecel), T));
      const i64 left = static_cast<i64>(v0) - 2 * static_cast<i64>(h);
      out->speed = left < 0 ? 0 : static_cast<i32>(left);
      // Up to about eight times the speed, spin shrinks in proportion to it, so a true roll stays
      // a true roll. Beyond that it decays at its own rate.
      if (w0 / 8 <= v0) {
        out->spinRate = Low(Mul(out->speed, w0) / v0);
      } else {
        out->spinRate = Sub(w0, static_cast<i32>(UM24(static_cast<u32>(physicsConstants.spinDecel), T)));
      }
      const i32 L = static_cast<i32>(UM24(static_cast<u32>(Sub(v0, h)), T));
      out->position = Vec3{Add(m.position.x, M30(m.direction.x, L)), 0, Add(m.position.y, M30(m.direction.y, L))};
      break;
    }
    case kSliding: {
      const i32 v0 = m.speed;
      const i32 w0 = m.spinRate;
      const i32 sx = m.slipDirection.x;
      const i32 sy = m.slipDirection.y;
      SlidePosition(m.position, m.direction.x, m.direction.y, v0, sx, sy, static_cast<i32>(T), &out->position);
      // Friction changes the velocity by k2 and the spin by k5 along the same fixed direction, so
      // the slip shrinks by k2 + k5 and the path is a parabola.
      const i32 k2 = static_cast<i32>(UM24(static_cast<u32>(physicsConstants.slideFactor2of7), T));
      Vec3 vel{R30(Mul(v0, m.direction.x) + Mul(k2, sx)), 0, R30(Mul(v0, m.direction.y) + Mul(k2, sy))};
      out->speed = static_cast<i32>(Length2(vel));
      Normalize2Prescaled(&vel);
      out->direction = vel;
      const i32 k5 = static_cast<i32>(UM24(static_cast<u32>(physicsConstants.slideFactor5of7), T));
      Vec3 w{R30(Mul(w0, m.spinAxis.x) + Mul(k5, sy)), M30(w0, m.spinAxis.h), R30(Mul(w0, m.spinAxis.y) - Mul(k5, sx))};
      out->spinRate = static_cast<i32>(Length3(w));
      Normalize3Prescaled(&w);
      out->spinAxis = w;
      break;
    }
    default:
      *out = BallState{};
      out->state = m.state;
      break;
  }
}

}  // namespace

void IntegrateToEvent() {
  const u32 dt = eventTime;
  // The clock moves on first because IntegrateBall measures each segment's age from simTime.
  simTime += dt;
  snapshotTimes[nextSlot] = simTime;
  BallState* built = BuiltSnapshot();
  // A second event at the same moment changes nothing by itself, so the snapshot is copied. The
  // pending orientation bits are kept, as the copied orientations are still unfinished.
  if (dt == 0) {
    std::memcpy(built, CurrentSnapshot(), sizeof(BallState) * kBallCount);
    return;
  }
  orientationsPending = 0;
  for (int i = 0; i < kBallCount; ++i) IntegrateBall(ballMotion[i], &built[i], i);
}

// For use while the snapshot is still being built, and before the ball's motion record is replaced
// or simTime moves on, since the orientation is computed from both.
void CompleteOrientation(int n) {
  if (!((orientationsPending >> n) & 1u)) return;
  orientationsPending &= ~(1u << n);
  const BallMotion& m = ballMotion[n];
  BuiltSnapshot()[n].orientation = SegmentOrientation(m, simTime - m.startTime);
}

// Does the same for the rest, but writes to the current snapshot, so it belongs after the newly
// built one has become current.
void CompleteOrientations() {
  for (int n = 0; n < kBallCount; ++n) {
    if (!((orientationsPending >> n) & 1u)) continue;
    const BallMotion& m = ballMotion[n];
    CurrentSnapshot()[n].orientation = SegmentOrientation(m, simTime - m.startTime);
  }
  orientationsPending = 0;
}

// ---------------------------------------------------------------------------
// Display interpolation

void InterpolateSnapshot(std::uint32_t snapshot, std::uint32_t dt) {
  const BallState* snap = &snapshotRing[snapshot % kRingRecords];
  bool moving = false;
  for (int i = 0; i < kBallCount; ++i) {
    const BallState& s = snap[i];
    TableBall& t = tableBalls[i];
    t.redraw = 1;
    if (s.state != t.state) {
      t.state = s.state;
    } else {
      // Cleared for an unchanged state and set again below when the ball has moved, so balls lying
      // still are not redrawn.
      t.redraw = 0;
    }
    if (s.state == kAtRest) {
      // A ball that stops where it already was keeps the orientation last drawn.
      if (s.position.x != t.position.x || s.position.y != t.position.y) {
        t.redraw = 1;
        t.position = s.position;
        t.orientation = s.orientation;
      }
      continue;
    }
    if (s.state == kPocketed) {
      t.position = Vec3{0, 0, 0};
      continue;
    }
    if (!Travelling(s.state) && s.state != kSpinning) continue;
    t.position = s.position;
    t.redraw = 1;
    moving = true;
    const i32 w = s.spinRate;
    const i32 v = s.speed;
    if (s.state == kSpinning) {
      const u32 lost = UM24(dt, static_cast<u32>(physicsConstants.spinDecel) / 2);
      const u32 angle = UM24(static_cast<u32>(Sub(w, static_cast<i32>(lost))), dt);
      t.orientation = TurnOrientation(s.orientation, VerticalAxis(s.spinAxis.h), angle, false);
    } else if (s.state == kRolling) {
      const i32 h = static_cast<i32>(UM24(static_cast<u32>(physicsConstants.halfRollingDecel), dt));
      const i32 L = static_cast<i32>(UM24(static_cast<u32>(Sub(v, h)), dt));
      t.position = Vec3{Add(s.position.x, M30(s.direction.x, L)), 0, Add(s.position.y, M30(s.direction.y, L))};
      if (w / 8 <= v) {
        // Spin and speed keep their ratio here, so the angle is the distance times w / v: a true
        // roll over 2 radii turns the ball by 2 radians. The test on the high half keeps the
        // quotient within 32 bits; if it fails, the last orientation stays.
        const u64 wl = UMul(static_cast<u32>(w), static_cast<u32>(L));
        if (v > 0 && (wl >> 32) < static_cast<u32>(v)) {
          t.orientation = TurnOrientation(s.orientation, s.spinAxis, static_cast<u32>(wl / static_cast<u32>(v)), false);
        }
      } else {
        const u32 lost = UM24(static_cast<u32>(physicsConstants.spinDecel) / 2, dt);
        const u32 angle = UM24(static_cast<u32>(Sub(w, static_cast<i32>(lost))), dt);
        t.orientation = TurnOrientation(s.orientation, s.spinAxis, angle, false);
      }
    } else {
      // Snapshots hold no slip direction, so the direction of friction is worked out again, with
      // the same signs as in ComputeSlipDirection.
      Vec3 u{Sub(M30(s.spinAxis.y, w), M30(s.direction.x, v)), 0, Neg(Add(M30(s.direction.y, v), M30(s.spinAxis.x, w)))};
      Normalize2Prescaled(&u);
      SlidePosition(s.position, s.direction.x, s.direction.y, v, u.x, u.y, static_cast<i32>(dt), &t.position);
      Vec3 axis;
      u32 angle;
      if (SlideTurn(w, s.spinAxis, u.x, u.y, dt, &axis, &angle)) {
        t.orientation = TurnOrientation(s.orientation, axis, angle, true);
      } else {
        t.orientation = s.orientation;
      }
    }
  }
  motionRunning = moving ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Aim line

std::int32_t PredictAimLine(std::int32_t x, std::int32_t y) {
  const int ball = (aimLineBall >= 0 && aimLineBall < kBallCount) ? aimLineBall : 0;
  // The prediction is run in the shot's own snapshot and motion records, so calling this destroys
  // a simulation in progress.
  CopyTableToSnapshot(0);
  BallState& b = snapshotRing[ball];
  // A ball in true roll at 48 radii per second: spin equals speed and the axis is at right angles
  // to the aim. It slows but never slides, so one closed form covers the whole line.
  b.speed = 0x300000;
  b.spinRate = 0x300000;
  b.direction = Vec3{x, 0, y};
  b.spinAxis = Vec3{Neg(y), 0, x};
  b.state = kRolling;
  InitMotionRecords();
  ContactTimesOfBall(ball);
  // The ball stops after 12.8 s at the latest: that bounds the line.
  u32 best = static_cast<u32>((static_cast<u64>(0x300000) << 24) / static_cast<u32>(physicsConstants.rollingDecel));
  // The limit only shrinks: stopping time first, then the table, then each ball. The earliest ends
  // the line.
  best = AimLineTableEvent(ball, best);
  for (int j = 0; j < kBallCount; ++j) {
    if (contactTimes[ball][j] < best) best = contactTimes[ball][j];
  }
  // Turns the time into a distance by the rolling formula. If nothing is met, 12.8 seconds from a
  // speed of 48 give about 307 radii.
  const u32 h = UM24(static_cast<u32>(physicsConstants.halfRollingDecel), best);
  return static_cast<i32>(UM24(0x300000u - h, best));
}
