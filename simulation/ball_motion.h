// Ball motion between events: the working record of each ball's current path
// segment, the cue strike that starts a shot, the closed-form integration of
// every motion state, the display interpolation and the aim-line prediction.
#pragma once

#include <cstdint>

#include "simulation/ball_table.h"
#include "simulation/computer_shot.h"
#include "simulation/snapshot_ring.h"

// One ball's path segment since its last event.
struct BallMotion {
  Quat orientation;     // at the segment start
  Vec3 position;        // at the segment start
  Vec3 direction;
  Vec3 spinAxis;
  Vec3 slipDirection;   // sliding only: unit direction of the cloth's friction (x, y)
  std::uint32_t startTime;  // absolute 8.24
  std::int32_t speed;
  std::int32_t spinRate;
  std::int32_t slipSpeed;   // sliding only: speed of the contact point over the cloth
  std::uint8_t state;
};

// Per-ball prediction cache: the ball's next table event or state change.
struct EventCacheEntry {
  std::uint32_t time;      // absolute 8.24; 0xFFFFFFFF for none
  std::uint16_t contact;   // ContactId
  std::uint16_t valid;     // 0 = must be recomputed
};

constexpr std::uint32_t kContactUnknown = 0xFFFFFFFFu;
constexpr std::uint32_t kContactNone = 0xFFFFFFFEu;

extern BallMotion ballMotion[kBallCount];
extern EventCacheEntry eventCache[kBallCount];
// contactTimes[i][j]: absolute time balls i and j touch; a pair of two
// travelling balls is kept in the row of the lower number.
extern std::uint32_t contactTimes[kBallCount][kBallCount];
// contactRowLow[i]: no time in row i that the search can still take is
// earlier (kContactNone when the row holds none); it lets the search pass
// over rows that cannot hold the earliest contact.
extern std::uint32_t contactRowLow[kBallCount];
// contactsUnknown[i]: bit j set while contactTimes[i][j] is kContactUnknown.
extern std::uint32_t contactsUnknown[kBallCount];

struct CueFrame {
  std::int32_t sinElevation;  // 2.30
  std::int32_t cosElevation;
  std::int32_t tipSide;       // 16.16 radii
  std::int32_t tipHeight;
};
extern CueFrame cueFrame;
extern std::int32_t strikeSpeed;

extern std::uint8_t motionRunning;     // balls are still moving on the table
extern std::uint8_t replayBlocked;     // the ring no longer holds a replayable shot
extern std::uint8_t computerThinking;  // the computer's look-ahead runs: positions only
// Set by runs that no display follows (SimulateToRest): a moving ball's
// orientation in a snapshot is worked out only when its path changes
// (ReloadBall) and for the last snapshot (CompleteOrientations).
extern std::uint8_t silentOrientations;
extern std::int16_t aimLineBall;       // ball whose aim line is predicted

// Shot set-up.
void StrikeCueBall();
void SetUpShot(std::int32_t speed);
void SetUpShotFrom(const ComputerShot& shot);
void CopyTableToSnapshot(std::int32_t speed);
void SetCueFromMatch();
void SetCueFromComputerShot(const ComputerShot& shot);
void StrikeVelocity();
void InitMotionRecords();

void LoadMotionRecord(const BallState& from, BallMotion* to);
void ComputeSlipDirection(BallMotion* m);

// Moves every ball on to the next event time (eventTime after simTime).
void IntegrateToEvent();
// In silent runs: ball n's orientation in the built snapshot, before its path
// changes; every ball's orientation in the current snapshot, at the end.
void CompleteOrientation(int n);
void CompleteOrientations();

// Writes the ball table for dt (8.24) after the snapshot at ball-record index
// `snapshot`; sets motionRunning when any ball moves there.
void InterpolateSnapshot(std::uint32_t snapshot, std::uint32_t dt);

// Turns an orientation by angle (16.16 radians) about a unit axis (2.30).
// Sliding balls divide the half-angle signed, the others unsigned.
Quat TurnOrientation(const Quat& q, const Vec3& axis, std::uint32_t angle, bool signedDivision);
Quat QuatMultiply(const Quat& q, const Quat& p);

// Distance (16.16) the aim-line ball rolls in direction (x, y) before its first event.
std::int32_t PredictAimLine(std::int32_t x, std::int32_t y);
