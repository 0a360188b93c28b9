// The ball-physics constants and the table's geometry, in ball-radius units
// (16.16), and the identifiers of everything a ball can meet.
#pragma once

#include <cstdint>

#include "simulation/fixed_math.h"

// Half the playing width (x) and length (y) of the cloth, to the cushion noses.
// The room loader stores them and then calls SetUpTableGeometry.
extern std::int32_t tableHalfWidth;
extern std::int32_t tableHalfLength;

constexpr std::int32_t kSmallTableHalfWidth = 16 << 16;          // 16.0
constexpr std::int32_t kSmallTableHalfLength = 32 << 16;         // 32.0
constexpr std::int32_t kLargeTableHalfWidth = 0x133800;          // 19.21875
constexpr std::int32_t kLargeTableHalfLength = 0x267000;         // 38.4375

struct PhysicsConstants {
  std::int32_t rollingDecel;       // 3.75 (16.16) radii/s^2
  std::int32_t spinDecel;          // 30.0 (16.16) per second
  std::int32_t cushionFactor;      // 1.6875 (4.28)
  std::int32_t jawPointFactor;     // 1.4375 (4.28)
  std::int32_t jawSegmentFactor;   // 1.1875 (4.28)
  std::int32_t collisionFactor;    // 1024.0 (16.16)
  std::int32_t slideFactor;        // 256.0 (16.16) radii/s^2
  std::int32_t cushionBounceBias;  // 0.25 (16.16)
  std::int32_t cushionGripBase;    // 4.0 (16.16)
  std::int32_t cushionGripScale;   // 384, a plain multiplier (x 384 >> 8)
  std::int32_t cushionThrowScale;  // 0.5 (16.16)
  std::int32_t halfRollingDecel;   // 1.875 (16.16)
  // Derived: 5/7 and 2/7 of slideFactor, and their halves.
  std::int32_t slideFactor5of7;
  std::int32_t slideFactor5of7Half;
  std::int32_t slideFactor2of7;
  std::int32_t slideFactor2of7Half;
};

extern PhysicsConstants physicsConstants;

constexpr std::int32_t kTwoSevenths30 = 306783378;   // 2/7 in 2.30
constexpr std::int32_t kFiveSevenths30 = 766958445;  // 5/7 in 2.30

// What a ball meets in an event (one byte).
enum ContactId : std::uint8_t {
  // 0-15: another ball of that number; a ball's own number: its motion state changes.
  ContactLeftCushion = 16,   // x = 1 - w, normal (+1, 0, 0)
  ContactRightCushion = 17,  // x = w - 1, normal (-1, 0, 0)
  // 18 and 19 are never produced (their normals are zero).
  ContactHeadCushion = 20,   // y = 1 - l, normal (0, 0, +1)
  ContactFootCushion = 21,   // y = l - 1, normal (0, 0, -1)
  ContactFirstPocket = 22,   // 22-27: pocket id - 22
  ContactFirstJawSegment = 28,  // 28-39: jaw segment id - 28
  ContactFirstJawPoint = 40,    // 40-51: jaw point id - 40
};
constexpr int kPocketCount = 6;
constexpr int kJawCount = 12;

struct TableGeometry {
  // Extreme positions of a ball centre against the cushions.
  std::int32_t minY;  // 1 - l
  std::int32_t maxY;  // l - 1
  std::int32_t minX;  // 1 - w
  std::int32_t maxX;  // w - 1
  // Pockets 0, 1 head corners; 2, 3 foot corners; 4, 5 side pockets.
  Vec3 pocketDrop[kPocketCount];
  std::int32_t pocketCaptureRadius;  // 2.25
  Pair64 pocketCaptureRadiusSq;      // 2.25 x 2.25 in 32.32
  Vec3 jawPoints[kJawCount];
  Vec3 jawNormals[kJawCount];        // 2.30 unit vectors
  Vec3 cushionNormals[6];            // ContactId 16-21, 2.30
  Vec3 jawSegments[kJawCount];       // jaw point moved one radius along its normal
  // A side-cushion contact counts only for sideSpanMin <= |y| <= sideSpanMax,
  // an end-cushion contact only for |x| <= endSpanMax.
  std::int32_t sideSpanMin;
  std::int32_t sideSpanMax;
  std::int32_t endSpanMax;
  Vec2 sectionMidpoints[6];          // cushion section midpoints, for the scene
  Vec2 jawOutlines[kJawCount];       // jaw outline points, for the scene
};

extern TableGeometry tableGeometry;

// Writes the physics constants and the derived values.
void SetPhysicsConstants();
// Rebuilds every geometry item from tableHalfWidth and tableHalfLength, then
// the jaw segments, then the scene's section planes (through its hook).
void SetUpTableGeometry();
// The squared capture radius and the jaw segments from the current jaw points.
void ComputeJawSegments();
