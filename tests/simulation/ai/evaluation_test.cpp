#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "simulation/computer_noise.h"
#include "tests/simulation/ai/ai_support.h"

using namespace ai_test;

namespace {

class Evaluation : public ::testing::Test {
 protected:
  void SetUp() override { SetUpGame(GameNineBall); }
};

TEST_F(Evaluation, NormalTableIsTheNormalDistribution) {
  for (int k = 0; k < 310; ++k) {
    const double phi = 0.5 * (1 + std::erf(k / 100.0 / std::sqrt(2.0)));
    EXPECT_EQ(kNormalTable[k], static_cast<int>(std::lround((phi - 0.5) * 10000))) << k;
  }
}

TEST_F(Evaluation, SuccessProbabilitiesSpanZeroTo9980AndFallWithTheMeasure) {
  for (int level = 1; level <= 14; ++level) {
    skillLevel = static_cast<std::int16_t>(level);
    SetEvaluationSettings();
    EXPECT_EQ(SuccessProbability(0), 9980);
    EXPECT_EQ(SuccessProbability(static_cast<std::uint32_t>(-5000)), 9980);  // wider than 90 degrees
    EXPECT_EQ(SuccessProbability(kUnitOne), 0);
    EXPECT_EQ(SuccessProbability(kNoWindow), 0);
    EXPECT_EQ(KickProbability(0), 2495);
    std::int32_t last = 9980;
    for (std::uint32_t m = 0; m <= static_cast<std::uint32_t>(kUnitOne); m += 1 << 16) {
      const std::int32_t p = SuccessProbability(m);
      ASSERT_LE(p, last);
      ASSERT_GE(p, 0);
      EXPECT_LE(KickProbability(m), p / 2 + 1);
      last = p;
    }
    // Against the formula in double precision: 2 (Phi(z / 100) - 0.5) with
    // z = 4 acos(m) x factor.
    for (double deg : {0.05, 0.2, 0.5, 1.0}) {
      const double m = std::cos(deg * M_PI / 180);
      const double z = 4 * std::acos(m) * 65536 * kSkillFactors[level - 1] / 4294967296.0;
      const auto at = [](double zz) {
        return 2 * std::lround(0.5 * std::erf(std::min(std::max(zz, 0.0), 309.0) / 100 / std::sqrt(2.0)) * 10000);
      };
      // The fixed-point arc cosine may move z by one step.
      const std::int32_t p = SuccessProbability(static_cast<std::uint32_t>(std::lround(m * kU)));
      EXPECT_GE(p, at(std::floor(z) - 1)) << level << " " << deg;
      EXPECT_LE(p, at(std::floor(z) + 1)) << level << " " << deg;
    }
  }
  // Levels 9-10 see windows worse than 7-8.
  skillLevel = 8;
  SetEvaluationSettings();
  const std::int32_t p8 = SuccessProbability(static_cast<std::uint32_t>(std::lround(std::cos(0.004) * kU)));
  skillLevel = 9;
  SetEvaluationSettings();
  EXPECT_LT(SuccessProbability(static_cast<std::uint32_t>(std::lround(std::cos(0.004) * kU))), p8);
  // A bad level is held to the tables.
  skillLevel = 40;
  SetEvaluationSettings();
  EXPECT_EQ(evaluationSettings.skillIndex, 13);
  skillLevel = -3;
  SetEvaluationSettings();
  EXPECT_EQ(evaluationSettings.skillIndex, 0);
}

TEST_F(Evaluation, BallsLeftPerGame) {
  SetUpGame(GameRotation);
  Layout({{0, 0, -20}, {2, 1, 1}, {5, 3, 3}, {15, 5, 5}});
  match.shooter = 0;
  match.score[0] = 50;  // needs 11: 2 + 5 + 15 reaches it with three balls
  match.score[1] = 60;  // the other side needs 61 - 60 = 1: one ball
  CountBallsLeft();
  EXPECT_EQ(ballsLeftShooter, 3);  // target 60 since the opponent has 60: 50 + 2 + 5 + 15 >= 60
  EXPECT_EQ(ballsLeftOpponent, 1);
  EXPECT_EQ(BallsToReach(59, 61), 1);
  EXPECT_EQ(BallsToReach(61, 61), 0);
  EXPECT_EQ(BallsToReach(0, 61), 3);  // never reached: all remaining balls

  SetUpGame(GameEightBall);
  Layout({{0, 0, -20}, {1, 1, 1}, {2, 3, 3}, {9, 5, 5}, {8, 7, 7}});
  match.shooter = 1;
  match.groupOwner = 0;
  CountBallsLeft();
  EXPECT_EQ(ballsLeftShooter, 2);  // open table: the smaller group, plus the eight
  EXPECT_EQ(ballsLeftOpponent, 3);
  match.groupOwner = 1;  // side 0 owns the solids: side 1 has the stripes
  CountBallsLeft();
  EXPECT_EQ(ballsLeftShooter, 2);
  EXPECT_EQ(ballsLeftOpponent, 3);

  SetUpGame(GameStraightPool);
  match.pointsToWin = 20;
  match.score[0] = 2;
  match.score[1] = 17;
  match.shooter = 1;
  lookPocketed = 0;
  CountBallsLeft();
  EXPECT_EQ(ballsLeftShooter, 3);
  EXPECT_EQ(ballsLeftOpponent, 5);
  lookPocketed = 1u << 4;
  CountBallsLeft();
  EXPECT_EQ(ballsLeftShooter, 2);
}

// Outcomes and scores of hand-built look-ahead results.
TEST_F(Evaluation, EquitiesOfHandBuiltCases) {
  // 8-Ball: the eight pocketed while the own group remains: a foul, -10000.
  SetUpGame(GameEightBall);
  match.groupOwner = 2;
  Layout({{0, 0, -20}, {3, 4, 4}, {10, -4, 4}});
  ShotCandidate pot{ShotPot, 3, 3, 0, 0, {0, 0}, {0, 0}, {0, 0}, {0, 0}};
  lookFirstHit = 3;
  lookRail = 1;
  lookPocketed = 1u << 8;
  EXPECT_EQ(ShotOutcome(pot), -1);
  lookPocketed = 1u << 3;
  lookPocketOf[3] = 3;
  EXPECT_EQ(ShotOutcome(pot), 0);
  lookPocketed = 0;
  lookFirstHit = 10;  // the opponent's ball first
  EXPECT_EQ(ShotOutcome(pot), -1);

  // Straight Pool: a shot that reaches the points scores p x 10000 + (10000 - p) x F.
  SetUpGame(GameStraightPool);
  match.pointsToWin = 20;
  match.shooter = 1;
  match.score[1] = 19;
  match.score[0] = 5;
  Layout({{0, 0, -20}, {1, 4, 4}, {2, -4, 10}});
  lookPocketed = 0;
  CountBallsLeft();
  startBallsLeftShooter = ballsLeftShooter;
  startBallsLeftOpponent = ballsLeftOpponent;
  lookPocketed = 1u << 1;
  lookFirstHit = 1;
  lookPocketOf[1] = 3;
  planBalls[1] = Vec2{kOffPlan, kOffPlan};
  const double half = 0.1 * M_PI / 180;
  ShotCandidate spot{ShotPot, 3, 1, 0, 0,
                     {static_cast<std::int32_t>(std::lround(std::cos(half) * kU)),
                      static_cast<std::int32_t>(std::lround(std::sin(half) * kU))},
                     {static_cast<std::int32_t>(std::lround(std::cos(half) * kU)),
                      static_cast<std::int32_t>(std::lround(-std::sin(half) * kU))},
                     {0, 0}, {0, kUnitOne}};
  ASSERT_EQ(ShotOutcome(spot), 0);
  ScorePosition(spot, 0);
  const std::int64_t p = SuccessProbability(static_cast<std::uint32_t>(Dot2(spot.firstLimit, spot.secondLimit)));
  const std::int64_t F = -kCurveB[5];
  EXPECT_EQ(successValue, 10000);
  EXPECT_EQ(candidateScore, (p * 10000 + (10000 - p) * F) / 10000);
  EXPECT_GT(p, 0);
  EXPECT_LT(p, 9980);

  // 9-Ball: the game ball down wins outright.
  SetUpGame(GameNineBall);
  Layout({{0, 0, -20}, {1, 4, 4}, {9, -4, 10}});
  lookPocketed = 0;
  CountBallsLeft();
  startBallsLeftShooter = ballsLeftShooter;
  startBallsLeftOpponent = ballsLeftOpponent;
  lookFirstHit = 1;
  lookRail = 1;
  lookPocketed = 1u << 9;
  planBalls[9] = Vec2{kOffPlan, kOffPlan};
  ShotCandidate combo{ShotCombination, 2, 1, 9, 0, spot.firstLimit, spot.secondLimit, {0, 0}, {0, kUnitOne}};
  ASSERT_EQ(ShotOutcome(combo), 0);
  ScorePosition(combo, 0);
  EXPECT_EQ(successValue, 10000);

  // A legal safety that leaves the opponent no sight of the lowest ball is
  // valued from the opponent's side and negated: positive for the shooter.
  Layout({{0, 0, -26}, {1, 0, 20}, {2, -1, 0}, {3, 1, 0}, {9, 8, 20}});
  lookPocketed = 0;
  lookFirstHit = 1;
  lookRail = 1;
  ShotCandidate safe{ShotSoftTouch, kNoPocket, 1, 0, 0, spot.firstLimit, spot.secondLimit, {0, 0}, {0, 0}};
  ASSERT_EQ(ShotOutcome(safe), 1);
  CountBallsLeft();
  startBallsLeftOpponent = ballsLeftOpponent;
  ScorePosition(safe, 1);
  EXPECT_EQ(successValue, kCurveB[ballsLeftOpponent] >> 1);
  EXPECT_GT(successValue, 0);
  // Wrong ball first in the lowest-ball games.
  lookFirstHit = 3;
  EXPECT_EQ(ShotOutcome(safe), -1);
}

// Every score stays on the equity scale, whatever the plan.
TEST_F(Evaluation, ScoresStayWithinTheScale) {
  std::mt19937 rng(17);
  std::uniform_real_distribution<double> u(-14.0, 14.0);
  for (int game = GameStraightPool; game <= GameTenBall; ++game) {
    SetUpGame(game);
    for (int i = 0; i < 60; ++i) {
      for (int n = 0; n < kBallCount; ++n) {
        planBalls[n] = (n == 0 || rng() % 2) ? Vec2{Fix(u(rng)), Fix(u(rng) * 2)} : Vec2{kOffPlan, kOffPlan};
      }
      match.groupOwner = static_cast<std::int8_t>(rng() % 3);
      match.score[0] = static_cast<std::int16_t>(rng() % 20);
      match.score[1] = static_cast<std::int16_t>(rng() % 20);
      lookPocketed = static_cast<std::uint32_t>(rng()) & 0xFFFE;
      lookFirstHit = static_cast<std::uint8_t>(1 + rng() % 15);
      lookRail = 1;
      CountBallsLeft();
      startBallsLeftShooter = ballsLeftShooter;
      startBallsLeftOpponent = ballsLeftOpponent;
      ShotCandidate c{static_cast<std::uint8_t>(2 + rng() % 6), static_cast<std::uint8_t>(rng() % 6), 1, 2, 0,
                      {kUnitOne, 0}, {static_cast<std::int32_t>(rng() % kUnitOne), 0}, {0, 0}, {0, kUnitOne}};
      for (int o = 0; o <= 1; ++o) {
        ScorePosition(c, o);
        ASSERT_GE(candidateScore, -10000);
        ASSERT_LE(candidateScore, 10000);
      }
      const std::int16_t fixed = FixedScore();
      ASSERT_GE(fixed, -10000);
      ASSERT_LE(fixed, 0);
    }
  }
}

// The noise over every value the handset generator can return.
TEST(Noise, StatisticsOverAll32768RandomValues) {
  // 15 random bits: the number with j bits set is C(15, j).
  auto choose = [](int n, int k) {
    double r = 1;
    for (int i = 1; i <= k; ++i) r = r * (n - k + i) / i;
    return static_cast<long>(std::lround(r));
  };
  long histogram[17] = {};
  long blunders = 0, tipsZeroed = 0, sum = 0;
  for (int r = 0; r < 32768; ++r) {
    const int v = BinomialNoiseOf(r, 1);
    ASSERT_GE(v, -8);
    ASSERT_LE(v, 7);  // bit 15 is never set
    ++histogram[v + 8];
    sum += v;
    const int g = BinomialNoiseOf(r, 2);
    ASSERT_EQ(g % 2, 0);
    if (g == 8) ++blunders;
    if (g >= 6 || g < -5) ++tipsZeroed;
    ASSERT_EQ(BinomialNoiseOf(r, 5), std::max(-8, std::min(8, 5 * v)));
  }
  for (int j = 0; j <= 15; ++j) EXPECT_EQ(histogram[j], choose(15, j)) << j;
  EXPECT_EQ(sum, -16384);  // mean 7.5 set bits, less 8
  EXPECT_EQ(blunders, 576);  // 12 or more bits: about one shot in 57
  long expectZeroed = 0;
  for (int j = 0; j <= 15; ++j) expectZeroed += (j >= 11 || j <= 5) ? choose(15, j) : 0;
  EXPECT_EQ(tipsZeroed, expectZeroed);
  EXPECT_NEAR(tipsZeroed / 32768.0, 0.210, 0.001);
}

TEST(Noise, RowsBeyondTheTablesTakeTheNearest) {
  EXPECT_EQ(NoiseRow(0), NoiseRow(1));
  EXPECT_EQ(NoiseRow(14), NoiseRow(13));
  for (int w = 0; w < 8; ++w) EXPECT_EQ(NoiseRow(13)[w], 0);
}

}  // namespace
