/*
 * Keeps the ring's read and write places: slots count snapshots, indices count ball records, and
 * the two advance together so that index = slot * 16.
 */
#include "simulation/snapshot_ring.h"

#include <cstring>

BallState snapshotRing[kRingRecords];
std::uint32_t snapshotIndex = 0;
std::uint32_t writeIndex = kBallCount;
std::uint32_t currentSlot = 0;
std::uint32_t nextSlot = 1;
std::uint32_t snapshotTimes[kSnapshotSlots];
std::uint32_t simTime = 0;
std::uint32_t pendingSnapshots = 0;

void AdvanceSnapshotRing() {
  currentSlot = nextSlot;
  nextSlot = (nextSlot + 1) % kSnapshotSlots;
  snapshotIndex = writeIndex;
  writeIndex = (writeIndex >= kLastSnapshotIndex) ? 0 : writeIndex + kBallCount;
  ++pendingSnapshots;
}

void CommitSnapshot() {
  // Meant for when the search found no event: nothing has been built here, so the resting table is
  // repeated.
  std::memcpy(BuiltSnapshot(), CurrentSnapshot(), sizeof(BallState) * kBallCount);
  snapshotTimes[nextSlot] = kTimeForever;
  AdvanceSnapshotRing();
}
