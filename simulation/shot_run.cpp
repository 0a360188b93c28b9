/*
 * Runs the simulation ahead into the snapshot ring while the display follows the clock behind it.
 * StartShot comes first; AdvanceShot is then called again and again until it returns -1, or
 * FinishShot cuts the wait short. ShowSnapshotAt and ShowNewestSnapshot turn ring entries into the
 * displayed table. StartReplay and AdvanceReplay read the same ring backwards, so they depend on
 * the strike's snapshot not having been overwritten.
 */
#include "simulation/shot_run.h"

#include "simulation/ball_motion.h"
#include "simulation/event_prediction.h"
#include "simulation/event_resolution.h"
#include "simulation/game_clock.h"
#include "simulation/racks.h"
#include "simulation/shot_facts.h"
#include "simulation/shot_record.h"
#include "simulation/simulate_to_rest.h"
#include "simulation/snapshot_ring.h"

ShotClock shotClock;

namespace {

// A shot is simulated to rest within this many searches; FinishShot stops
// there rather than run on without end should the physics never come to rest.
constexpr std::uint32_t kFinishStepLimit = kDefaultSimulateLimits.maxSteps;

// One search for the next events, with the driver's bookkeeping. Returns 1 when
// events were found.
int Search() {
  FindNextEvents();
  ++shotClock.stepCount;
  // nextSlot falls back to 0 after 255, so the highest value is kept: once it reaches 255,
  // StartReplay refuses the shot until the next StartShot.
  if (nextSlot > shotClock.maxSlotReached) shotClock.maxSlotReached = nextSlot;
  return eventCount != 0 ? 1 : 0;
}

void Step() {
  RecordShotFacts();
  RunSimulationStep();
}

int ShowFrame(std::uint32_t t) {
  if (ShowSnapshotAt(t) != 0) return 0;
  ++shotClock.framesShown;
  return 1;
}

}  // namespace

std::uint32_t DisplayTime() { return ScaledElapsed() * static_cast<std::uint32_t>(kClockUnitTime); }

// After AdvanceShot commits the final table, currentSlot carries kTimeForever, so the last real
// time sits one slot back; from slot 0 that is (0 + 255) % 256 = 255. FinishShot itself commits
// nothing, so there currentSlot is already the right one.
std::uint32_t LastEventTime() {
  const std::uint32_t slot = shotClock.finalCommitted ? (currentSlot + kSnapshotSlots - 1) % kSnapshotSlots
                                                      : currentSlot;
  return snapshotTimes[slot];
}

void StartShot() {
  soundsMuted = 0;
  shotClock.lastShownTime = 0;
  shotClock.framesShown = 0;
  shotClock.stepCount = 0;
  shotClock.maxSlotReached = 0;
  shotClock.shotFinished = 0;
  shotClock.simulationEnded = 0;
  shotClock.finalCommitted = 0;
  StrikeCueBall();
  replayBlocked = 0;
  shotClock.shotStartTime = shotClock.lastStepTime = GameTime();
  ResumeGameClock();
  ResetFrameTimer();
  if (Search()) Step();
  shotClock.lastStepTime = GameTime();
  PauseGameClock();
}

int AdvanceShot() {
  if (EndOfShotCheck() == 1) {
    replayBlocked = 0;
    shotClock.shotFinished = 1;
    return -1;
  }
  while (!shotClock.simulationEnded) {
    // A full ring holds the search back, since another step would overwrite a snapshot still to be
    // displayed. The loop then polls the clock until a frame is shown and ShowSnapshotAt lowers
    // pendingSnapshots.
    if (pendingSnapshots < kSnapshotSlots) {
      if (!Search()) {
        // The copy is timed kTimeForever, so later display times fall before it and ShowSnapshotAt
        // keeps interpolating from the last real snapshot.
        CommitSnapshot();
        shotClock.simulationEnded = 1;
        shotClock.finalCommitted = 1;
        break;
      }
      Step();
    }
    const std::uint32_t now = GameTime();
    if (now - shotClock.lastStepTime >= kFrameUnits) {
      shotClock.lastStepTime = now;
      if (ShowFrame(DisplayTime())) return 1;
    }
  }
  return ShowFrame(DisplayTime());
}

void FinishShot() {
  std::uint32_t steps = 0;
  while (!shotClock.simulationEnded && steps < kFinishStepLimit) {
    if (!Search()) {
      shotClock.simulationEnded = 1;
      break;
    }
    Step();
    ++steps;
  }
  // The final table is always shown, however little time it is past the last
  // frame, and the balls are known to rest: the end of the shot is checked on
  // the table the referee will judge.
  ShowNewestSnapshot();
  shotClock.lastShownTime = snapshotTimes[currentSlot];
  // Cleared before the check, because EndOfShotCheck returns early while it is set and a pocketed
  // cue ball would go unflagged.
  motionRunning = 0;
  EndOfShotCheck();
  shotClock.shotFinished = 1;
}

int ShowSnapshotAt(std::uint32_t t) {
  std::uint32_t slot = currentSlot;
  std::uint32_t index = snapshotIndex;
  const std::uint32_t newest = snapshotTimes[slot];
  pendingSnapshots = 1;
  if (t < newest) {
    // Walk back to the snapshot the time falls after. The ring holds at most
    // 256 snapshots, so the walk ends at the oldest one still held.
    std::uint32_t count = 1;
    while (snapshotTimes[slot] > t && count < kSnapshotSlots) {
      slot = (slot + kSnapshotSlots - 1) % kSnapshotSlots;
      // Slot and record index step back together, by 1 and by 16 records: slot 0 with index 0 goes
      // to slot 255 with index 4080.
      index = index >= kBallCount ? index - kBallCount : kLastSnapshotIndex;
      ++count;
    }
    pendingSnapshots = count;
    const std::uint32_t from = snapshotTimes[slot];
    InterpolateSnapshot(index, t >= from ? t - from : 0);
    shotClock.lastShownTime = t;
    return 0;
  }
  // The time is at or past the newest snapshot, so that table is shown only if it lies at least
  // 1/30 s after the last one shown; otherwise the caller must simulate further.
  if (newest - shotClock.lastShownTime < kThirtiethSecond) return 1;
  ShowNewestSnapshot();
  shotClock.lastShownTime = newest;
  return 0;
}

void ShowNewestSnapshot() {
  const BallState* snap = CurrentSnapshot();
  for (int n = 0; n < kBallCount; ++n) {
    const BallState& s = snap[n];
    TableBall& t = tableBalls[n];
    t.state = s.state;
    if (s.state == kPocketed) continue;
    const bool same = s.position.x == t.position.x && s.position.y == t.position.y &&
                      s.orientation.w == t.orientation.w && s.orientation.x == t.orientation.x &&
                      s.orientation.h == t.orientation.h && s.orientation.y == t.orientation.y;
    if (same) {
      t.redraw = 0;
    } else {
      t.redraw = 1;
      t.position = s.position;
      t.orientation = s.orientation;
    }
  }
}

int EndOfShotCheck() {
  if (motionRunning) return 0;
  if (tableBalls[kCueBall].state != kPocketed) return 1;
  shotRecord.scratch = 1;
  PlaceCueBehindHeadString();
  return 1;
}

int StartReplay() {
  shotClock.shotStartTime = shotClock.lastStepTime = GameTime();
  if (replayBlocked || shotClock.maxSlotReached >= 255) return 0;
  shotClock.replayLength = shotClock.shotFinished ? LastEventTime() / static_cast<std::uint32_t>(kClockUnitTime)
                                                  : ScaledElapsed();
  shotClock.shotStartTime = shotClock.lastStepTime = GameTime();
  replayBlocked = 1;
  motionRunning = 1;
  // A length of 1000 rewinds in 250 units (1 s), with 1000 - 125 * 1000 / 250 = 500 left halfway.
  // The floor of 250 lets a length of 100 rewind at real speed, in 100 units.
  shotClock.replayPace = shotClock.replayLength > 250 ? shotClock.replayLength : 250;
  shotClock.replayStartTime = GameTime();
  return 1;
}

int AdvanceReplay() {
  const std::uint32_t now = GameTime();
  if (now - shotClock.lastStepTime < kReplayFrameUnits) return 0;
  shotClock.lastStepTime = now;
  // Signed 64-bit, since a late call can push the remainder below zero, and that ends the replay.
  const std::int64_t elapsed = static_cast<std::int64_t>(now - shotClock.replayStartTime);
  const std::int64_t left =
      static_cast<std::int64_t>(shotClock.replayLength) - elapsed * shotClock.replayPace / 250;
  if (left < 1) {
    ShowSnapshotAt(0);  // the table at the strike
    motionRunning = 0;
    return -1;
  }
  return ShowSnapshotAt(static_cast<std::uint32_t>(left) * static_cast<std::uint32_t>(kClockUnitTime)) == 0 ? 1
                                                                                                              : 0;
}
