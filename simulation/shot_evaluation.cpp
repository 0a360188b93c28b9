/*
 * Scores a simulated shot for the computer opponent by weighing what success and failure are each
 * worth. ShotOutcome first sorts the simulated result into foul, table kept or turn passed.
 * ScorePosition then recounts the balls, values the layout left behind and blends that with the
 * cost of a miss, using a probability taken from the aim window. The steps talk through globals:
 * the target choosers set bestTarget and nextTarget, which SecondShotProbability reads, and the
 * ballsLeft counts must be current before a position is valued. evaluationSettings selects the
 * rules and the skill factor, and the startBallsLeft counts must already describe the table before
 * the shot.
 */
#include "simulation/shot_evaluation.h"

#include "simulation/computer_geometry.h"
#include "simulation/computer_plan.h"
#include "simulation/computer_skill.h"
#include "simulation/match_state.h"
#include "simulation/physics_math.h"
#include "simulation/table_geometry.h"

using namespace phys;

const std::int16_t kCurveA[16] = {10000, 9750, 9500, 9000, 8500, 8000, 7500, 7000,
                                  6000,  5000, 4000, 3000, 2000, 1000, 500,  250};
const std::int16_t kCurveB[20] = {10000, 9500, 9000, 8500, 8000, 7500, 7000, 6500, 6000, 5000,
                                  4000,  3000, 2000, 1000, 500,  250,  125,  0,    0,    0};
// Entry k: (Phi(k / 100) - 0.5) x 10000, rounded.
const std::int16_t kNormalTable[310] = {
0, 40, 80, 120, 160, 199, 239, 279, 319, 359, 398, 438, 478, 517, 557, 596,
636, 675, 714, 753, 793, 832, 871, 910, 948, 987, 1026, 1064, 1103, 1141, 1179, 1217,
1255, 1293, 1331, 1368, 1406, 1443, 1480, 1517, 1554, 1591, 1628, 1664, 1700, 1736, 1772, 1808,
1844, 1879, 1915, 1950, 1985, 2019, 2054, 2088, 2123, 2157, 2190, 2224, 2257, 2291, 2324, 2357,
2389, 2422, 2454, 2486, 2517, 2549, 2580, 2611, 2642, 2673, 2704, 2734, 2764, 2794, 2823, 2852,
2881, 2910, 2939, 2967, 2995, 3023, 3051, 3078, 3106, 3133, 3159, 3186, 3212, 3238, 3264, 3289,
3315, 3340, 3365, 3389, 3413, 3438, 3461, 3485, 3508, 3531, 3554, 3577, 3599, 3621, 3643, 3665,
3686, 3708, 3729, 3749, 3770, 3790, 3810, 3830, 3849, 3869, 3888, 3907, 3925, 3944, 3962, 3980,
3997, 4015, 4032, 4049, 4066, 4082, 4099, 4115, 4131, 4147, 4162, 4177, 4192, 4207, 4222, 4236,
4251, 4265, 4279, 4292, 4306, 4319, 4332, 4345, 4357, 4370, 4382, 4394, 4406, 4418, 4429, 4441,
4452, 4463, 4474, 4484, 4495, 4505, 4515, 4525, 4535, 4545, 4554, 4564, 4573, 4582, 4591, 4599,
4608, 4616, 4625, 4633, 4641, 4649, 4656, 4664, 4671, 4678, 4686, 4693, 4699, 4706, 4713, 4719,
4726, 4732, 4738, 4744, 4750, 4756, 4761, 4767, 4772, 4778, 4783, 4788, 4793, 4798, 4803, 4808,
4812, 4817, 4821, 4826, 4830, 4834, 4838, 4842, 4846, 4850, 4854, 4857, 4861, 4864, 4868, 4871,
4875, 4878, 4881, 4884, 4887, 4890, 4893, 4896, 4898, 4901, 4904, 4906, 4909, 4911, 4913, 4916,
4918, 4920, 4922, 4925, 4927, 4929, 4931, 4932, 4934, 4936, 4938, 4940, 4941, 4943, 4945, 4946,
4948, 4949, 4951, 4952, 4953, 4955, 4956, 4957, 4959, 4960, 4961, 4962, 4963, 4964, 4965, 4966,
4967, 4968, 4969, 4970, 4971, 4972, 4973, 4974, 4974, 4975, 4976, 4977, 4977, 4978, 4979, 4979,
4980, 4981, 4981, 4982, 4982, 4983, 4984, 4984, 4985, 4985, 4986, 4986, 4987, 4987, 4987, 4988,
4988, 4989, 4989, 4989, 4990, 4990};
// The angle is multiplied by the factor and shifted down 32 bits, so 0x10000000 divides it by 16
// and 0x20000000 by 8. A larger factor reaches further into kNormalTable and gives a higher
// probability.
const std::uint32_t kSkillFactors[14] = {0x10000000, 0x10000000, 0x14000000, 0x14000000, 0x18000000,
                                         0x18000000, 0x20000000, 0x20000000, 0x1C000000, 0x1C000000,
                                         0x20000000, 0x20000000, 0x24000000, 0x24000000};

EvaluationSettings evaluationSettings = {7, 0};
std::int32_t ballsLeftShooter = 0;
std::int32_t ballsLeftOpponent = 0;
std::int32_t startBallsLeftShooter = 0;
std::int32_t startBallsLeftOpponent = 0;
std::int16_t successValue = 0;
std::int16_t failureValue = 0;
std::int16_t candidateScore = 0;
std::uint32_t candidateDistance = kNoWindow;
std::uint32_t nextShotMeasure = kNoWindow;
std::int32_t bestTarget = 0;
std::int32_t nextTarget = 0;
std::uint32_t aiGameBallMask = 0;
std::int32_t rackBallCount = 0;

namespace {

constexpr i32 kOne = 0x10000;

// The index is held to the table, so a count below 0 reads 10000 and one above 15 reads 250.
i32 CurveA(i32 n) { return kCurveA[n < 0 ? 0 : (n > 15 ? 15 : n)]; }
i32 CurveB(i32 n) { return kCurveB[n < 0 ? 0 : (n > 19 ? 19 : n)]; }

int Shooter() { return match.shooter & 1; }

// The shooter owns the solids (8-Ball, groups assigned).
bool ShooterHasSolids() { return match.groupOwner == Shooter() + 1; }

// The dot product of two unit directions is the cosine of the angle between them, so a smaller
// measure means a wider window. That is why searches for the best window keep the minimum. Angles
// past 90 degrees are held at 0.
std::uint32_t Measure(const Vec2& a, const Vec2& b) {
  const std::int32_t m = Dot2(a, b);
  return m < 0 ? 0u : static_cast<std::uint32_t>(m);
}

// Balls 1 to 15 add up to 120, so 61 is a majority. Once the other side holds exactly 60, 61 is
// out of reach and 60 is enough.
i32 RotationTarget(int side) { return match.score[side ^ 1] == 60 ? 60 : 61; }

int PopCount(std::uint32_t v) { return __builtin_popcount(v); }

// Adds the numbers of the balls that fell in the simulated shot: bits 3 and 10 give 13. The cue
// ball's bit 0 is skipped.
i32 PocketedNumberSum() {
  i32 s = 0;
  for (int n = 1; n < kBallCount; ++n) s += (lookPocketed >> n) & 1 ? n : 0;
  return s;
}

bool CueOutsideCentreLimits() {
  const Vec2 c = planBalls[kCueBall];
  return c.x > tableGeometry.maxX || c.x < tableGeometry.minX || c.y > tableGeometry.maxY ||
         c.y < tableGeometry.minY;
}

i32 Div10000(i64 v) { return static_cast<i32>(v / 10000); }

// Best combination from `first` onto any ball of `mask` other than it.
std::uint32_t BestComboOnto(int first, std::uint32_t mask) {
  // Stays at kNoWindow when no ball of the mask offers a combination, which callers test before
  // using it.
  std::uint32_t best = kNoWindow;
  for (int s = 1; s < kBallCount; ++s) {
    if (s == first || !((mask >> s) & 1) || !OnPlan(s)) continue;
    const std::uint32_t m = BestComboWindow(first, s);
    if (m < best) best = m;
  }
  return best;
}

// A combination is credited with only 2000 on success against the full CurveB(q) on a miss. With
// pc = 5000 and q = 3 the result is (5000 * 2000 - 5000 * 8500) / 10000 = -3250.
i32 ComboValue(std::uint32_t mc, i32 q) {
  const i64 pc = SuccessProbability(mc);
  return Div10000(pc * 2000 - (10000 - pc) * CurveB(q));
}

// A ball inside the rack band earns 500, or 2000 if some ball also lies in the central area tested
// below. One ball may meet both conditions, and a central ball without any in the band earns
// nothing.
i32 RackBonus() {
  const i32 w = tableHalfWidth, l = tableHalfLength;
  bool inBand = false, breakBall = false;
  for (int n = 1; n < kBallCount; ++n) {
    if (!OnPlan(n)) continue;
    const Vec2 p = planBalls[n];
    if (InRackBand(p.x, p.y)) inBand = true;
    const i32 ax = p.x < 0 ? -p.x : p.x;
    if (ax < (w >> 1) && p.y > -(l >> 1) && p.y < (l >> 2)) breakBall = true;
  }
  if (inBand && breakBall) return 2000;
  return inBand ? 500 : 0;
}

// Lowest-ball games and Rotation after a shot that did not win outright.
i32 LowestBallValue(i32 n, i32 q, bool gameBallStep) {
  // Fills the globals that NextShotValue later reads through SecondShotProbability, so this has to
  // come before any valuation.
  FindTwoLowest(&bestTarget, &nextTarget);
  if (bestTarget == 0) return -(CurveB(q) >> 1);
  AimWindow hit;
  if (HitWindow(kCueBall, bestTarget, &hit)) return -(CurveB(q) >> 1);
  // Pocket windows kept from an earlier layout must be dropped before BestPocketWindow is asked
  // about this one.
  InvalidatePocketWindows();
  int pocket;
  const std::uint32_t m1 = BestPocketWindow(bestTarget, &pocket);
  if (m1 == kNoWindow) {
    i32 v = -10000;
    // The mask holds balls 2 to 15. Ball 1 is not needed as a second ball, because while it is on
    // the table it is the lowest and so the first ball.
    const std::uint32_t mc = BestComboOnto(bestTarget, 0xFFFCu);
    if (mc != kNoWindow) v = ComboValue(mc, q);
    return ClampValue(v, n, q);
  }
  nextShotMeasure = m1;
  i32 v = ClampValue(NextShotValue(n, q, m1), n, q);
  // Tries a combination from the lowest ball into the game ball, which would win at once and so
  // counts the full 10000. It replaces the value only when better, and is compared after the
  // clamp, so it is not clamped itself.
  if (gameBallStep && bestTarget != rackBallCount && rackBallCount > 0 && rackBallCount < kBallCount) {
    const std::uint32_t mg = BestComboWindow(bestTarget, rackBallCount);
    if (mg != kNoWindow) {
      const i64 pg = SuccessProbability(mg);
      const i32 g = Div10000(pg * 10000 - static_cast<i64>(CurveB(n)) * (10000 - pg));
      if (g > v) v = g;
    }
  }
  return v;
}

// Values the layout for whoever shoots next. After outcome 1 the caller has already swapped the
// two counts, so n belongs to the opponent, and the caller negates the result.
i32 SuccessValueOf(const ShotCandidate& c, int outcome) {
  (void)c;
  const i32 n = ballsLeftShooter, q = ballsLeftOpponent;
  bestTarget = 0;
  nextTarget = 0;
  const int s = Shooter();
  switch (evaluationSettings.gameIndex) {
    case 1: {  // 8-Ball
      // The count includes the eight, so a start count of 1 means the shooter had only the eight
      // left and pocketing it wins.
      if (startBallsLeftShooter == 1 && (lookPocketed & (1u << 8))) return 10000;
      InvalidatePocketWindows();
      ChooseEightBallTargets(outcome, n);
      AimWindow hit;
      if (bestTarget == 0 || HitWindow(kCueBall, bestTarget, &hit)) return -CurveB(q);
      int pocket;
      const std::uint32_t m1 = BestPocketWindow(bestTarget, &pocket);
      i32 v;
      if (m1 == kNoWindow) {
        v = -10000;
        std::uint32_t legal;
        if (match.groupOwner == 0) {
          legal = 0xFEFEu;
        } else {
          // Outcome 1 hands the table to the opponent, so the comparison flips the group: a
          // shooter on solids then gives the stripes mask 0xFE00.
          const bool solids = ShooterHasSolids() != (outcome == 1);
          legal = solids ? 0x00FEu : 0xFE00u;
        }
        const std::uint32_t mc = BestComboOnto(bestTarget, legal);
        if (mc != kNoWindow) v = ComboValue(mc, q);
      } else {
        nextShotMeasure = m1;
        v = NextShotValue(n, q, m1);
      }
      return ClampValue(v, n, q);
    }
    case 2:
    case 4:
    case 5:  // 9-Ball, 6-Ball, 10-Ball
      if (lookPocketed & aiGameBallMask) return 10000;
      return LowestBallValue(n, q, true);
    case 3: {  // Rotation
      // The match score does not yet include the simulated balls, so their numbers are added here:
      // 50 points plus balls 4 and 7 reaches 61 and wins.
      if (match.score[s] + PocketedNumberSum() >= RotationTarget(s)) return 10000;
      return LowestBallValue(n, q, false);
    }
    default: {  // Straight Pool
      if (match.score[s] + PopCount(lookPocketed & 0xFFFEu) >= match.pointsToWin) return 10000;
      InvalidatePocketWindows();
      std::uint32_t best = kNoWindow;
      // The first pass ignores balls in the rack band. Only if it finds no pocketable ball does
      // the second pass consider the band as well.
      for (int pass = 0; pass < 2 && bestTarget == 0; ++pass) {
        for (int b = 1; b < kBallCount; ++b) {
          if (!OnPlan(b)) continue;
          if (pass == 0 && InRackBand(planBalls[b].x, planBalls[b].y)) continue;
          const std::uint32_t m = BestPocketWindow(b, nullptr);
          if (m < best) {
            best = m;
            bestTarget = b;
          }
        }
      }
      if (bestTarget == 0) return -(CurveB(q) >> 2);
      nextShotMeasure = best;
      return ClampValue(NextShotValue(n, q, best), n, q);
    }
  }
}

}  // namespace

void SetEvaluationSettings() {
  // The level is clamped before it becomes an index, since skillIndex is used on kSkillFactors
  // without a further check.
  int level = skillLevel;
  if (level < kMinSkillLevel) level = kMinSkillLevel;
  if (level > kMaxSkillLevel) level = kMaxSkillLevel;
  evaluationSettings.skillIndex = level - 1;
  // Practice has no rules of its own: it is judged like Straight Pool.
  evaluationSettings.gameIndex = gameType >= GameStraightPool && gameType <= GameTenBall ? gameType - 1 : 0;
}

void SetGameBallOf(int type) {
  // rackBallCount also sets how far CountBallsLeft counts in the lowest-ball games. Other games
  // get an empty mask, so no pocketed ball can match it.
  switch (type) {
    case GameNineBall: aiGameBallMask = 1u << 9; rackBallCount = 9; break;
    case GameSixBall: aiGameBallMask = 1u << 6; rackBallCount = 6; break;
    case GameTenBall: aiGameBallMask = 1u << 10; rackBallCount = 10; break;
    default: aiGameBallMask = 0; rackBallCount = 15; break;
  }
}

namespace {
// Turns a window's cosine into an angle. The measure is first held to 0..kUnitOne, which also
// brings kNoWindow down to a cosine of one, a window of no width.
u32 ProbabilityAngle(std::uint32_t measure) {
  i32 m = static_cast<i32>(measure);
  if (m < 0) m = 0;
  if (m > kUnitOne) m = kUnitOne;
  const i32 a = ArcCosTimes4(m);
  return a < 0 ? 0u : static_cast<u32>(a);
}
u32 Zindex(u32 a) {
  // An angle of 1600 gives index 100 with factor 0x10000000 and 200 with 0x20000000. Anything past
  // 309 uses the last table entry.
  const u32 z = static_cast<u32>(UMul(a, kSkillFactors[evaluationSettings.skillIndex]) >> 32);
  return z > 309 ? 309 : z;
}
}  // namespace

// The table holds one side of the normal curve, so doubling it gives the chance of an error within
// either limit. Index 100 gives 2 * 3413 = 6826, and the last entry caps the result at 9980.
std::int32_t SuccessProbability(std::uint32_t measure) {
  // "None" (0x7FFFFFFF) is a closed window.
  return 2 * kNormalTable[Zindex(ProbabilityAngle(measure))];
}

// Kicks are rated far lower: the angle is quartered and the one-sided table value halved. An angle
// of 1600 with factor 0x10000000 gives index 25 and 987 >> 1 = 493, where SuccessProbability gives
// 6826.
std::int32_t KickProbability(std::uint32_t measure) {
  return kNormalTable[Zindex(ProbabilityAngle(measure) >> 2)] >> 1;
}

// Takes the remaining balls in ascending order until the target is met. From 50 towards 61 with
// balls 3, 5 and 9 left, the sums are 53, 58 and 67, so the answer is 3. If the balls run out
// first, the result is simply how many there were.
std::int32_t BallsToReach(std::int32_t score, std::int32_t target) {
  if (score >= target) return 0;
  std::int32_t count = 0;
  for (int n = 1; n < kBallCount; ++n) {
    if (!OnPlan(n)) continue;
    score += n;
    ++count;
    if (score >= target) return count;
  }
  return count;
}

void CountBallsLeft() {
  const int s = Shooter();
  switch (evaluationSettings.gameIndex) {
    case 1: {
      // Both counts start at 1 for the eight, which each side must still pocket after its group;
      // three solids left give 4.
      i32 c1 = 1, c2 = 1;
      for (int n = 1; n < 8; ++n) c1 += OnPlan(n) ? 1 : 0;
      for (int n = 9; n < kBallCount; ++n) c2 += OnPlan(n) ? 1 : 0;
      if (match.groupOwner != 0) {
        ballsLeftShooter = ShooterHasSolids() ? c1 : c2;
        ballsLeftOpponent = ShooterHasSolids() ? c2 : c1;
      } else {
        // On an open table the shooter is credited with the group that has fewer balls left.
        ballsLeftShooter = c1 <= c2 ? c1 : c2;
        ballsLeftOpponent = c1 <= c2 ? c2 : c1;
      }
      break;
    }
    case 2:
    case 4:
    case 5: {
      i32 c = 0;
      const int last = rackBallCount > 0 && rackBallCount < kBallCount ? rackBallCount : 15;
      for (int n = 1; n <= last; ++n) c += OnPlan(n) ? 1 : 0;
      ballsLeftShooter = ballsLeftOpponent = c;
      break;
    }
    case 3:
      ballsLeftShooter = BallsToReach(match.score[s], RotationTarget(s));
      ballsLeftOpponent = BallsToReach(match.score[s ^ 1], RotationTarget(s ^ 1));
      break;
    default: {
      i32 side[2];
      for (int k = 0; k < 2; ++k) {
        i32 v = match.pointsToWin - match.score[k];
        // Points still needed are held to 0..5, so a long race looks the same as one needing five.
        side[k] = v > 5 ? 5 : (v < 0 ? 0 : v);
      }
      ballsLeftShooter = side[s];
      ballsLeftOpponent = side[s ^ 1];
      // The score does not yet reflect this shot. The shooter's count drops by one however many
      // balls fell.
      if (lookPocketed != 0 && ballsLeftShooter > 0) --ballsLeftShooter;
      break;
    }
  }
}

int ShotOutcome(const ShotCandidate& c) {
  const bool cuePocketed = (lookPocketed & 1u) != 0;
  const std::uint32_t objects = lookPocketed & 0xFFFEu;
  switch (evaluationSettings.gameIndex) {
    case 1: {
      if (cuePocketed || lookFirstHit == 0) return -1;
      std::uint32_t group;
      if (match.groupOwner == 0) {
        group = 0xFEFEu;
      } else {
        group = ShooterHasSolids() ? 0x00FEu : 0xFE00u;
      }
      // The group before the shot: balls on the plan now or pocketed on it.
      std::uint32_t groupLeft = 0;
      for (int n = 1; n < kBallCount; ++n) {
        if (((group >> n) & 1) && OnPlan(n)) groupLeft |= 1u << n;
      }
      // With no group ball on the plan and none pocketed by this shot, the shooter was already on
      // the eight. If a group ball did fall, the ordinary group rules below apply.
      if ((objects & group) == 0 && groupLeft == 0) {
        if (lookFirstHit != 8) return -1;
        if (!(objects & (1u << 8))) return lookRail ? 1 : -1;
        return lookPocketOf[8] == static_cast<std::int8_t>(c.pocket) ? 0 : -1;
      }
      if (objects & (1u << 8)) return -1;
      if (match.groupOwner != 0) {
        const bool solids = ShooterHasSolids();
        const bool own = solids ? (lookFirstHit < 8) : (lookFirstHit >= 9);
        if (!own) return -1;
      }
      if (!lookRail) return -1;
      return (objects & group) ? 0 : 1;
    }
    case 2:
    case 3:
    case 4:
    case 5:
      // The first hit is compared with the ball the candidate planned to strike, so hitting a
      // different one counts as a failure.
      if (cuePocketed || lookFirstHit == 0 || lookFirstHit != c.objectBall) return -1;
      if (objects) return 0;
      return lookRail ? 1 : -1;
    default: {
      if (cuePocketed || lookFirstHit == 0) return -1;
      if (objects) {
        if (c.kind == 8 || c.kind < ShotPot) return -1;
        // The called ball is the one meant to drop: the second ball in a combination, or in a kick
        // that names one. Other balls that fall do not affect the result.
        int called = c.objectBall;
        if (c.kind == ShotCombination || c.kind == ShotCombinationWithDraw || (c.kind == ShotKick && c.secondBall))
          called = c.secondBall;
        if (called <= 0 || called >= kBallCount) return -1;
        return lookPocketOf[called] == static_cast<std::int8_t>(c.pocket) ? 0 : -1;
      }
      return lookRail ? 1 : -1;
    }
  }
}

// Rates a shot without any position to judge, from the opponent's count alone: three balls left
// give -CurveA(3) = -9000. It overwrites the ballsLeft counts except in Straight Pool.
std::int16_t FixedScore() {
  candidateDistance = kNoWindow;
  if (evaluationSettings.gameIndex == 0) return -9000;
  CountBallsLeft();
  return static_cast<std::int16_t>(-CurveA(ballsLeftOpponent));
}

// Estimates how easily the cue ball reaches the next target after potting bestTarget. It compares
// the side of the target-to-pocket line on which the cue ball and the next ball lie. CurveA serves
// here only as a list of fixed ratings, not as a function of balls left.
std::int32_t SecondShotProbability() {
  if (bestTarget <= 0 || bestTarget >= kBallCount || !OnPlan(bestTarget)) return 0;
  EnsurePocketWindows(bestTarget);
  int pocket;
  if (BestPocketWindow(bestTarget, &pocket) == kNoWindow || pocket < 0) {
    // No pocket for the target: measure along its own best open pocket, if any.
    pocket = -1;
    // Falls back to the lowest-numbered pocket that is not blocked.
    for (int k = 0; k < 6 && pocket < 0; ++k) {
      if (!(pocketBlocked[bestTarget] & (1u << k))) pocket = k;
    }
    if (pocket < 0) return 0;
  }
  const Vec2 t = planBalls[bestTarget];
  Vec2 T{Sub(pocketTargets[pocket].x, t.x), Sub(pocketTargets[pocket].y, t.y)};
  NormalizePairPrescaled(&T);
  // Signed distance of a point from the line through the target ball and its pocket, in 16.16. The
  // sign tells the side.
  const auto cross = [&](Vec2 p) {
    const i32 dx = Sub(p.x, t.x), dy = Sub(p.y, t.y);
    return R30(Mul(dx, T.y) - Mul(dy, T.x));
  };
  const i32 c1 = cross(planBalls[kCueBall]);
  const Vec2 other = (nextTarget > 0 && nextTarget < kBallCount && OnPlan(nextTarget))
                         ? planBalls[nextTarget]
                         : Vec2{0, (tableHalfLength >> 1) + 227328};
  const i32 c2 = cross(other);
  // Opposite sides rate best, as a cut carries the cue ball across the line: 9500 when the two
  // distances differ by less than 8 units, otherwise 9000.
  if ((c1 < 0) != (c2 < 0) && c1 != 0 && c2 != 0) {
    const i64 sum = static_cast<i64>(c1) + c2;
    return (sum < 8 * kOne && sum > -8 * kOne) ? CurveA(2) : CurveA(3);
  }
  // On the same side, or with a point exactly on the line, a cue ball within 8 units of the line
  // rates 7500 and one further off 8000.
  return (c1 < 8 * kOne && c1 > -8 * kOne) ? CurveA(5) : CurveA(4);
}

// Looks up to two shots ahead. For n = 3, q = 3, p1 = 8000 and p2 = 9000, t = (9500 * 9000 - 9000
// * 1000) / 10000 = 7650, and v = (7650 * 8000 - 2000 * 8500) / 10000 = 4420. With n at most 1,
// making the ball wins, so t is replaced by 10000.
std::int32_t NextShotValue(std::int32_t n, std::int32_t q, std::uint32_t m1) {
  i64 p1 = SuccessProbability(m1);
  if (CueOutsideCentreLimits()) p1 >>= 1;
  const i64 k = CurveB(q);
  i32 v;
  if (n <= 1) {
    v = Div10000(p1 * 10000 - (10000 - p1) * k);
  } else if (n == 2) {
    const i64 p2 = SecondShotProbability();
    const i64 t = Div10000(p2 * 10000 - (10000 - p2) * CurveB(1));
    v = Div10000(t * p1 - (10000 - p1) * k);
  } else {
    const i64 p2 = SecondShotProbability();
    const i64 t = Div10000(CurveB(n - 2) * p2 - CurveB(n - 1) * (10000 - p2));
    v = Div10000(t * p1 - (10000 - p1) * k);
    if (evaluationSettings.gameIndex == 0) v += RackBonus();
  }
  return v;
}

// Only raises a value, never lowers it. For n = 3 and q = 3, t is 1187 and 7/8 of 8500 is 7437, so
// the floor is (1187 - 7437 + 200) >> 1 = -3025. The -10000 used for a layout with no shot
// therefore ends up there.
std::int32_t ClampValue(std::int32_t v, std::int32_t n, std::int32_t q) {
  const i32 c = CurveB(q);
  const i32 t = n > 0 ? (CurveA(n - 1) >> 3) : 0;
  const i32 lower = (t - ((c * 0xE000) >> 16) + 200) >> 1;
  if (v < lower) v = lower;
  if (v < -(c >> 1)) v = -(c >> 1);
  return v;
}

void ChooseEightBallTargets(int outcome, std::int32_t n) {
  std::uint32_t legal;
  if (match.groupOwner == 0) {
    legal = 0xFEFEu;
  } else {
    const bool solids = ShooterHasSolids() != (outcome == 1);
    legal = solids ? 0x00FEu : 0xFE00u;
  }
  bestTarget = 0;
  nextTarget = 0;
  if (n == 1) {
    if (OnPlan(8)) bestTarget = nextTarget = 8;
    return;
  }
  // One group ball and the eight remain, so the order is fixed and no windows are compared.
  if (n == 2) {
    for (int b = 1; b < kBallCount; ++b) {
      if (((legal >> b) & 1) && OnPlan(b)) {
        bestTarget = b;
        break;
      }
    }
    nextTarget = OnPlan(8) ? 8 : 0;
    return;
  }
  std::uint32_t best = kNoWindow, second = kNoWindow;
  for (int b = 1; b < kBallCount; ++b) {
    if (!((legal >> b) & 1) || !OnPlan(b)) continue;
    const std::uint32_t m = BestPocketWindow(b, nullptr);
    if (m == kNoWindow) continue;
    if (m < best) {
      // The former best becomes the runner-up. Balls without an open pocket were skipped, so
      // either target can stay 0 and callers must allow for that.
      second = best;
      nextTarget = bestTarget;
      best = m;
      bestTarget = b;
    } else if (m < second) {
      second = m;
      nextTarget = b;
    }
  }
}

void ScorePosition(const ShotCandidate& c, int outcome) {
  // A miss is priced from the opponent's count before the shot, not from the simulated layout.
  failureValue = static_cast<std::int16_t>(-CurveB(startBallsLeftOpponent));
  CountBallsLeft();
  if (outcome == 1) {
    const i32 t = ballsLeftShooter;
    ballsLeftShooter = ballsLeftOpponent;
    ballsLeftOpponent = t;
  }
  i32 v = SuccessValueOf(c, outcome);
  // The value was worked out for the opponent, so its sign is turned to express the shooter's
  // view.
  if (outcome == 1) v = -v;
  if (v > 10000) v = 10000;
  if (v < -10000) v = -10000;
  successValue = static_cast<std::int16_t>(v);
  const std::uint32_t m = Measure(c.firstLimit, c.secondLimit);
  const i64 p = c.kind == ShotKick ? KickProbability(m) : SuccessProbability(m);
  // Expected value of the shot. With p = 7000, success 6300 and failure -9000 the score is (3000 *
  // -9000 + 7000 * 6300) / 10000 = 1710.
  const i64 score = ((10000 - p) * failureValue + p * successValue) / 10000;
  candidateScore = static_cast<std::int16_t>(score);
  candidateDistance = m;
}
