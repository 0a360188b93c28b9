/*
 * Runs the computer opponent's turn as a search spread over many polls. StartComputerTurn saves
 * the live table and either picks a ready-made break or prepares a list of cue-ball spots. Each
 * poll then either generates the candidates for one spot or works on one stroke, which is solved,
 * played out silently on the real simulation and scored. The best stroke gets its aiming noise at
 * the end. The look-ahead overwrites tableBalls, so the saved copy at the bottom of the save stack
 * must survive until the turn finishes or is cancelled.
 */
#include "simulation/computer_turn.h"

#include <cstring>

#include "simulation/ball_motion.h"
#include "simulation/computer_candidates.h"
#include "simulation/computer_geometry.h"
#include "simulation/computer_noise.h"
#include "simulation/computer_skill.h"
#include "simulation/computer_solvers.h"
#include "simulation/event_prediction.h"
#include "simulation/event_resolution.h"
#include "simulation/game_clock.h"
#include "simulation/match_state.h"
#include "simulation/physics_math.h"
#include "simulation/racks.h"
#include "simulation/referee.h"
#include "simulation/shot_evaluation.h"
#include "simulation/shot_record.h"
#include "simulation/snapshot_ring.h"
#include "simulation/table_geometry.h"

using namespace phys;

ShotCandidate computerCandidate = {ShotNoCall, kNoPocket, 0, 0, 0, {0, 0}, {0, 0}, {0, 0}, {0, 0}};
// Counts cue-ball spots still to be searched, not candidates; batchLeft counts the candidates left
// at the current spot.
std::int32_t candidatesLeft = 0;
std::int32_t batchLeft = 0;
ComputerTurnStats computerTurnStats = {};

// Indexed by ComputerBreakShot: 1 for Eight Ball, 2 for Nine Ball and the game types after it, 0
// otherwise. The aim pairs need not have unit length, because they are normalized after loading.
// The speeds are 144.0 in the first row and 640.0 in the others.
const ComputerShot kBreakRecords[3] = {
    {9437184, 768, -119537664, 1056964608, 20480, -16384, 719872, -1456128},
    {41943040, 768, -902758, 3025920, -20480, 0, 955187, -1456128},
    {41943040, 768, -955187, 2912256, 0, -8192, 955187, -1456128},
};

namespace {

constexpr i32 kOne = 0x10000;
constexpr std::size_t kTableBytes = sizeof(tableBalls);
// Watchdogs of one silent look-ahead.
constexpr std::uint32_t kLookAheadSteps = 20000;
// Limits consecutive steps whose eventTime is zero; a step that advances time starts the count
// again.
constexpr std::uint32_t kLookAheadInstantSteps = 2000;
// A look-ahead runs over as many polls as its work needs, so that no poll
// takes much more than a quarter of a frame. The work of a step is counted as
// kStepWork plus one per travelling ball (its integration and its pair
// predictions grow with the balls in motion; a unit is some 560 instructions
// on the desktop); a poll takes steps while their work stays within
// kPollWork, and always at least one.
constexpr std::uint32_t kStepWork = 9;
// With 11 balls travelling a step costs 20, so one poll takes 50 steps.
constexpr std::uint32_t kPollWork = 1000;

// Tries and steps for levels 1 to 12; levels 13 and 14 share the last entry. Level 1 tries the
// solved speed and 16.0 more, while level 12 makes 8 tries reaching up to 112.0 more.
const std::int32_t kTries[12] = {2, 2, 3, 3, 4, 4, 5, 6, 7, 7, 8, 8};
const std::int32_t kSteps[12] = {1048576, 1048576, 699050, 699050, 699050, 524288,
                                 524288,  419430,  349525, 299593, 262144, 262144};
// Whole radii per second taken off the break speed for levels 1 to 14.
const std::int32_t kBreakCuts[14] = {384, 384, 320, 320, 256, 256, 192, 128, 64, 32, 16, 16, 1, 0};

int HeldLevel(int level) {
  return level < kMinSkillLevel ? kMinSkillLevel : (level > kMaxSkillLevel ? kMaxSkillLevel : level);
}

// -10000 is also the score of a failed look-ahead, so a search without a usable stroke leaves
// bestCandidate at ShotNoCall and FinishSearch falls back.
std::int16_t bestScore = -10000;
std::uint32_t bestDistance = 0x7FFFFFFF;
ComputerShot bestShot = {};
ShotCandidate bestCandidate = {};
std::int32_t spotIndex = 0;
std::int32_t candidateIndex = 0;
std::uint8_t breakTurn = 0;
// The candidate being tried: its solved stroke and the speeds tried so far.
ComputerShot solvedShot = {};
std::int32_t tryIndex = 0;
std::int32_t tryCount = 0;
bool lookAheadStopped = false;
// The look-ahead under way: it continues in the next poll while running.
bool lookAheadRunning = false;
std::uint32_t lookAheadSteps = 0;
std::uint32_t lookAheadInstantRun = 0;
std::uint32_t pollWork = 0;  // work of the steps taken in this poll

void RestoreLiveTable() {
  // Reads from a fixed place instead of popping, so it works however deep the stack is. This
  // relies on the table being the first thing pushed after the stack is reset.
  std::memcpy(tableBalls, searchBuffer + kSaveStackTop - kTableBytes, kTableBytes);
}

void PushPocketData() {
  SaveStackPush(pocketWindows, sizeof(pocketWindows));
  SaveStackPush(pocketBlocked, sizeof(pocketBlocked));
}

void PopPocketData() {
  // Popped in the reverse order of PushPocketData; swapping the two would mix up their bytes.
  SaveStackPop(pocketBlocked, sizeof(pocketBlocked));
  SaveStackPop(pocketWindows, sizeof(pocketWindows));
  MarkPocketWindowsBuilt();
}

// The pocket data of the batch, back after an evaluation rebuilt it. `depth`
// is the number of bytes pushed above it.
void PeekPocketData(std::size_t depth) {
  // pocketBlocked was pushed last and so lies nearest the stack pointer, with pocketWindows
  // directly above it.
  SaveStackPeek(pocketBlocked, sizeof(pocketBlocked), depth);
  SaveStackPeek(pocketWindows, sizeof(pocketWindows), depth + sizeof(pocketBlocked));
  MarkPocketWindowsBuilt();
}

void KeepBestCandidate(const ShotCandidate& c) {
  bestScore = candidateScore;
  bestDistance = candidateDistance;
  // Keeps the stroke with the speed just tried, not the one first solved.
  bestShot = computerShot;
  bestCandidate = c;
}

// Pairs with the PushPocketData in ThinkStep, so anything pushed later must already be popped.
// Moving spotIndex on here also uses up a spot that gave no candidates.
void EndBatch() {
  PopPocketData();
  --candidatesLeft;
  ++spotIndex;
  batchLeft = 0;
  batchCount = 0;
}

void NextCandidate() {
  tryIndex = 0;
  --batchLeft;
  ++candidateIndex;
  if (batchLeft == 0) EndBatch();
}

// The legal ball nearest the spot for a safe hit: the lowest ball, the own
// group (the eight when it is cleared) or any ball in Straight Pool.
int SafeHitBall() {
  std::uint32_t mask = 0xFFFE;
  if (gameType >= GameNineBall) {
    int lowest, next;
    FindTwoLowest(&lowest, &next);
    return lowest;
  }
  if (gameType == GameEightBall) {
    const int s = match.shooter & 1;
    // groupOwner is 0 while the groups are open, when every object ball but the eight is allowed.
    // Otherwise it is one more than the index of the player who has balls 1 to 7, so the other
    // player gets 9 to 15.
    if (match.groupOwner == 0) {
      mask = 0xFEFE;
    } else {
      mask = match.groupOwner == s + 1 ? 0x00FE : 0xFE00;
    }
    bool any = false;
    for (int n = 1; n < kBallCount; ++n) any |= ((mask >> n) & 1) && OnPlan(n);
    if (!any) mask = 1u << 8;
  }
  int best = 0, bestOpen = 0;
  u64 bestD = 0;
  for (int n = 1; n < kBallCount; ++n) {
    if (!((mask >> n) & 1) || !OnPlan(n)) continue;
    AimWindow w;
    const int open = HitWindow(kCueBall, n, &w) ? 0 : 1;
    const u64 d = Square(Sub(planBalls[n].x, planBalls[0].x), Sub(planBalls[n].y, planBalls[0].y));
    // A ball with an open hit window beats a nearer one without; distance decides between equals.
    // The result stays 0 when no legal ball is on the plan.
    if (best == 0 || open > bestOpen || (open == bestOpen && d < bestD)) {
      best = n;
      bestOpen = open;
      bestD = d;
    }
  }
  return best;
}

// No candidate beat -10000: a hard hit at the nearest legal ball the cue
// ball can see (or at the centre of the nearest legal ball), no call.
void ChooseFallbackShot() {
  LoadPlanFromTable();
  // The search leaves the cue ball at whichever spot it tried last, so the fallback settles on the
  // first spot of the list.
  planBalls[kCueBall] = SpotList()[0];
  ShotCandidate c{};
  c.kind = ShotHardHit;
  c.pocket = kNoPocket;
  c.cueSpot = planBalls[kCueBall];
  const int b = SafeHitBall();
  c.objectBall = static_cast<std::uint8_t>(b);
  Vec2 aim{0, kUnitOne};
  if (b != 0) {
    AimWindow w;
    const bool closed = HitWindow(kCueBall, b, &w);
    aim = Vec2{Sub(planBalls[b].x, planBalls[0].x), Sub(planBalls[b].y, planBalls[0].y)};
    if (!closed) aim = WindowMiddle(w);
    c.firstLimit = w.a;
    c.secondLimit = w.b;
  }
  // A zero vector has no direction to normalize, so it is replaced by straight up the table.
  if (aim.x == 0 && aim.y == 0) aim = Vec2{0, kUnitOne};
  NormalizePairPrescaled(&aim);
  bestShot = ComputerShot{kHardHitSpeed, 0, aim.x, aim.y, 0, 0, c.cueSpot.x, c.cueSpot.y};
  bestCandidate = c;
  computerTurnStats.fallback = 1;
}

void FinishSearch() {
  if (bestCandidate.kind == ShotNoCall) ChooseFallbackShot();
  computerShot = bestShot;
  computerCandidate = bestCandidate;
  // Noise goes on the chosen stroke alone, so candidates are compared without it. The speed is
  // capped afterwards because the noise may change it.
  AddAimingNoise(&computerShot, computerCandidate.kind, skillLevel, ballsLeftShooter);
  if (computerShot.speed > kMaxStrokeSpeed) computerShot.speed = kMaxStrokeSpeed;
}

// Straight Pool: the plan after a shot that left one object ball, re-racked
// around it as the referee will; then the jitter of the rack.
bool PlanTouches(int ball, Vec2 p) {
  for (int n = 0; n < kBallCount; ++n) {
    if (n == ball || !OnPlan(n)) continue;
    const u64 d = Square(Sub(planBalls[n].x, p.x), Sub(planBalls[n].y, p.y));
    // The whole part of the squared distance is below 4 when the centres are less than two radii
    // apart; balls exactly touching do not count.
    if ((d >> 32) < 4) return true;
  }
  return false;
}

void PlanReRack(int kept) {
  const i32 l = tableHalfLength;
  const RackLayout& layout = *rackLayoutOf[GameStraightPool];
  for (int n = 1; n < kBallCount; ++n) {
    if (n == kept) continue;
    planBalls[n] = layout.spot[n];
  }
  if (kept > 0) {
    // Ball 1 takes the kept ball's place, which leaves layout.spot[1] empty. With ball 5 kept,
    // ball 1 goes to spot[5].
    if (kept != 1) planBalls[1] = layout.spot[kept];
    if (PlanTouches(kept, planBalls[kept])) {
      // If the kept ball is in the way of the rack it tries these places in turn, and stays at the
      // last one if all are taken.
      const Vec2 places[3] = {{0, -(l >> 1)}, {0, 0}, {0, l >> 1}};
      for (int k = 0; k < 3; ++k) {
        planBalls[kept] = places[k];
        if (!PlanTouches(kept, places[k])) break;
      }
    }
  }
  if (PlanTouches(kCueBall, planBalls[kCueBall])) planBalls[kCueBall] = Vec2{0, (l >> 2) * -3};
  const Vec2 foot{0, l >> 1};
  for (int pass = 0; pass < 4; ++pass) {
    for (int n = 1; n < kBallCount; ++n) {
      if (n == kept || !OnPlan(n)) continue;
      // Shifts each ball by well under a tenth of a radius. dy is drawn before dx, and swapping
      // them would give a different rack from the same random sequence.
      const i32 dy = NextRandom() % 1024 - 511;
      const i32 dx = NextRandom() % 1024 - 511;
      const Vec2 old = planBalls[n];
      const Vec2 moved{old.x + dx, old.y + dy};
      const u64 f = Square(Sub(moved.x, foot.x), Sub(moved.y, foot.y));
      // A move that would make balls overlap is dropped. With a kept ball, so is one that ends
      // within two radii of the foot point.
      if (PlanTouches(n, moved) || (kept > 0 && (f >> 32) < 4)) continue;
      planBalls[n] = moved;
    }
  }
  lookReRacked = 1;
}

void NoteEvents() {
  const int count = EventListLength();
  for (int k = 0; k < count; ++k) {
    const int ball = events[k].ball;
    const int other = static_cast<std::uint8_t>(events[k].contact);
    if (ball < 0 || ball >= kBallCount) continue;
    // Cushion contacts count only once the cue ball has hit an object ball. One later in the same
    // event list as that hit already counts.
    if (lookFirstHit == 0) {
      if (ball == kCueBall && other > 0 && other < kBallCount) lookFirstHit = static_cast<std::uint8_t>(other);
    } else if (other >= 16) {
      lookRail = 1;
    }
    // Pocketed balls are recorded even before the first hit, and the cue ball is included as bit
    // 0.
    if (other >= ContactFirstPocket && other < ContactFirstJawSegment) {
      lookPocketOf[ball] = static_cast<std::int8_t>(other - ContactFirstPocket);
      lookPocketed |= 1u << ball;
    }
    if (other >= ContactFirstJawPoint && ball != kCueBall && lookFirstHit != 0) ++jawRattles;
  }
}

}  // namespace

std::int32_t SpeedTries(int level) {
  level = HeldLevel(level);
  return kTries[(level > 12 ? 12 : level) - 1];
}

std::int32_t SpeedStep(int level) {
  level = HeldLevel(level);
  return kSteps[(level > 12 ? 12 : level) - 1];
}

std::int32_t BreakSpeedCut(int level) { return kBreakCuts[HeldLevel(level) - 1] * kOne; }

void StartComputerTurn() {
  computerThinking = 1;
  lookAheadRunning = false;
  // The ramp applies to player 1 alone. The level is clamped afterwards, since the tables are
  // indexed by it.
  if (rampingOpponent && match.shooter == 1) skillLevel = static_cast<std::int16_t>(RampedSkillLevel(skillLevel));
  skillLevel = static_cast<std::int16_t>(HeldLevel(skillLevel));
  computerTurnStats = {};
  ResetSearchMarks();
  ResetSaveStack();
  batchCount = 0;
  batchLeft = 0;
  candidatesLeft = 0;
  // Must be the first push after the reset, because RestoreLiveTable expects the table right below
  // kSaveStackTop.
  SaveStackPush(tableBalls, kTableBytes);
  SetEvaluationSettings();
  SetGameBallOf(gameType);
  ComputePocketTargets();
  bestCandidate.kind = ShotNoCall;
  breakTurn = (match.flags & ShotBreak) ? 1 : 0;
  // The break needs no search: its stroke is complete here, and the next poll just cleans up.
  if (breakTurn) {
    ComputerBreakShot();
    computerTurnStats.breakShot = 1;
    return;
  }
  LoadPlanFromTable();
  InitCandidateSearch();
}

void ComputerBreakShot() {
  const int record = gameType == GameEightBall ? 1 : (gameType >= GameNineBall ? 2 : 0);
  computerShot = kBreakRecords[record];
  // Half the time the break is mirrored left to right. Aim, side spin and spot must change sign
  // together, or the stroke would no longer be the same shot from the other side.
  if (NextRandom() & 1) {
    computerShot.aimX = Neg(computerShot.aimX);
    computerShot.tipSide = Neg(computerShot.tipSide);
    computerShot.spotX = Neg(computerShot.spotX);
  }
  Vec2 aim{computerShot.aimX, computerShot.aimY};
  NormalizePairPrescaled(&aim);
  computerShot.aimX = aim.x;
  computerShot.aimY = aim.y;
  // At level 8 a 640.0 break loses 128.0 and is struck at 512.0. Record 0 keeps its speed at every
  // level.
  if (record != 0) computerShot.speed -= BreakSpeedCut(skillLevel);
  computerCandidate = ShotCandidate{ShotBreakCall, kNoPocket, 0, 0, 0, {0, 0}, {0, 0},
                                    {computerShot.spotX, computerShot.spotY}, {0, 0}};
}

void InitCandidateSearch() {
  // A cue ball off the table (never left so by the referee) is planned on the head spot.
  if (!OnPlan(kCueBall)) planBalls[kCueBall] = Vec2{0, (tableHalfLength >> 2) * -3};
  BuildPocketWindows();
  BuildSpotList();
  bestScore = -10000;
  bestDistance = 0x7FFFFFFF;
  candidatesLeft = spotCount;
  spotIndex = 0;
  batchLeft = 0;
  candidateIndex = 0;
  tryIndex = 0;
}

int PollComputerTurn() {
  if (!computerThinking) return 1;
  ++computerTurnStats.polls;
  pollWork = 0;
  // Returns 0 while there is more to do. A break skips the search, and a poll with no turn under
  // way reports done at once.
  if (!breakTurn && ThinkStep() == 0) return 0;
  RestoreLiveTable();
  ResetSaveStack();
  computerThinking = 0;
  return 1;
}

// Can stop in the middle of a look-ahead, so the running flags and counters are cleared along with
// the stack. computerShot is left alone and may hold a stroke that was merely being tried.
void CancelComputerTurn() {
  if (!computerThinking) return;
  RestoreLiveTable();
  ResetSaveStack();
  computerThinking = 0;
  lookAheadActive = 0;
  lookAheadRunning = false;
  candidatesLeft = 0;
  batchLeft = 0;
  batchCount = 0;
  breakTurn = 0;
  tryIndex = 0;
}

int ThinkStep() {
  if (batchLeft == 0) {
    if (candidatesLeft <= 0) {
      FinishSearch();
      return 1;
    }
    planBalls[kCueBall] = SpotList()[spotIndex];
    batchCount = 0;
    // The pocket data stays on the stack for the whole batch, so it can be peeked after each
    // look-ahead; EndBatch pops it.
    PushPocketData();
    GenerateCandidates();
    if (computerTurnStats.batches < kMaxSpots) computerTurnStats.candidatesPerBatch[computerTurnStats.batches] = static_cast<std::uint32_t>(batchCount);
    ++computerTurnStats.batches;
    candidateIndex = 0;
    batchLeft = batchCount;
    // An empty batch is closed at once: the spot is used up.
    if (batchLeft == 0) EndBatch();
    return 0;
  }
  ScoreCandidates();
  // The last candidate of the last spot ends the search in the same step. After an empty last
  // batch it takes one more step.
  if (batchLeft == 0 && candidatesLeft <= 0) {
    FinishSearch();
    return 1;
  }
  return 0;
}

void ScoreCandidates() {
  const ShotCandidate c = BatchStart()[candidateIndex];
  // A look-ahead left unfinished by an earlier poll is resumed first. candidateIndex, tryIndex and
  // computerShot have not changed since, so it still belongs to this candidate.
  if (lookAheadRunning) {
    ++computerTurnStats.lookAheadPolls;
    if (!RunLookAheadSteps()) return;
    EndLookAhead(c);
    TakeScoredStroke(c);
    return;
  }
  if (tryIndex == 0) {
    ++computerTurnStats.candidatesTried;
    if (EvaluateCandidate(c)) {
      NextCandidate();
      return;
    }
    // A soft touch gets several speeds in any case, a pot only without ball in hand; other kinds
    // get one.
    const bool several = c.kind == ShotSoftTouch || ((c.kind == ShotPot || c.kind == ShotPotWithDraw) && !CueBallInHand());
    tryCount = several ? SpeedTries(skillLevel) : 1;
    solvedShot = computerShot;
  }
  // One speed per step: s, s + step, s + 3 step, s + 6 step, ...
  const i64 k = tryIndex;
  // Level 8 has a step of 6.4 and 6 tries, so it adds 0, 6.4, 19.2, 38.4, 64 and 96.
  i64 speed = solvedShot.speed + static_cast<i64>(SpeedStep(skillLevel)) * (k * (k + 1) / 2);
  if (speed > kMaxStrokeSpeed) {
    // Later tries would be faster still, so the candidate is finished. A first try over the limit
    // is capped instead, so that it is played once.
    if (k > 0) {
      NextCandidate();
      return;
    }
    speed = kMaxStrokeSpeed;
  }
  computerShot = solvedShot;
  computerShot.speed = static_cast<i32>(speed);
  ++computerTurnStats.speedTries;
  if (BeginLookAhead(c)) {
    // Out of budget: nothing is scored yet, and the next poll carries on from the branch above.
    if (!RunLookAheadSteps()) return;
    EndLookAhead(c);
  }
  TakeScoredStroke(c);
}

void TakeScoredStroke(const ShotCandidate& c) {
  if (candidateScore > bestScore || (candidateScore == bestScore && candidateDistance < bestDistance)) {
    KeepBestCandidate(c);
  }
  if (++tryIndex >= tryCount) NextCandidate();
}

// Returns 1 when the candidate must be dropped, and 0 when computerShot holds a stroke worth
// trying.
int EvaluateCandidate(const ShotCandidate& c) {
  computerShot.spotX = c.cueSpot.x;
  computerShot.spotY = c.cueSpot.y;
  // The hard-hit and soft-touch solvers set the speed alone, so offsets left from the previous
  // candidate must be cleared here.
  computerShot.elevation = 0;
  computerShot.tipSide = 0;
  computerShot.tipHeight = 0;
  Vec2 aim = WindowMiddle(AimWindow{c.firstLimit, c.secondLimit});
  if (aim.x == 0 && aim.y == 0 && c.objectBall < kBallCount) {
    aim = Vec2{Sub(planBalls[c.objectBall].x, c.cueSpot.x), Sub(planBalls[c.objectBall].y, c.cueSpot.y)};
    if (aim.x == 0 && aim.y == 0) return 1;
    NormalizePairPrescaled(&aim);
  }
  computerShot.aimX = aim.x;
  computerShot.aimY = aim.y;
  SolveCandidate(c);
  if (computerShot.speed > kMaxSolvedSpeed || computerShot.speed <= 0) return 1;
  const u64 tips = static_cast<u64>(Mul(computerShot.tipSide, computerShot.tipSide)) +
                   static_cast<u64>(Mul(computerShot.tipHeight, computerShot.tipHeight));
  // The squares add up in 32.32, so this rejects a tip one radius or more from the centre. Offsets
  // of 0.8 and 0.8 give 1.28 and fail; 0.6 and 0.6 give 0.72 and pass.
  if ((tips >> 32) >= 1) return 1;
  return 0;
}

bool BeginLookAhead(const ShotCandidate& c) {
  // These two kinds get a fixed score without a simulation, and with the largest distance they
  // lose ties.
  if (c.kind == ShotHardHit || c.kind == ShotArriveHit) {
    candidateScore = FixedScore();
    candidateDistance = 0x7FFFFFFF;
    return false;
  }
  // EndSimulation replaces the plan with the final positions, so the layout is saved for the next
  // try; EndLookAhead pops it.
  SaveStackPush(planBalls, sizeof(planBalls));
  lookPocketed = 0;
  CountBallsLeft();
  startBallsLeftShooter = ballsLeftShooter;
  startBallsLeftOpponent = ballsLeftOpponent;
  BeginSimulation();
  return true;
}

void EndLookAhead(const ShotCandidate& c) {
  EndSimulation();
  candidateScore = -10000;
  candidateDistance = 0x7FFFFFFF;
  const int outcome = lookAheadStopped ? -1 : ShotOutcome(c);
  if (outcome != -1) {
    ScorePosition(c, outcome);
    if (jawRattles > 0 && !(evaluationSettings.gameIndex == 0 && outcome == 0 && lookReRacked)) {
      // Jaw contacts make a score worse whatever its sign: 300 becomes 150, -300 becomes -600, and
      // -6000 stops at the floor of -10000.
      candidateScore = static_cast<std::int16_t>(candidateScore < 0 ? (candidateScore * 2 < -10000 ? -10000 : candidateScore * 2)
                                                                     : candidateScore >> 1);
    }
  }
  // The plan lies above the pocket data on the stack, so it has to be popped first for depth 0 to
  // be right.
  SaveStackPop(planBalls, sizeof(planBalls));
  PeekPocketData(0);
}

// Runs a whole look-ahead in one call by renewing the work budget whenever it runs out. planBalls
// is left holding the result, so a caller that needs the old layout must save it.
void SimulateCandidate() {
  BeginSimulation();
  pollWork = 0;
  while (!RunLookAheadSteps()) pollWork = 0;
  EndSimulation();
}

void BeginSimulation() {
  lookPocketed = 0;
  lookFirstHit = 0;
  lookRail = 0;
  jawRattles = 0;
  lookReRacked = 0;
  lookAheadStopped = false;
  for (int n = 0; n < kBallCount; ++n) lookPocketOf[n] = -1;
  ++computerTurnStats.lookAheadShots;

  for (int n = 0; n < kBallCount; ++n) {
    TableBall& b = tableBalls[n];
    // The cue ball starts from the stroke's own spot rather than from its place on the plan.
    const Vec2 p = n == kCueBall ? Vec2{computerShot.spotX, computerShot.spotY} : planBalls[n];
    if (n != kCueBall && !OnPlan(n)) {
      b.state = kPocketed;
    } else {
      b.state = kAtRest;
      // The plan's y is the table ball's third coordinate; the second is set to zero.
      b.position = Vec3{p.x, 0, p.y};
    }
  }
  SetUpShotFrom(computerShot);
  lookAheadSteps = 0;
  lookAheadInstantRun = 0;
  lookAheadRunning = true;
}

// Returns true when the look-ahead is over, by rest or by watchdog, and false when the poll's
// budget is spent. The budget is checked before the next events are searched, so a pause falls
// between whole steps.
bool RunLookAheadSteps() {
  for (;;) {
    const BallState* cur = CurrentSnapshot();
    std::uint32_t work = kStepWork;
    for (int n = 0; n < kBallCount; ++n) work += (cur[n].state & kTravelling) ? 1 : 0;
    if (pollWork > 0 && pollWork + work > kPollWork) return false;
    pollWork += work;
    FindNextEvents();
    // No further event means the shot has played out.
    if (eventCount == 0) {
      CommitSnapshot();
      break;
    }
    lookAheadInstantRun = eventTime == 0 ? lookAheadInstantRun + 1 : 0;
    if (++lookAheadSteps > kLookAheadSteps || lookAheadInstantRun > kLookAheadInstantSteps) {
      lookAheadStopped = true;
      ++computerTurnStats.lookAheadWatchdogs;
      break;
    }
    // Must come before RunSimulationStep, since it reads the events found for this step.
    NoteEvents();
    computerTurnStats.eventsSimulated += static_cast<std::uint32_t>(EventListLength());
    lookAheadActive = 1;
    RunSimulationStep();
    lookAheadActive = 0;
  }
  lookAheadRunning = false;
  return true;
}

void EndSimulation() {
  const BallState* last = CurrentSnapshot();
  int onTable = 0, highest = 0;
  for (int n = 0; n < kBallCount; ++n) {
    if (last[n].state == kPocketed) {
      planBalls[n] = Vec2{kOffPlan, kOffPlan};
    } else {
      planBalls[n] = Vec2{last[n].position.x, last[n].position.y};
      if (n > 0) {
        ++onTable;
        highest = n;
      }
    }
  }
  // With one object ball left, highest is that ball's number. No re-rack is planned when the cue
  // ball was pocketed or a watchdog stopped the run, as the layout is then not a finished shot to
  // continue from.
  if (evaluationSettings.gameIndex == 0 && OnPlan(kCueBall) && !lookAheadStopped) {
    if (onTable == 1) {
      PlanReRack(highest);
    } else if (onTable == 0) {
      PlanReRack(0);
    }
  }
}
