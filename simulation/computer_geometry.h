// The computer opponent's shot geometry on the planning table: aiming points
// in the pockets, aim windows (the directions in which a ball can be sent to a
// target without touching another ball) and the per-ball pocket windows.
//
// A window is a pair of 2.30 unit directions (a, b) with a the counter-clockwise
// limit; its measure is their dot product: 1.0 for a closed window, smaller for
// a wider one, and "best" always means the smallest measure.
#pragma once

#include <cstdint>

#include "simulation/ball_table.h"
#include "simulation/fixed_math.h"

struct AimWindow {
  Vec2 a;  // counter-clockwise limit
  Vec2 b;  // clockwise limit
};

constexpr std::uint32_t kNoWindow = 0x7FFFFFFF;  // measure of "none"
constexpr std::int32_t kNoBall = 0;

// One aiming point per pocket, and the two mouth points (and for corner
// pockets the two far points) between which a ball must pass.
extern Vec2 pocketTargets[6];
extern Vec2 pocketMouths[6][2];
extern Vec2 pocketFarPoints[6][2];

// Per ball: bit k set when pocket k cannot be reached; and the windows.
extern std::uint8_t pocketBlocked[kBallCount];
extern AimWindow pocketWindows[kBallCount][6];
constexpr std::size_t kPocketDataBytes = sizeof(pocketBlocked) + sizeof(pocketWindows);

void ComputePocketTargets();

std::uint32_t WindowMeasure(const AimWindow& w);  // dot product, may be negative as unsigned
// The window middle (sum of the halves of the two limits), normalised.
Vec2 WindowMiddle(const AimWindow& w);
// Puts the counter-clockwise limit first.
void OrientWindow(AimWindow* w);

// Narrows the window by an obstacle at v from the moving ball; true when closed.
bool NarrowWindow(AimWindow* w, Vec2 v);
// The two directions in which `from` just touches a ball at d from it.
void TangentDirections(Vec2 d, Vec2* ccw, Vec2* cw);
// Obstruction of the path from ball `from` to ball `target` within w; true when blocked.
// With mirrorLine >= 0 the mirror images of the balls across that line (1 x = 1 - w,
// 2 x = w - 1, 3 y = 1 - l, 4 y = l - 1) are the obstacles.
bool PathBlocked(int from, int target, AimWindow* w, Vec2 fromPos, int mirrorLine = -1);
// Window in which `from` hits `ball`; true when it closed.
bool HitWindow(int from, int ball, AimWindow* w);
// The window of a ball `mover` at `moverPos` that sends `ball` along its window
// `sendWindow`; false when it cannot.
bool DriveWindow(int mover, Vec2 moverPos, int ball, const AimWindow& sendWindow, AimWindow* out);
// The cue ball (planBalls[0]) reaches `ball` so that it leaves along the window.
bool CueReaches(int ball, const AimWindow& ballWindow, AimWindow* cueWindow);

// Pocket window of a ball; false when the pocket is excluded or the window closes.
bool PocketWindow(int ball, int pocket, AimWindow* w);
void BuildPocketWindows();
// The same, built ball by ball when first asked for (by BestPocketWindow,
// BestComboWindow or EnsurePocketWindows): the evaluation's rebuild after a
// look-ahead, which needs the windows of a few balls only.
void InvalidatePocketWindows();
void EnsurePocketWindows(int ball);
// All windows are current (after a restore from the save stack).
void MarkPocketWindowsBuilt();
// Smallest pocket-window measure the cue ball can use, and its pocket (kNoWindow, -1).
std::uint32_t BestPocketWindow(int ball, int* pocket);
std::uint32_t BestComboWindow(int first, int second);
void FindTwoLowest(int* lowest, int* next);
bool InRackBand(std::int32_t x, std::int32_t y);
// Distance the ball's centre can travel along unit direction d (2.30).
std::int32_t FreeDistance(int ball, Vec2 d);
// Mirror of a point across a cushion line (1-4 as in PathBlocked).
Vec2 MirrorPoint(Vec2 p, int line);
