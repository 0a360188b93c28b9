// The computer opponent's working state: the planning table the search moves
// balls on, the results of a silent look-ahead, and the search buffer with
// its three areas (cue-ball spots, the candidate batch, and the save stack
// that grows down from kSaveStackTop).
#pragma once

#include <cstddef>
#include <cstdint>

#include "simulation/ball_table.h"
#include "simulation/fixed_math.h"
#include "simulation/shot_candidate.h"

// A ball off the plan has x = y = kOffPlan.
constexpr std::int32_t kOffPlan = static_cast<std::int32_t>(0x80000000u);

extern Vec2 planBalls[kBallCount];
inline bool OnPlan(int n) { return planBalls[n].x != kOffPlan; }

// What the last look-ahead saw.
extern std::uint8_t lookFirstHit;    // first ball the cue ball touched, 0 if none
extern std::uint8_t lookRail;        // a cushion, pocket or jaw met after the first hit
extern std::uint32_t lookPocketed;   // bit n for ball n
extern std::int8_t lookPocketOf[kBallCount];  // pocket 0-5 or -1
extern std::int32_t jawRattles;      // object-ball jaw-point contacts after the first hit
extern std::uint8_t lookReRacked;    // the plan was re-racked after the shot

// The search buffer (allocated once for the program's life).
constexpr std::size_t kSearchBufferSize = 100000;
constexpr std::size_t kSaveStackTop = 65024;
constexpr int kMaxSpots = 8;
constexpr std::size_t kSpotListBytes = kMaxSpots * sizeof(Vec2);
alignas(8) extern std::uint8_t searchBuffer[kSearchBufferSize];

// Cue-ball spots at the start of the buffer.
inline Vec2* SpotList() { return reinterpret_cast<Vec2*>(searchBuffer); }
extern std::int32_t spotCount;

// The candidate batch right behind the spot list.
inline ShotCandidate* BatchStart() { return reinterpret_cast<ShotCandidate*>(searchBuffer + kSpotListBytes); }
extern std::int32_t batchCount;      // candidates in the current batch
// Most candidates a batch may hold: the batch never reaches the lowest byte
// the save stack can occupy while the batch is scored.
std::int32_t BatchCapacity();

// The save stack: pushes copy bytes below the current top.
extern std::size_t saveStackPointer;  // offset of the newest byte pushed
void ResetSaveStack();
// False (and nothing pushed) when the push would reach the batch area.
bool SaveStackPush(const void* data, std::size_t bytes);
// Copies the newest `bytes` back to `data` and drops them.
void SaveStackPop(void* data, std::size_t bytes);
// Copies bytes saved `depth` bytes above the stack pointer without popping.
void SaveStackPeek(void* data, std::size_t bytes, std::size_t depth);

// High-water marks of one turn: the farthest the batch reached and the
// lowest the save stack went (byte offsets in the buffer).
struct SearchMarks {
  std::size_t batchEnd;
  std::size_t stackLow;
  std::uint32_t batchesCapped;  // batches cut short at the capacity
};
extern SearchMarks searchMarks;
void ResetSearchMarks();
void NoteBatchEnd();

// Loads the plan from the ball table (balls off the table as kOffPlan).
void LoadPlanFromTable();
