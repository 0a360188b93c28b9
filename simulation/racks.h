// Placing balls outside of play: the opening rack of each game, the Straight
// Pool re-racks, spotting pocketed balls on the long string, returning a
// scratched cue ball behind the head string, and the undo point of the table.
//
// Table coordinates: x across, y along the table, origin at the centre, 16.16
// ball radii. The foot spot is at y = l/2, the head spot at y = -3/4 l, the head
// string at y = -l/2 (l = tableHalfLength).
#pragma once

#include <cstdint>

#include "simulation/ball_table.h"
#include "simulation/fixed_math.h"

// A layout position of a ball that is not part of the rack.
constexpr std::int32_t kAbsentBallX = static_cast<std::int32_t>(0x80000000u);
constexpr std::int32_t kRackRowStep = 113664;  // 1.734375 radii between rows
constexpr std::int32_t kRackBallStep = 131072;  // 2.0 radii between balls of a row

constexpr int kRackLayoutCount = 6;
// One (x, y) pair per ball number; x = kAbsentBallX for a ball not racked.
struct RackLayout {
  Vec2 spot[kBallCount];
};
// Layouts: 0 practice and Straight Pool, 1 8-Ball, 2 9-Ball, 3 Rotation,
// 4 6-Ball, 5 10-Ball. rackLayoutOf[gameType] selects one.
extern RackLayout rackLayouts[kRackLayoutCount];
extern RackLayout* const rackLayoutOf[7];

// The balls whose rack positions are exchanged at random, by game type.
extern const std::uint8_t shuffleCounts[7];
extern const std::uint8_t shuffleOrders[7][15];

struct BallColour {
  std::uint8_t colour;  // colour code for the ball sprites
  std::uint8_t stripe;
};
extern const BallColour ballColours[kBallCount];

extern std::uint8_t avoidFootSpot;   // jitter also keeps balls clear of the foot spot
extern std::uint8_t rackMadeBefore;  // a rack was made before in this run
extern std::uint8_t matchFirstRack;  // set at match start, cleared by the next rack

// Rebuilds the six layouts for the current tableHalfLength (on each room load).
void BuildRackLayouts();
// The opening rack of a game: layout, pause, shuffle and jitter.
void RackBalls(int gameType);
// Straight Pool: re-racks the fourteen other balls around ball b (1-15).
void ReRackAroundBall(int b);
// Straight Pool: re-racks all fifteen object balls.
void ReRackAll();
// Puts the balls pocketed on the shot back on the long string.
void SpotPocketedBalls();
// Returns the cue ball to a free spot behind the head string.
void PlaceCueBehindHeadString();
void SaveTableState();
void RestoreTableState();

void ShuffleRack(int gameType);
// Exchanges the re-racked balls' positions at random, never moving ball b.
void ShuffleReRack(int b);
void JitterRack();
void RackPause();

// Helpers, exposed for tests and the computer opponent's planning.
int JitterOverlaps(int ball);
int CueBallOverlaps();
// Distance along the table at which ball i would just touch a ball placed at
// (spotX, spotY), plus one raw unit; 0 when they are 2.0 radii or more apart.
std::int32_t SpotOverlapOffset(std::int32_t spotX, std::int32_t spotY, int i);
// y of a free spot on the long string at or behind the foot spot, or
// kAbsentBallX when the string is full to one radius from the foot rail.
std::int32_t FindSpotBehindFootSpot(int b);
std::int32_t FindSpotBeforeFootSpot(int b);
// 1 when two centres are closer than 2.0 radii (rounded squared-distance test).
int CentresTouch(const Vec3& a, const Vec3& b);
