/*
 * Fills the computer player's batch of candidate shots and its list of cue-ball spots from the
 * planned ball positions, blocked-pocket masks and pocket windows, which must be ready first.
 * GenerateCandidates empties the batch and picks a generator by game type. The generator chooses
 * balls for the Add functions, of which those for pots, combinations and kicks work backwards from
 * the pocket through the balls to the cue ball. New candidates end in Append, which enforces the
 * capacity, so call order decides which shots get into a batch that fills up. BuildSpotList works
 * separately and, for ball in hand, tries places across the target ball from its pockets.
 */
#include "simulation/computer_candidates.h"

#include "simulation/computer_geometry.h"
#include "simulation/computer_plan.h"
#include "simulation/computer_skill.h"
#include "simulation/match_state.h"
#include "simulation/physics_math.h"
#include "simulation/sim_hooks.h"
#include "simulation/table_geometry.h"

using namespace phys;

namespace {

constexpr i32 kOne = 0x10000;
// In 2.30 this is a cut of about 75.5 degrees; AppendPair drops anything as thin or thinner.
constexpr i32 kCutLimit = 0x10000000;  // cos c must exceed 0.25

int Level() {
  return skillLevel < kMinSkillLevel ? kMinSkillLevel : (skillLevel > kMaxSkillLevel ? kMaxSkillLevel : skillLevel);
}

bool Full() { return batchCount >= BatchCapacity(); }

// Returns null and counts the overflow when the batch is full. Callers that loop on Full() can
// still meet this, because a pair takes two slots and only one may be left.
ShotCandidate* Append(const ShotCandidate& c) {
  if (Full()) {
    ++searchMarks.batchesCapped;
    return nullptr;
  }
  ShotCandidate* slot = BatchStart() + batchCount;
  *slot = c;
  ++batchCount;
  NoteBatchEnd();
  return slot;
}

// A ball exactly on the line counts as behind it, which matches zone 2 in Categorise; a cue-ball
// spot, by contrast, must lie strictly past the line.
bool BehindHeadString(int n) { return planBalls[n].y <= -(tableHalfLength >> 1); }
// With the cue ball confined behind the head string, a ball that is also behind it is offered off
// a rail instead of by a direct shot.
bool KicksOnly(int b) { return CueBehindHeadString() && BehindHeadString(b); }

// 8-Ball legal group as a mask of ball numbers (bit n); all others elsewhere.
std::uint32_t legalMask = 0xFFFE;

bool Legal(int n) { return (legalMask >> n) & 1; }

// Fields not set here stay zero. The cue spot is read from the plan at the time of the call, so
// planBalls[kCueBall] must hold the real position by then.
ShotCandidate Blank(std::uint8_t kind, int b) {
  ShotCandidate c{};
  c.kind = kind;
  c.pocket = kNoPocket;
  c.objectBall = static_cast<std::uint8_t>(b);
  c.cueSpot = planBalls[kCueBall];
  return c;
}

void AppendPair(ShotCandidate c, std::uint8_t first, std::uint8_t second) {
  // The cut is the same for both kinds, so one test drops or keeps the pair. Kicks go straight to
  // Append and skip this limit.
  if (CutCosine(c) <= kCutLimit) return;
  c.kind = first;
  Append(c);
  c.kind = second;
  Append(c);
}

Vec2 Mirror(Vec2 p, int rail) { return MirrorPoint(p, rail + 1); }

// Kick of the cue ball off `rail` into b, which is to travel along `send`;
// `target` is the direction of the dropping ball to its pocket.
void TryKick(int b, int pocket, int second, const AimWindow& send, Vec2 target) {
  const Vec2 cue = planBalls[kCueBall];
  for (int rail = 0; rail < 4; ++rail) {
    // For a ball that may only be kicked at, rail 3 is the one rail tried.
    if (rail < 3 && KicksOnly(b)) continue;
    // Reflecting the cue ball in the rail turns the bounced path into a straight line from its
    // image, so the ordinary reach and blocking tests can be used. They read planBalls, hence the
    // temporary overwrite.
    planBalls[kCueBall] = Mirror(cue, rail);
    AimWindow w;
    bool open = CueReaches(b, send, &w);
    if (open) open = !PathBlocked(kCueBall, b, &w, planBalls[kCueBall], rail + 1);
    // Must come before the early continue and before Blank, or later tests and the candidate's cue
    // spot would use the mirrored position.
    planBalls[kCueBall] = cue;
    if (!open) continue;
    // The window was found from the image, so one axis is flipped back to give the direction in
    // which the real cue ball leaves: for rail 0, (0.6, 0.8) becomes (-0.6, 0.8).
    if (rail < 2) {
      w.a.x = Neg(w.a.x);
      w.b.x = Neg(w.b.x);
    } else {
      w.a.y = Neg(w.a.y);
      w.b.y = Neg(w.b.y);
    }
    // A reflection swaps the left and right edges of the window, so its limits must be put in
    // order again.
    OrientWindow(&w);
    ShotCandidate c = Blank(ShotKick, b);
    c.pocket = static_cast<std::uint8_t>(pocket);
    c.secondBall = static_cast<std::uint8_t>(second);
    c.rail = static_cast<std::uint8_t>(rail);
    c.firstLimit = w.a;
    c.secondLimit = w.b;
    c.targetDirection = target;
    if (!Append(c)) return;
  }
}

// Straight Pool categories of the balls (-1 off the plan or used).
std::int8_t category[kBallCount];

// Gives each planned ball one zone bit by its y: 1 above 3/4 of the half-length, 4 above 1/2, 8
// above -1/2, and 2 for the rest. Bit 32 marks the rack band and bit 16 a ball within three units
// of a cushion. The largest sum is 56, so -1 stays free as the marker for no ball.
void Categorise(int* onTable, int* inBand) {
  const i32 w = tableHalfWidth, l = tableHalfLength;
  *onTable = 0;
  *inBand = 0;
  for (int n = 0; n < kBallCount; ++n) category[n] = -1;
  for (int n = 1; n < kBallCount; ++n) {
    if (!OnPlan(n)) continue;
    const Vec2 p = planBalls[n];
    int c;
    if (static_cast<i64>(p.y) > static_cast<i64>(l >> 2) * 3) {
      c = 1;
    } else if (p.y > (l >> 1)) {
      c = 4;
    } else if (p.y > -(l >> 1)) {
      c = 8;
    } else {
      c = 2;
    }
    if (InRackBand(p.x, p.y)) {
      c |= 32;
      ++*inBand;
    }
    if (p.x > w - 3 * kOne || p.x < 3 * kOne - w || p.y > l - 3 * kOne || p.y < 3 * kOne - l) c |= 16;
    category[n] = static_cast<std::int8_t>(c);
    ++*onTable;
  }
}

// Tries the zones in the order 1, 2, 4, 8 and returns the ball with the smallest pocket measure in
// the first zone that has a match, or 0. Equal measures keep the lower number. The chosen ball's
// category becomes -1, so later calls cannot return it.
int PickBall(int required, int excluded) {
  static const int kZones[4] = {1, 2, 4, 8};
  for (int z : kZones) {
    const int need = required | z;
    int best = 0;
    std::uint32_t bestMeasure = 0xFFFFFFFFu;
    for (int n = 1; n < kBallCount; ++n) {
      const int c = category[n];
      // With required 16 and zone 4, need is 20: a ball of category 52 (4 + 16 + 32) matches,
      // unless excluded holds bit 32.
      if (c < 0 || (c & need) != need || (c & excluded)) continue;
      const std::uint32_t m = BestPocketWindow(n, nullptr);
      if (best == 0 || m < bestMeasure) {
        best = n;
        bestMeasure = m;
      }
    }
    if (best != 0) {
      category[best] = -1;
      return best;
    }
  }
  return 0;
}

// With more than five balls left, balls are taken by position until the batch limits are met; with
// five or fewer, they are simply tried in number order. The used flags keep the later loops from
// offering a picked ball twice.
void GenerateStraightPool() {
  const bool behind = CueBehindHeadString();
  int onTable, inBand;
  Categorise(&onTable, &inBand);
  bool used[kBallCount] = {};
  if (onTable > 5) {
    // Bit 2 is the zone behind the head string, where a cue ball confined there has no direct
    // shot. Those balls are left to the kick loop further down.
    int excluded = behind ? 2 : 0;
    // With six or seven balls left, a lone ball in the rack band is held back from the passes.
    if (onTable < 8 && inBand == 1) excluded |= 32;
    const auto pass = [&](int required, int extraExcluded, int limit, int mode) {
      // The limit is tested between balls, not between shots, so one ball can overshoot it: at 7
      // of 8, a ball with two good pockets brings the count to 11 if capacity allows.
      while (batchCount < limit && !Full()) {
        const int b = PickBall(required, excluded | extraExcluded);
        if (b == 0) return;
        used[b] = true;
        if (mode == 0) {
          AddPots(b);
          if (!behind) AddCombos(b);
        } else if (mode == 1) {
          if (!behind) {
            AddKicks(b);
            AddKickCombos(b);
          }
        } else {
          AddPots(b);
          if (!behind) {
            AddKicks(b);
            AddKickCombos(b);
          }
        }
      }
    };
    // Balls near a cushion go first, up to 8 candidates; balls away from the cushions then fill up
    // to 12.
    pass(16, 0, 8, 0);
    pass(0, 16, 12, 0);
    if (batchCount < 6) {
      pass(16, 0, 10, 1);
      pass(0, 0, 12, 2);
    }
    if (batchCount < 6 || behind) {
      for (int b = 1; b < kBallCount && !Full(); ++b) {
        if (OnPlan(b) && !used[b] && BehindHeadString(b)) {
          used[b] = true;
          AddKicks(b);
          AddKickCombos(b);
        }
      }
    }
    // An empty batch means the passes ran through every ball they were allowed, so what remains
    // here is the rack-band ball held back above.
    if (batchCount == 0) {
      for (int b = 1; b < kBallCount && !Full(); ++b) {
        if (!OnPlan(b) || used[b]) continue;
        if (KicksOnly(b)) {
          AddKicks(b);
          AddKickCombos(b);
        } else {
          AddPots(b);
          AddCombos(b);
        }
      }
    }
    // Adds two shots without a pocket at the nearest ball, measured as |dx| + |dy| in 64 bits. A
    // confined cue ball skips them once six candidates exist, and never takes a ball behind the
    // string as the nearest.
    if (!(behind && batchCount >= 6)) {
      int nearest = 0;
      i64 best = 0;
      for (int b = 1; b < kBallCount; ++b) {
        if (!OnPlan(b) || (behind && BehindHeadString(b))) continue;
        const i64 dx = static_cast<i64>(planBalls[b].x) - planBalls[kCueBall].x;
        const i64 dy = static_cast<i64>(planBalls[b].y) - planBalls[kCueBall].y;
        const i64 d = (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy);
        if (nearest == 0 || d < best) {
          nearest = b;
          best = d;
        }
      }
      if (nearest != 0) {
        AddSoftTouch(nearest);
        AddHardHit(nearest);
      }
    }
    return;
  }
  for (int b = 1; b < kBallCount && !Full(); ++b) {
    if (!OnPlan(b)) continue;
    if (!KicksOnly(b)) {
      AddPots(b);
      AddCombos(b);
      AddSoftTouch(b);
    }
    // Below level 5 kicks are not considered, so a ball that can only be kicked at adds nothing
    // here.
    if (Level() < 5) continue;
    AddKicks(b);
    AddKickCombos(b);
  }
}

// A non-zero groupOwner is the number, 1 or 2, of the player who has balls 1-7: with shooter 0,
// owner 1 gives 0x00FE and owner 2 gives 0xFE00.
std::uint32_t EightBallLegalMask() {
  const int shooter = match.shooter & 1;
  if (match.groupOwner != 0) return match.groupOwner == shooter + 1 ? 0x00FEu : 0xFE00u;
  // Open table: the group nearer its corners (the sum of |x| + |y| distances).
  const i32 w = tableHalfWidth, l = tableHalfLength;
  i64 sums[2] = {0, 0};
  for (int n = 1; n < kBallCount; ++n) {
    if (n == 8 || !OnPlan(n)) continue;
    const i64 x = planBalls[n].x, y = planBalls[n].y;
    const i64 sx = x < 0 ? -1 : 1, sy = y < 0 ? -1 : 1;
    // Equals (w - |x|) + (l - |y|), so a ball in a corner adds nothing. These are totals, not
    // averages, so a group with fewer balls left tends to win; a tie goes to 1-7.
    sums[n > 8] += static_cast<i64>(w) + l - sx * x - sy * y;
  }
  return sums[0] <= sums[1] ? 0x00FEu : 0xFE00u;
}

// Pots come first for each ball, and the other kinds join only while the batch is short. With ball
// in hand the first round holds pots alone, and a second round widens the choice if fewer than
// four were found.
void GenerateEightBall() {
  const bool inHand = CueBallInHand();
  const bool behind = CueBehindHeadString();
  const int level = Level();
  legalMask = EightBallLegalMask();
  bool anyLegal = false;
  for (int b = 1; b < kBallCount; ++b) anyLegal |= Legal(b) && OnPlan(b);
  if (anyLegal) {
    for (int b = 1; b < kBallCount && !Full(); ++b) {
      if (!Legal(b) || !OnPlan(b)) continue;
      if (behind && BehindHeadString(b)) continue;
      AddPots(b);
      if (!inHand) {
        if (batchCount < 4) AddSoftTouch(b);
        if (batchCount < 8) AddCombos(b);
      }
      if (level < 9 || inHand) continue;
      if (batchCount < 6) AddKicks(b);
      if (batchCount < 6) AddKickCombos(b);
    }
    if (inHand && batchCount < 4) {
      for (int b = 1; b < kBallCount && !Full(); ++b) {
        if (!Legal(b) || !OnPlan(b)) continue;
        // Kicks are added here at any level, since the direct kinds are not offered for this ball;
        // other balls need level 9.
        if (behind && BehindHeadString(b)) {
          AddKicks(b);
          AddKickCombos(b);
        } else {
          AddSoftTouch(b);
          AddCombos(b);
          if (level >= 9) {
            AddKicks(b);
            AddKickCombos(b);
          }
        }
      }
    }
  } else if (OnPlan(8)) {
    // Must be set before the calls below and the fallback, which test balls through Legal; the
    // group mask would reject the 8.
    legalMask = 1u << 8;
    if (KicksOnly(8)) {
      AddKicks(8);
      AddKickCombos(8);
    } else {
      AddPots(8);
      AddCombos(8);
      AddSoftTouch(8);
      if (level >= 9) {
        AddKicks(8);
        AddKickCombos(8);
      }
    }
  }
  // Last resort: a soft touch on the lowest-numbered legal ball, even one behind the head string.
  if (batchCount == 0) {
    for (int b = 1; b < kBallCount; ++b) {
      if (Legal(b) && OnPlan(b)) {
        AddSoftTouch(b);
        return;
      }
    }
    if (OnPlan(8)) AddSoftTouch(8);
  }
}

void GenerateLowestBall() {
  int b, next;
  FindTwoLowest(&b, &next);
  if (b == 0) return;
  AimWindow w;
  // When HitWindow returns true, the hard hit is the only candidate.
  if (HitWindow(kCueBall, b, &w)) {
    AddHardHit(b, ShotHardHit);
    return;
  }
  AddHardHit(b, ShotArriveHit);
  AddPots(b);
  AddCombos(b);
  // The hit added above already counts as one, so a single pocket accepted by AddPots, worth two
  // candidates, is enough to skip the kicks.
  if (CueBallInHand() && batchCount >= 3) return;
  if (Level() >= 9) {
    AddKicks(b);
    AddKickCombos(b);
  }
}

// Cue-ball spots: the target ball for ball in hand.
int SpotTarget() {
  if (gameType >= GameNineBall) {
    int b, next;
    FindTwoLowest(&b, &next);
    return b;
  }
  const bool behind = CueBehindHeadString();
  std::uint32_t mask = 0xFFFE;
  if (gameType == GameEightBall) {
    // 0xFEFE is both groups without the 8. On an open table either group may supply the target,
    // whereas EightBallLegalMask would settle on one.
    mask = match.groupOwner == 0 ? 0xFEFEu : EightBallLegalMask();
    bool any = false;
    for (int b = 1; b < kBallCount; ++b) any |= ((mask >> b) & 1) && OnPlan(b);
    if (!any) return OnPlan(8) ? 8 : 0;
  }
  // Starting at -1 lets a ball with no open pocket be chosen when nothing better exists.
  int best = 0, bestOpen = -1;
  for (int b = 1; b < kBallCount; ++b) {
    if (!((mask >> b) & 1) || !OnPlan(b)) continue;
    if (gameType == GameEightBall ? (behind && BehindHeadString(b)) : BehindHeadString(b)) continue;
    // Counts the clear bits among six pockets: a blocked mask of 000101 leaves 4 open.
    const int open = __builtin_popcount(~pocketBlocked[b] & 0x3Fu);
    if (open > bestOpen) {
      best = b;
      bestOpen = open;
    }
  }
  return best;
}

// Places a spot at distance t from the target along the unit direction d. Without the head-string
// rule t is eight units, or the free distance if that is shorter; under four units of room gives
// no spot.
void AddSpot(int target, Vec2 d) {
  if (spotCount >= kMaxSpots) return;
  const i32 f = FreeDistance(target, d);
  if (f < 4 * kOne) return;
  i64 t;
  const i64 head = -(tableHalfLength >> 1);
  if (CueBehindHeadString()) {
    const i64 ty = planBalls[target].y;
    // A target on or behind the string, or a direction that does not head towards negative y, can
    // never cross the line going down the table.
    if (ty <= head || d.y >= 0) return;
    // ((target y + l/2) / -d_y), the direction in 2.30.
    t = ((ty - head) << 30) / -static_cast<i64>(d.y);
    if (t > f) return;
    if (t < 4 * kOne) t = f < 4 * kOne ? f : 4 * kOne;
    // One raw unit past the string so the spot lies strictly behind it.
    t += 1;
    if (t > f) t = f;
  } else {
    t = f < 8 * kOne ? f : 8 * kOne;
  }
  const Vec2 p = planBalls[target];
  const Vec2 spot{Low(p.x + ((t * d.x) >> 30)), Low(p.y + ((t * d.y) >> 30))};
  // Shortening t to the free distance, or rounding, can leave the spot on the line, so the result
  // is checked again.
  if (CueBehindHeadString() && spot.y >= head) return;
  SpotList()[spotCount++] = spot;
}

Vec2 Rotate(Vec2 d, i32 c, i32 s) {
  Vec2 r{R30(Mul(d.x, c) - Mul(d.y, s)), R30(Mul(d.x, s) + Mul(d.y, c))};
  return r;
}

}  // namespace

bool CueBallInHand() { return (match.flags & ShotBallInHand) != 0; }
bool CueBehindHeadString() { return CueBallInHand() && (match.flags & ShotBehindHeadString) != 0; }

// Cosine in 2.30 between the middle of the cue ball's window and the dropping ball's path to its
// pocket; 1.0 is a straight shot.
std::int32_t CutCosine(const ShotCandidate& c) {
  const AimWindow w{c.firstLimit, c.secondLimit};
  return Dot2(c.targetDirection, WindowMiddle(w));
}

void AddPots(int b) {
  for (int k = 0; k < 6 && !Full(); ++k) {
    if (pocketBlocked[b] & (1u << k)) continue;
    AimWindow cue;
    // The pocket window holds the directions that send b in. CueReaches turns it into the cue
    // ball's own window, and that one is stored as the limits.
    if (!CueReaches(b, pocketWindows[b][k], &cue)) continue;
    ShotCandidate c = Blank(ShotPot, b);
    c.pocket = static_cast<std::uint8_t>(k);
    c.firstLimit = cue.a;
    c.secondLimit = cue.b;
    c.targetDirection = WindowMiddle(pocketWindows[b][k]);
    AppendPair(c, ShotPotWithDraw, ShotPot);
  }
}

void AddCombos(int b) {
  const Vec2 cue = planBalls[kCueBall];
  for (int s = 1; s < kBallCount && !Full(); ++s) {
    if (s == b || !OnPlan(s)) continue;
    if (gameType == GameEightBall && !Legal(s)) continue;
    const Vec2 bs{Sub(planBalls[s].x, planBalls[b].x), Sub(planBalls[s].y, planBalls[b].y)};
    const Vec2 cb{Sub(planBalls[b].x, cue.x), Sub(planBalls[b].y, cue.y)};
    // Skips a second ball lying back towards the cue ball: with the cue ball at y 0, b at 10 and s
    // at 4, the product is -6 * 10. A right angle still passes.
    if (Mul(bs.x, cb.x) + Mul(bs.y, cb.y) < 0) continue;
    for (int k = 0; k < 6 && !Full(); ++k) {
      if (pocketBlocked[s] & (1u << k)) continue;
      AimWindow drive, cw;
      // Worked back in two steps: which directions of b drop s, then which cue-ball directions
      // send b that way. Swapping them is impossible, as the second needs the first's window.
      if (!DriveWindow(b, planBalls[b], s, pocketWindows[s][k], &drive)) continue;
      if (!CueReaches(b, drive, &cw)) continue;
      ShotCandidate c = Blank(ShotCombination, b);
      c.pocket = static_cast<std::uint8_t>(k);
      c.secondBall = static_cast<std::uint8_t>(s);
      c.firstLimit = cw.a;
      c.secondLimit = cw.b;
      c.targetDirection = WindowMiddle(pocketWindows[s][k]);
      AppendPair(c, ShotCombinationWithDraw, ShotCombination);
    }
  }
}

void AddKicks(int b) {
  for (int k = 0; k < 6 && !Full(); ++k) {
    if (pocketBlocked[b] & (1u << k)) continue;
    TryKick(b, k, 0, pocketWindows[b][k], WindowMiddle(pocketWindows[b][k]));
  }
}

void AddKickCombos(int b) {
  for (int s = 1; s < kBallCount && !Full(); ++s) {
    if (s == b || !OnPlan(s)) continue;
    if (gameType == GameEightBall && !Legal(s)) continue;
    for (int k = 0; k < 6 && !Full(); ++k) {
      if (pocketBlocked[s] & (1u << k)) continue;
      AimWindow drive;
      // As in AddCombos, b must drive s into the pocket; the drive window then takes the place of
      // a pocket window in TryKick.
      if (!DriveWindow(b, planBalls[b], s, pocketWindows[s][k], &drive)) continue;
      TryKick(b, k, s, drive, WindowMiddle(pocketWindows[s][k]));
    }
  }
}

// Aims at the ball as a whole: the limits come from HitWindow, the pocket stays kNoPocket and no
// cut limit applies.
void AddSoftTouch(int b) {
  ShotCandidate c = Blank(ShotSoftTouch, b);
  AimWindow w;
  HitWindow(kCueBall, b, &w);
  c.firstLimit = w.a;
  c.secondLimit = w.b;
  Append(c);
}

void AddHardHit(int b, std::uint8_t kind) {
  ShotCandidate c = Blank(kind, b);
  AimWindow w;
  HitWindow(kCueBall, b, &w);
  c.firstLimit = w.a;
  c.secondLimit = w.b;
  Append(c);
}

void GenerateCandidates() {
  batchCount = 0;
  legalMask = 0xFFFE;
  // With no cue ball on the plan the batch stays empty, so callers must accept a count of zero.
  if (!OnPlan(kCueBall)) return;
  switch (gameType) {
    case GameEightBall: GenerateEightBall(); break;
    case GameNineBall:
    case GameRotation:
    case GameSixBall:
    case GameTenBall: GenerateLowestBall(); break;
    default: GenerateStraightPool(); break;
  }
}

// Leaves at least one spot in the list: without ball in hand, or when no spot fits, it is the cue
// ball's present place.
void BuildSpotList() {
  spotCount = 0;
  const Vec2 cue = planBalls[kCueBall];
  if (CueBallInHand()) {
    const int target = SpotTarget();
    if (target != 0) {
      // The two open pockets of the target with the best windows.
      int first = -1, second = -1;
      std::uint32_t m1 = 0, m2 = 0;
      for (int k = 0; k < 6; ++k) {
        if (pocketBlocked[target] & (1u << k)) continue;
        // The dot product of the two edges falls as the window widens, so the smallest is best. A
        // negative value, wider than 90 degrees, is clamped to 0 to keep the unsigned comparison
        // right.
        std::int32_t ms = Dot2(pocketWindows[target][k].a, pocketWindows[target][k].b);
        const std::uint32_t m = ms < 0 ? 0u : static_cast<std::uint32_t>(ms);
        if (first < 0 || m < m1) {
          second = first;
          m2 = m1;
          first = k;
          m1 = m;
        } else if (second < 0 || m < m2) {
          second = k;
          m2 = m;
        }
      }
      const int pockets[2] = {first, second};
      for (int pk : pockets) {
        if (pk < 0) continue;
        const Vec2 mid = WindowMiddle(pocketWindows[target][pk]);
        // The cue ball belongs on the opposite side of the target from the pocket, so the pocket
        // direction is reversed.
        const Vec2 d{Neg(mid.x), Neg(mid.y)};
        // The constants are cos and sin of 10 degrees in 2.30. Each pocket thus offers a straight
        // shot and a slight cut to either side, six spots at most.
        const Vec2 dirs[3] = {d, Rotate(d, 1057429273, 186453311), Rotate(d, 1057429273, -186453311)};
        for (const Vec2& dd : dirs) {
          if (CueBehindHeadString() && dd.y >= 0) continue;
          AddSpot(target, dd);
        }
      }
      if (spotCount == 0) {
        // This is the square root of 1/2 in 2.30, which gives the diagonals unit length. The eight
        // directions ignore the pockets and serve only when no spot was found above.
        const i32 r = 759250125;
        const Vec2 dirs[8] = {{0, kUnitOne}, {kUnitOne, 0}, {0, -kUnitOne}, {-kUnitOne, 0},
                              {r, r},        {r, -r},       {-r, r},        {-r, -r}};
        for (const Vec2& dd : dirs) {
          if (CueBehindHeadString() && dd.y >= 0) continue;
          AddSpot(target, dd);
        }
      }
    }
  }
  if (spotCount == 0) {
    SpotList()[0] = cue;
    spotCount = 1;
  }
  if (gameType >= GameNineBall) CallRenderFrame();
}
