// The ring of table snapshots a shot is recorded in: the simulation writes one
// snapshot per event time, the display walks them in real time.
#pragma once

#include <cstdint>

#include "simulation/ball_table.h"
#include "simulation/fixed_math.h"

// One ball in one snapshot.
struct BallState {
  std::uint8_t state;  // MotionState
  Vec3 position;       // 16.16, height 0
  Vec3 direction;      // unit direction of travel, 2.30
  std::int32_t speed;  // 16.16 radii per second, >= 0
  Vec3 spinAxis;       // unit axis of the angular velocity, 2.30
  std::int32_t spinRate;  // 16.16 radians per second
  Quat orientation;
};
static_assert(sizeof(BallState) == 64, "256 snapshots of 16 balls fill 262144 bytes");

constexpr int kSnapshotSlots = 256;
constexpr std::uint32_t kRingRecords = kSnapshotSlots * kBallCount;  // 4096
constexpr std::uint32_t kLastSnapshotIndex = kRingRecords - kBallCount;  // 4080
constexpr std::uint32_t kTimeForever = 0xFFFFFFFFu;

// The ring lives for the program's life (262,144 bytes).
extern BallState snapshotRing[kRingRecords];
extern std::uint32_t snapshotIndex;  // ball-record index of the newest committed snapshot
extern std::uint32_t writeIndex;     // ball-record index of the snapshot being built
extern std::uint32_t currentSlot;
extern std::uint32_t nextSlot;
extern std::uint32_t snapshotTimes[kSnapshotSlots];  // absolute 8.24 time of each slot
extern std::uint32_t simTime;         // 8.24 time of the newest snapshot; 0 at the strike
extern std::uint32_t pendingSnapshots;

inline BallState* CurrentSnapshot() { return &snapshotRing[snapshotIndex]; }
inline BallState* BuiltSnapshot() { return &snapshotRing[writeIndex]; }

// Moves the ring on by one slot: the built snapshot becomes the current one.
void AdvanceSnapshotRing();

// Copies the current snapshot into the one being built, times it "for ever"
// (the final table of a shot) and advances the ring.
void CommitSnapshot();
