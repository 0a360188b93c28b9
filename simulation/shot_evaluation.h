// The computer opponent's judgement of a simulated shot, on one scale of
// -10000..10000: the shooter's equity in the game. It combines the outcome by
// the rules, the value of the position left, and the probability that the shot
// succeeds (from the width of its aim window and the skill level).
#pragma once

#include <cstdint>

#include "simulation/shot_candidate.h"

extern const std::int16_t kCurveA[16];
extern const std::int16_t kCurveB[20];
extern const std::int16_t kNormalTable[310];
// 2.30 factors by skill level 1-14 (index 0-13).
extern const std::uint32_t kSkillFactors[14];

// Per-turn settings.
struct EvaluationSettings {
  std::int32_t skillIndex;  // skillLevel - 1, held to 0..13
  std::int32_t gameIndex;   // gameType - 1: 0 Straight Pool ... 5 10-Ball
};
extern EvaluationSettings evaluationSettings;
void SetEvaluationSettings();

extern std::int32_t ballsLeftShooter;
extern std::int32_t ballsLeftOpponent;
extern std::int32_t startBallsLeftShooter;
extern std::int32_t startBallsLeftOpponent;
extern std::int16_t successValue;
extern std::int16_t failureValue;
extern std::int16_t candidateScore;
extern std::uint32_t candidateDistance;
extern std::uint32_t nextShotMeasure;
extern std::int32_t bestTarget;
extern std::int32_t nextTarget;

// Game ball of the lowest-ball games as bit n for ball n, and its number.
extern std::uint32_t aiGameBallMask;
extern std::int32_t rackBallCount;
// Sets both from the game type (at match start).
void SetGameBallOf(int gameType);

std::int32_t SuccessProbability(std::uint32_t measure);  // 0..9980
std::int32_t KickProbability(std::uint32_t measure);
void CountBallsLeft();
std::int32_t BallsToReach(std::int32_t score, std::int32_t target);
// -1 foul or failed call, 0 the shooter keeps the table, 1 the turn passes legally.
int ShotOutcome(const ShotCandidate& c);
// Score of kinds 0 and 1 (not simulated); sets the distance.
std::int16_t FixedScore();
// Scores the plan after a simulated candidate with outcome o (0 or 1).
void ScorePosition(const ShotCandidate& c, int outcome);
std::int32_t NextShotValue(std::int32_t n, std::int32_t q, std::uint32_t m1);
std::int32_t SecondShotProbability();
std::int32_t ClampValue(std::int32_t v, std::int32_t n, std::int32_t q);
void ChooseEightBallTargets(int outcome, std::int32_t n);
