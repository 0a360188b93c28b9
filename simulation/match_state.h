// The record of the game in progress and the game enumerations shared by the
// whole program: physics reads the cue parameters, the referee writes scores and
// verdicts, the computer opponent, the scene and the front end read it.
#pragma once

#include <cstdint>

#include "platform/types.h"
#include "simulation/fixed_math.h"

enum GameType : std::int16_t {
  GamePractice = 0,
  GameStraightPool = 1,
  GameEightBall = 2,
  GameNineBall = 3,
  GameRotation = 4,
  GameSixBall = 5,
  GameTenBall = 6,
};
constexpr int kGameTypeCount = 7;

enum PlayMode : std::int16_t {
  PlayPractice = 0,     // no referee at all
  PlayTwoPlayers = 1,   // two players taking turns on one handset
  PlayVsComputer = 2,   // side 1 is the computer opponent
};

// Bits of MatchState::flags.
enum ShotFlags : std::uint8_t {
  ShotBreak = 1,           // the next shot is the break of a fresh rack
  ShotBallInHand = 2,      // the next shooter may place the cue ball
  ShotBehindHeadString = 4,// ... only behind the head string
  ShotMatchOver = 8,       // the play controller ends the match after this shot
};

enum Verdict : std::uint8_t {
  VerdictNone = 0,
  VerdictGameEnded = 1,
  VerdictScratch = 2,
  VerdictFoul = 3,
  VerdictMiscall = 4,
  VerdictMatchConceded = 6,
};

enum VerdictReason : std::uint8_t {
  ReasonScratch = 0,
  ReasonSide0Wins = 1,
  ReasonSide1Wins = 2,
  ReasonSide0Loses = 3,
  ReasonSide1Loses = 4,
  ReasonSide0Resigns = 5,
  ReasonSide1Resigns = 6,
  ReasonLowBallNotFirst = 7,
  ReasonNoRail = 8,
  ReasonIllegalBreak = 9,
  ReasonOwnGroupNotFirst = 10,
  ReasonEightNotFirst = 11,
  ReasonNoBallHit = 12,
};

// Ball masks: bit (15 - n) for ball n.
constexpr std::uint32_t BallBit(int n) { return 0x8000u >> n; }
constexpr std::uint32_t kCueBallMask = 0x8000;
constexpr std::uint32_t kSolidsMask = 0x7F00;
constexpr std::uint32_t kEightBallMask = 0x0080;
constexpr std::uint32_t kStripesMask = 0x007F;

struct MatchState {
  Vec3 viewAxes[3];          // the play view's three axes, each negated
  Vec3 aimDirection;         // unit aiming direction (x, 0, y), 2.30
  std::int32_t tipSide;      // sideways cue-tip offset, 16.16 radii
  std::int32_t tipHeight;    // vertical cue-tip offset, 16.16 radii
  std::int32_t cueDistance;  // cue stick behind the cue ball, 16.16
  std::int32_t cueElevation; // elevation angle of the cue
  std::int32_t tipDepth;     // depth of the tip's contact, 16.16
  std::int32_t shotSpeed;    // 16.16 radii per second, at most 640.0
  std::int8_t shooter;       // side to shoot next, 0 or 1
  std::int8_t breaker;       // side that broke the current rack
  std::int16_t score[2];
  std::int16_t gamesWon[2];
  std::int16_t fouls[2];     // consecutive fouls
  std::int16_t pointsToWin;  // Straight Pool
  std::int16_t raceLength;   // games that win the match
  std::uint8_t verdict;      // Verdict of the last shot
  std::uint8_t reason;       // VerdictReason of the last shot
  std::uint8_t flags;        // ShotFlags for the next shot
  std::int8_t groupOwner;    // 8-Ball: 0 open; k + 1: side k owns the solids
  std::int16_t pocketedThisShot;  // ball mask
  std::int16_t keptBall;          // Straight Pool re-rack: ball number x 32
  Vec3 reRackCuePosition;
  Vec3 reRackBallPosition;
  Vec3 viewTarget;                // reference point of the play view
  Vec3 reservedAxes[3];           // carried and saved, never read
  std::int32_t reservedWords[3];  // carried and saved, never read
  std::int16_t reservedShort;     // carried and saved, never read
  std::int32_t aimAngle;          // 18-bit turn
};

extern MatchState match;       // the live record
extern MatchState savedMatch;  // the undo copy
extern std::int16_t gameType;  // GameType
extern std::int16_t playMode;  // PlayMode

// "Practice", "Straight", "8-Ball", "9-Ball", "Rotation", "6-Ball", "10-Ball";
// null outside 0..6.
const WCHAR* GameTypeDisplayName(int type);
