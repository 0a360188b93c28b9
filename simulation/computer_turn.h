// The computer opponent's turn: a search over candidate shots for one or more
// cue-ball spots, each candidate solved into a stroke, played silently through
// the real simulation on the planning table and scored; the best stroke is
// spoiled a little by skill noise at the end. The search runs one step per
// frame: StartComputerTurn once, then PollComputerTurn until it returns 1.
// A step is a batch set-up or one speed of one candidate, so that no step
// runs more than one silent simulation; a long simulation is carried on over
// the polls that follow, a bounded amount of work in each.
#pragma once

#include <cstdint>

#include "simulation/computer_shot.h"
#include "simulation/computer_plan.h"
#include "simulation/shot_candidate.h"

// Strokes the simulation is given are held to the player's cue limit.
constexpr std::int32_t kMaxStrokeSpeed = 0x2800000;   // 640.0
constexpr std::int32_t kMaxSolvedSpeed = 0x3000000;   // 768.0: solved faster is rejected

extern ShotCandidate computerCandidate;
extern std::uint8_t computerThinking;  // (declared with the ball motion)
extern std::int32_t candidatesLeft;    // cue-ball spots still to search
extern std::int32_t batchLeft;         // candidates left in the current batch

// Skill tables, by level 1-14 (levels past the defined rows take the last one).
std::int32_t SpeedTries(int level);
std::int32_t SpeedStep(int level);
std::int32_t BreakSpeedCut(int level);
extern const ComputerShot kBreakRecords[3];  // Straight Pool, 8-Ball, the lowest-ball games

// What the turn did, for the overlay's tools and the benchmarks.
struct ComputerTurnStats {
  std::uint32_t polls;
  std::uint32_t batches;
  std::uint32_t candidatesPerBatch[kMaxSpots];
  std::uint32_t candidatesTried;
  std::uint32_t speedTries;          // strokes scored (look-ahead or fixed score)
  std::uint32_t lookAheadShots;
  std::uint64_t eventsSimulated;
  std::uint32_t lookAheadWatchdogs;  // look-aheads stopped by the step limit
  std::uint32_t lookAheadPolls;      // polls that carried on a look-ahead begun before
  std::uint8_t fallback;             // no candidate beat -10000: the safe hit was chosen
  std::uint8_t breakShot;
};
extern ComputerTurnStats computerTurnStats;

void StartComputerTurn();
// 1 when computerShot holds the chosen shot (the table is then restored).
int PollComputerTurn();
// Abandons a turn in progress: the table as it was, no thinking state left.
void CancelComputerTurn();

void ComputerBreakShot();
void InitCandidateSearch();
int ThinkStep();
// One speed of the current candidate (rejected candidates take a step of their
// own), or the next part of its look-ahead.
void ScoreCandidates();
// candidateScore holds the stroke's score: kept when it is the best so far.
void TakeScoredStroke(const ShotCandidate& c);
// 1 when the candidate is rejected; otherwise computerShot holds its stroke.
int EvaluateCandidate(const ShotCandidate& c);
// The look-ahead of the stroke in computerShot: false when the candidate has a
// fixed score (in candidateScore); otherwise the simulation is set up, run by
// RunLookAheadSteps (true once the balls are at rest or the watchdog stopped
// them; false when the poll's work is used up) and scored by EndLookAhead.
bool BeginLookAhead(const ShotCandidate& c);
bool RunLookAheadSteps();
void EndLookAhead(const ShotCandidate& c);
// The whole silent simulation of computerShot from the plan: the plan then
// holds where the balls came to rest.
void SimulateCandidate();
void BeginSimulation();
void EndSimulation();
