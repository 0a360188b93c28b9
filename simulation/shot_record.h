// The referee's bookkeeping of the shot in progress. The physics fills in the
// facts as events happen; the referee resets it at the start of each shot and
// reads it when the balls have stopped.
#pragma once

#include <cstdint>

#include "simulation/ball_table.h"

struct ShotRecord {
  std::uint8_t shotStartFlags;       // MatchState::flags when the shot began
  std::int8_t scratch;               // 1 when the cue ball was pocketed
  std::int8_t firstBallHit;          // first ball the cue ball touched, 0 if none
  std::int8_t railAfterContact[16];  // ball n met a cushion, jaw or pocket after the first contact
  std::int8_t pocketOfBall[16];      // pocket 0-5 ball n fell into this shot, -1 if none
  std::int8_t lowestBall;            // lowest object ball on the table at the start, 0 if none
  std::int8_t railContactCount;      // balls with railAfterContact set
  std::int32_t pocketedCount;        // balls on the table at the start and off it now
  std::uint32_t onTableMask;         // complement of the mask of balls off the table
  std::int8_t foulThisShot;          // 8-Ball contact foul of this shot
  std::uint32_t firstHitTime;        // 8.24 time after the strike of the first ball contact, ~0 if none
  TableBall judgedBalls[kBallCount]; // ball table as it stood when Straight Pool judging began
};

extern ShotRecord shotRecord;

// Further inputs of the referee, set by the front end.
extern std::int32_t calledEightPocket;  // pocket called for the eight ball
extern std::uint32_t gameBallMask;      // 9-Ball 0x0040, 6-Ball 0x0200, 10-Ball 0x0020
extern std::uint8_t rampingOpponent;    // the opponent's level ramps up
