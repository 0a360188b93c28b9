// The shot driver: a shot is simulated event by event into the snapshot ring
// and shown in real time, the display showing at every frame the table at the
// time that has passed since the strike. Also the instant replay, which
// rewinds the shot just played from its end back to the strike.
#pragma once

#include <cstdint>

// All times in 4-ms game-clock units unless said.
struct ShotClock {
  std::uint32_t shotStartTime;
  std::uint32_t lastStepTime;     // last frame shown (or replay step)
  std::uint32_t replayPace;       // max(replayLength, 250): how fast the replay rewinds
  std::uint32_t replayStartTime;
  std::uint32_t replayLength;     // length of the shot being replayed
  std::uint32_t maxSlotReached;   // highest ring slot the shot got to
  std::uint32_t framesShown;
  std::uint32_t stepCount;        // searches run
  std::uint32_t lastShownTime;    // 8.24 simulation time of the last displayed table
  std::uint8_t shotFinished;
  // Bookkeeping of this driver: the search found no event (the shot is fully
  // simulated), and whether the final snapshot was committed to the ring.
  std::uint8_t simulationEnded;
  std::uint8_t finalCommitted;
};

extern ShotClock shotClock;

constexpr std::uint32_t kThirtiethSecond = 559241;  // 1/30 s in 8.24
constexpr std::uint32_t kFrameUnits = 6;            // 24 ms between frames of a running shot
constexpr std::uint32_t kReplayFrameUnits = 4;      // 16 ms between frames of a replay

// The strike and the first simulation step.
void StartShot();
// -1 when the shot is over, 1 when a new frame of the table was written into
// the ball table, 0 when there was nothing new to show.
int AdvanceShot();
// Plays the rest of the shot out at once and shows the final table.
void FinishShot();
// 0 when the ball table was updated for time t (8.24), 1 when the simulation
// must run further first.
int ShowSnapshotAt(std::uint32_t t);
void ShowNewestSnapshot();
// 0 while balls move, 1 once they have stopped; a pocketed cue ball is flagged
// as a scratch and placed behind the head string.
int EndOfShotCheck();
// 1 when the replay started, 0 when the ring no longer holds the shot.
int StartReplay();
// -1 at the end, 1 when a frame was shown, 0 when it was too early for one.
int AdvanceReplay();

// The display time of a running shot: the frame timer in 8.24 seconds.
std::uint32_t DisplayTime();
// The time of the last real snapshot of the shot in the ring (8.24).
std::uint32_t LastEventTime();
