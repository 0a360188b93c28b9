#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "simulation/computer_candidates.h"
#include "simulation/computer_noise.h"
#include "tests/simulation/ai/ai_support.h"

using namespace ai_test;

namespace {

bool SameShot(const ComputerShot& a, const ComputerShot& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// About five ball widths from cue ball to object ball and five more to the
// foot corner pocket, on one line; the object ball is the 9-Ball game ball.
void StraightShot() {
  const double d = 10.0 / std::sqrt(2.0);
  const double ox = 16 - 1.0 - d * 0.9, oy = 32 - 1.0 - d * 0.9;
  Layout({{0, ox - d, oy - d}, {9, ox, oy}});
  match.flags = 0;
}

int MakeRate(int level, int seeds) {
  int made = 0;
  for (int s = 1; s <= seeds; ++s) {
    SetUpGame(GameNineBall);
    skillLevel = static_cast<std::int16_t>(level);
    StraightShot();
    // Seeded as the game seeds the generator (two draws discarded).
    crt::srand(static_cast<unsigned>(s));
    NextRandom();
    NextRandom();
    const TurnResult r = PlayTurn();
    EXPECT_TRUE(r.ended);
    if (StrikeComputerShot() & (1u << 9)) ++made;
  }
  return made;
}

TEST(ComputerTurn, MakeRateOfAStraightShotRisesWithSkill) {
  const int seeds = 200;
  int rate[15] = {};
  for (int level : {1, 8, 12, 14}) {
    rate[level] = MakeRate(level, seeds);
    std::printf("straight shot, level %d: %d of %d made\n", level, rate[level], seeds);
  }
  EXPECT_GE(rate[12], seeds * 95 / 100);
  EXPECT_GE(rate[14], seeds * 95 / 100);
  EXPECT_GE(rate[8], rate[1]);
  EXPECT_LT(rate[1], rate[12]);
}

TEST(ComputerTurn, BreakSpeedsPerLevel) {
  for (int game : {GameStraightPool, GameEightBall, GameNineBall, GameTenBall}) {
    for (int level = 1; level <= 14; ++level) {
      for (unsigned seed : {1u, 2u, 3u, 4u}) {
        SetUpGame(game);
        skillLevel = static_cast<std::int16_t>(level);
        matchFirstRack = 0;
        RackBalls(game);
        match.flags = ShotBreak;
        crt::srand(seed);
        const TurnResult r = PlayTurn();
        ASSERT_TRUE(r.ended);
        EXPECT_EQ(r.polls, 1u);
        const double speed = computerShot.speed / kR;
        if (game == GameStraightPool) {
          EXPECT_EQ(speed, 144.0);
        } else {
          static const double kCut[14] = {384, 384, 320, 320, 256, 256, 192, 128, 64, 32, 16, 16, 1, 0};
          EXPECT_EQ(speed, 640.0 - kCut[level - 1]) << game << " level " << level;
        }
        // The mirrored break comes from the other side of the head string.
        EXPECT_EQ(std::abs(computerShot.spotX), game == GameStraightPool ? 719872 : 955187);
        EXPECT_EQ(computerShot.spotX < 0, computerShot.aimX > 0);
        EXPECT_EQ(computerCandidate.kind, ShotBreakCall);
        EXPECT_NEAR(std::hypot(computerShot.aimX / kU, computerShot.aimY / kU), 1.0, 1e-6);
      }
    }
  }
  EXPECT_EQ(BreakSpeedCut(0), BreakSpeedCut(1));
  EXPECT_EQ(BreakSpeedCut(15), 0);
}

TEST(ComputerTurn, SkillTablesCoverLevelsThirteenAndFourteen) {
  EXPECT_EQ(SpeedTries(13), SpeedTries(12));
  EXPECT_EQ(SpeedTries(14), 8);
  EXPECT_EQ(SpeedStep(14), 4 << 16);
  EXPECT_EQ(SpeedTries(0), 2);
  EXPECT_EQ(SpeedStep(99), 4 << 16);
  // The ramping opponent keeps level 14 at most.
  SetUpGame(GameEightBall);
  rampingOpponent = 1;
  skillLevel = 14;
  Layout({{0, 0, -20}, {1, 4, 4}, {9, -4, 10}, {8, 0, 20}});
  PlayTurn();
  EXPECT_EQ(skillLevel, 14);
  rampingOpponent = 0;
}

// After play from real racks: every turn ends within a bounded number of
// polls, the batch and the save stack never meet, the table comes back bit
// for bit, and the same seed gives the same turn.
TEST(ComputerTurn, TurnsAreBoundedRestoreTheTableAndRepeat) {
  for (int game = GameStraightPool; game <= GameTenBall; ++game) {
    for (int level : {1, 9, 12}) {
      for (unsigned seed : {3u, 8u}) {
        SetUpGame(game);
        skillLevel = static_cast<std::int16_t>(level);
        crt::srand(seed);
        matchFirstRack = 0;
        RackBalls(game);
        match.flags = ShotBreak;
        PlayTurn();
        // The break, struck; then the computer's turn with ball in hand.
        StrikeComputerShot();
        const BallState* last = CurrentSnapshot();
        for (int n = 0; n < kBallCount; ++n) {
          tableBalls[n].state = last[n].state == kPocketed ? kPocketed : kAtRest;
          tableBalls[n].position = last[n].position;
        }
        if (tableBalls[0].state == kPocketed) PlaceCueBehindHeadString();
        tableBalls[0].state = kAtRest;
        match.flags = static_cast<std::uint8_t>(seed == 3 ? ShotBallInHand : 0);
        TableBall before[kBallCount];
        std::memcpy(before, tableBalls, sizeof before);
        crt::srand(seed * 7);
        // The part of the search buffer above the save stack is never touched.
        std::memset(searchBuffer + kSaveStackTop, 0xA5, kSearchBufferSize - kSaveStackTop);
        const TurnResult r = PlayTurn();
        ASSERT_TRUE(r.ended) << game << " " << level;
        for (std::size_t i = kSaveStackTop; i < kSearchBufferSize; ++i) ASSERT_EQ(searchBuffer[i], 0xA5) << i;
        EXPECT_LT(r.polls, 2000u);
        // One poll per batch set-up and per speed tried or candidate rejected
        // (and one to finish after an empty batch), and the polls a long
        // look-ahead is carried on in; never more than one silent simulation
        // in a poll.
        const std::uint32_t rejected = computerTurnStats.candidatesTried;
        const std::uint32_t carried = computerTurnStats.lookAheadPolls;
        EXPECT_GE(r.polls, computerTurnStats.batches + computerTurnStats.speedTries + carried);
        EXPECT_LE(r.polls, computerTurnStats.batches + computerTurnStats.speedTries + rejected + 1 + carried);
        EXPECT_LE(computerTurnStats.lookAheadShots, r.polls);
        EXPECT_LE(searchMarks.batchEnd, searchMarks.stackLow);
        EXPECT_EQ(std::memcmp(before, tableBalls, sizeof before), 0) << game << " " << level;
        EXPECT_EQ(computerThinking, 0);
        EXPECT_GE(computerShot.speed, 0x10000);
        EXPECT_LE(computerShot.speed, kMaxStrokeSpeed);
        const ComputerShot first = computerShot;
        const ComputerTurnStats firstStats = computerTurnStats;
        crt::srand(seed * 7);
        const TurnResult again = PlayTurn();
        EXPECT_EQ(again.polls, r.polls);
        EXPECT_TRUE(SameShot(first, computerShot));
        EXPECT_EQ(firstStats.lookAheadShots, computerTurnStats.lookAheadShots);
        EXPECT_EQ(firstStats.eventsSimulated, computerTurnStats.eventsSimulated);
      }
    }
  }
}

TEST(ComputerTurn, CancelRestoresTheTableAndClearsThinking) {
  SetUpGame(GameEightBall);
  Layout({{0, 0, -20}, {1, 4, 4}, {2, -6, 12}, {9, -4, 10}, {10, 6, -8}, {8, 0, 20}});
  match.flags = ShotBallInHand;
  TableBall before[kBallCount];
  std::memcpy(before, tableBalls, sizeof before);
  StartComputerTurn();
  for (int i = 0; i < 5; ++i) ASSERT_EQ(PollComputerTurn(), 0);
  // The look-ahead has the plan on the live table now.
  EXPECT_NE(std::memcmp(before, tableBalls, sizeof before), 0);
  CancelComputerTurn();
  EXPECT_EQ(std::memcmp(before, tableBalls, sizeof before), 0);
  EXPECT_EQ(computerThinking, 0);
  EXPECT_EQ(lookAheadActive, 0);
  EXPECT_EQ(PollComputerTurn(), 1);
  CancelComputerTurn();  // nothing to cancel
  EXPECT_EQ(std::memcmp(before, tableBalls, sizeof before), 0);
}

// Straight Pool with the full rack and the cue ball in hand: strokes into
// the rack are long look-aheads, carried on over several polls. A turn
// cancelled in the middle of one leaves the table as it was and nothing of
// the look-ahead behind: the same turn played afresh is the one played
// without the cancel.
void FullRackInHand() {
  SetUpGame(GameStraightPool);
  matchFirstRack = 0;
  crt::srand(11);
  RackBalls(GameStraightPool);
  PlaceCueBehindHeadString();
  match.flags = ShotBallInHand;
}

TEST(ComputerTurn, LongLookAheadsRunOverSeveralPollsAndCancelCleanly) {
  FullRackInHand();
  TableBall before[kBallCount];
  std::memcpy(before, tableBalls, sizeof before);
  crt::srand(5);
  const TurnResult whole = PlayTurn();
  ASSERT_TRUE(whole.ended);
  const ComputerShot shot = computerShot;
  const ComputerTurnStats stats = computerTurnStats;
  EXPECT_GT(stats.lookAheadPolls, 0u);
  EXPECT_EQ(std::memcmp(before, tableBalls, sizeof before), 0);

  for (std::uint32_t carried : {1u, 3u}) {
    if (carried > stats.lookAheadPolls) continue;
    FullRackInHand();
    crt::srand(5);
    StartComputerTurn();
    int polls = 0;
    while (computerTurnStats.lookAheadPolls < carried) {
      ASSERT_EQ(PollComputerTurn(), 0);
      ASSERT_LT(++polls, 20000);
    }
    CancelComputerTurn();
    EXPECT_EQ(std::memcmp(before, tableBalls, sizeof before), 0);
    EXPECT_EQ(computerThinking, 0);
    EXPECT_EQ(lookAheadActive, 0);
    crt::srand(5);
    const TurnResult again = PlayTurn();
    ASSERT_TRUE(again.ended);
    EXPECT_EQ(again.polls, whole.polls);
    EXPECT_TRUE(SameShot(shot, computerShot));
    EXPECT_EQ(computerTurnStats.lookAheadShots, stats.lookAheadShots);
    EXPECT_EQ(computerTurnStats.eventsSimulated, stats.eventsSimulated);
    EXPECT_EQ(computerTurnStats.lookAheadPolls, stats.lookAheadPolls);
  }
}

// Straight Pool, every object ball behind the head string and the cue ball to
// be placed behind it too, below the level of kicks: no batch has a
// candidate. Each spot is closed at once, the stack does not sink, and the
// turn ends with the safe hit.
TEST(ComputerTurn, EmptyBatchesEndTheTurnWithTheSafeHit) {
  SetUpGame(GameStraightPool);
  Layout({{0, 0, -28}, {3, 4, -20}, {5, -6, -24}, {7, 8, -18}});
  match.flags = ShotBallInHand | ShotBehindHeadString;
  skillLevel = 4;
  const TurnResult r = PlayTurn(100);
  ASSERT_TRUE(r.ended);
  EXPECT_LE(r.polls, static_cast<std::uint32_t>(kMaxSpots + 1));
  EXPECT_EQ(computerTurnStats.candidatesTried, 0u);
  EXPECT_EQ(computerTurnStats.fallback, 1);
  EXPECT_EQ(computerCandidate.kind, ShotHardHit);
  EXPECT_EQ(computerCandidate.pocket, kNoPocket);
  EXPECT_NE(computerCandidate.objectBall, 0);
  EXPECT_EQ(searchMarks.stackLow, kSaveStackTop - sizeof(tableBalls) - kPocketDataBytes);
  // From level 5 those balls are played by kicks off the foot cushion only.
  skillLevel = 12;
  LoadPlanFromTable();
  planBalls[0] = Vec2{0, Fix(-28)};
  BuildPocketWindows();
  GenerateCandidates();
  ASSERT_GT(batchCount, 0);
  for (int k = 0; k < batchCount; ++k) {
    EXPECT_EQ(BatchStart()[k].kind, ShotKick);
    EXPECT_EQ(BatchStart()[k].rail, 3);
  }
  batchCount = 0;
}

TEST(ComputerTurn, TheBatchIsCappedAgainstTheSaveStack) {
  SetUpGame(GameStraightPool);
  matchFirstRack = 0;
  crt::srand(5);
  RackBalls(GameStraightPool);
  LoadPlanFromTable();
  match.flags = ShotBallInHand;
  ResetSaveStack();
  ResetSearchMarks();
  batchCount = 0;
  // Leave room for a handful of candidates only.
  static std::uint8_t filler[kSaveStackTop];
  const std::size_t room = kSpotListBytes + sizeof(planBalls) + 5 * sizeof(ShotCandidate) + 8;
  ASSERT_TRUE(SaveStackPush(filler, kSaveStackTop - room));
  EXPECT_EQ(BatchCapacity(), 5);
  BuildPocketWindows();
  planBalls[0] = Vec2{0, 0};
  for (int b = 1; b < kBallCount; ++b) AddSoftTouch(b);
  EXPECT_EQ(batchCount, 5);
  EXPECT_GT(searchMarks.batchesCapped, 0u);
  // Nothing may be pushed into the batch.
  EXPECT_FALSE(SaveStackPush(filler, room - kSpotListBytes));
  EXPECT_LE(kSpotListBytes + batchCount * sizeof(ShotCandidate) + sizeof(planBalls), saveStackPointer);
  ResetSaveStack();
  batchCount = 0;
}

TEST(ComputerTurn, LevelFourteenLeavesTheShotUnlessABlunderIsDrawn) {
  const ComputerShot shot{Fix(100), 0, kUnitOne, 0, Fix(0.2), Fix(-0.3), 0, 0};
  int blunders = 0;
  for (unsigned k = 1; k <= 2000; ++k) {
    const unsigned seed = k * 2654435761u;
    crt::srand(seed);
    const int first = crt::rand();
    crt::srand(seed);
    ComputerShot s = shot;
    AddAimingNoise(&s, ShotPot, 14, 5);
    if (__builtin_popcount(static_cast<unsigned>(first) & 0xFFFF) >= 12) {
      ++blunders;
      continue;
    }
    EXPECT_EQ(s.speed, shot.speed);
    EXPECT_EQ(s.aimX, shot.aimX);
    EXPECT_EQ(s.aimY, shot.aimY);
    EXPECT_TRUE((s.tipSide == shot.tipSide && s.tipHeight == shot.tipHeight) || (s.tipSide == 0 && s.tipHeight == 0));
  }
  EXPECT_GT(blunders, 10);
  EXPECT_LT(blunders, 70);
}

TEST(ComputerTurn, ABallPocketedOnTheComputersBreakIsNoMiscall) {
  SetUpGame(GameStraightPool);
  matchFirstRack = 0;
  RackBalls(GameStraightPool);
  match.flags = ShotBreak;
  match.shooter = 1;
  PlayTurn();
  computerCall = computerCandidate;
  BeginShotJudgement();
  shotRecord.pocketOfBall[5] = 2;
  EXPECT_EQ(ComputerCallValid(), 1);
  // The same call on a shot that is not a break calls nothing.
  shotRecord.shotStartFlags = 0;
  EXPECT_EQ(ComputerCallValid(), 0);
}

// The solvers against the ball physics.
TEST(Solvers, RollSpeedCarriesASlidingBallItsDistance) {
  SetUpGame(GameNineBall);
  for (double D : {8.0, 20.0, 40.0}) {
    Layout({{0, 0, -30}});
    const double u = RollSpeed(Fix(D)) / kR / 1.25;  // the distance's own speed, without the margin
    // A centre-ball stroke leaves the cue ball sliding without spin, as a
    // struck object ball does.
    computerShot = ComputerShot{Fix(u), 0, 0, kUnitOne, 0, 0, 0, Fix(-30)};
    StrikeComputerShot();
    const double travelled = CurrentSnapshot()[0].position.y / kR + 30;
    EXPECT_NEAR(travelled, D, D * 0.01) << D;
  }
}

// The pot leaves the cue ball without spin at contact (a stun: it stops near
// the object ball), the "draw" pot rolls it on through (positive tip heights
// strike below the centre).
TEST(Solvers, StunPotStopsTheCueBallAndTheRollingPotFollows) {
  SetUpGame(GameNineBall);
  Layout({{0, 0, -10}, {9, 0, 10}});
  ShotCandidate c{ShotPot, 3, 9, 0, 0, {0, kUnitOne}, {0, kUnitOne}, {0, Fix(-10)}, {0, kUnitOne}};
  pocketTargets[3] = Vec2{0, Fix(33.4375)};  // straight on
  for (std::uint8_t kind : {ShotPot, ShotPotWithDraw}) {
    c.kind = kind;
    Layout({{0, 0, -10}, {9, 0, 10}});
    ASSERT_EQ(EvaluateCandidate(c), 0);
    if (kind == ShotPot) {
      EXPECT_GT(computerShot.tipHeight, 0);
    } else {
      EXPECT_EQ(computerShot.tipHeight, -26215);
    }
    StrikeComputerShot();
    const double cueY = CurrentSnapshot()[0].position.y / kR;
    // Contact at y = 8.
    if (kind == ShotPot) {
      EXPECT_NEAR(cueY, 8.0, 1.0);
    } else {
      EXPECT_GT(cueY, 11.0);
    }
  }
}

TEST(Solvers, DegenerateInputsGiveZeroShotsNotTraps) {
  SetUpGame(GameNineBall);
  Layout({{0, 0, 0}, {1, 3, 10}});
  computerShot = ComputerShot{0, 0, kUnitOne, 0, 0, 0, 0, 0};  // aimed past the ball
  const std::int32_t d = GhostDistance(1);
  EXPECT_GE(d, 0);
  EXPECT_LE(d, Fix(3.0) + 1);
  SolveSpinAndSpeed(0, 0, 0);
  EXPECT_EQ(computerShot.speed, 0);
  // A rail shot aimed away from its rail.
  ShotCandidate kick{ShotKick, 0, 1, 0, 0, {kUnitOne, 0}, {kUnitOne, 0}, {0, 0}, {0, kUnitOne}};
  computerShot = ComputerShot{0, 0, kUnitOne, 0, 0, 0, 0, 0};
  SolveRailShot(kick);
  EXPECT_EQ(computerShot.speed, 0);
  EXPECT_EQ(EvaluateCandidate(kick), 1);
}

}  // namespace

namespace {

// Kicks are solved so that the cue ball, off its rail, meets the object ball
// first: played silently, most of them do.
TEST(Solvers, KicksMeetTheirObjectBallOffTheRail) {
  int kicks = 0, hits = 0;
  for (double x : {-8.0, -3.0, 2.0, 7.0}) {
    SetUpGame(GameStraightPool);
    skillLevel = 12;
    Layout({{0, x, -24}, {3, 4, -20}, {5, -6, -22}, {7, 8, -18}});
    match.flags = 0;
    BuildPocketWindows();
    GenerateCandidates();
    const int count = batchCount;
    for (int k = 0; k < count; ++k) {
      const ShotCandidate c = BatchStart()[k];
      if (c.kind != ShotKick || EvaluateCandidate(c)) continue;
      ++kicks;
      LoadPlanFromTable();
      SimulateCandidate();
      if (lookFirstHit == c.objectBall) ++hits;
    }
    batchCount = 0;
  }
  std::printf("kicks: %d of %d meet their ball first\n", hits, kicks);
  ASSERT_GT(kicks, 10);
  EXPECT_GE(hits * 10, kicks * 7);
}

}  // namespace
