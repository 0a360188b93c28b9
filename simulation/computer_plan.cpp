/*
 * Holds the planning copy of the table and one buffer with three users: the spot list at the
 * bottom, the candidate batch above it and a save stack growing down from the top. Batch and stack
 * share the space between, so batchCount and saveStackPointer must be current whenever either
 * grows.
 */
#include "simulation/computer_plan.h"

#include <cstring>


Vec2 planBalls[kBallCount];
std::uint8_t lookFirstHit = 0;
std::uint8_t lookRail = 0;
std::uint32_t lookPocketed = 0;
std::int8_t lookPocketOf[kBallCount];
std::int32_t jawRattles = 0;
std::uint8_t lookReRacked = 0;

alignas(8) std::uint8_t searchBuffer[kSearchBufferSize];
std::int32_t spotCount = 0;
std::int32_t batchCount = 0;
std::size_t saveStackPointer = kSaveStackTop;
SearchMarks searchMarks = {0, kSaveStackTop, 0};

// One plan's worth of bytes is held back, so that planBalls can still be pushed once the batch is
// full.
std::int32_t BatchCapacity() {
  // While a batch is scored the stack also holds one plan per look-ahead.
  const std::size_t low = saveStackPointer - sizeof(planBalls);
  const std::size_t start = kSpotListBytes;
  if (low <= start) return 0;
  return static_cast<std::int32_t>((low - start) / sizeof(ShotCandidate));
}

void ResetSaveStack() { saveStackPointer = kSaveStackTop; }

bool SaveStackPush(const void* data, std::size_t bytes) {
  const std::size_t batchEnd = kSpotListBytes + static_cast<std::size_t>(batchCount) * sizeof(ShotCandidate);
  // The first test keeps the unsigned subtraction from wrapping; a refused push changes nothing.
  if (bytes > saveStackPointer || saveStackPointer - bytes < batchEnd) return false;
  saveStackPointer -= bytes;
  std::memcpy(searchBuffer + saveStackPointer, data, bytes);
  if (saveStackPointer < searchMarks.stackLow) searchMarks.stackLow = saveStackPointer;
  return true;
}

void SaveStackPop(void* data, std::size_t bytes) {
  // Asking for more than is stored leaves both the stack and data untouched; a null data drops the
  // bytes uncopied.
  if (saveStackPointer + bytes > kSaveStackTop) return;
  if (data != nullptr) std::memcpy(data, searchBuffer + saveStackPointer, bytes);
  saveStackPointer += bytes;
}

void SaveStackPeek(void* data, std::size_t bytes, std::size_t depth) {
  if (saveStackPointer + depth + bytes > kSaveStackTop) return;
  std::memcpy(data, searchBuffer + saveStackPointer + depth, bytes);
}

void ResetSearchMarks() { searchMarks = {kSpotListBytes, kSaveStackTop, 0}; }

void NoteBatchEnd() {
  const std::size_t end = kSpotListBytes + static_cast<std::size_t>(batchCount) * sizeof(ShotCandidate);
  if (end > searchMarks.batchEnd) searchMarks.batchEnd = end;
}

void LoadPlanFromTable() {
  for (int n = 0; n < kBallCount; ++n) {
    if (tableBalls[n].state == kPocketed) {
      // A pocketed ball keeps its slot, so ball numbers stay valid as indices.
      planBalls[n] = Vec2{kOffPlan, kOffPlan};
    } else {
      planBalls[n] = Vec2{tableBalls[n].position.x, tableBalls[n].position.y};
    }
  }
}
