/*
 * Fills the shared constants and table geometry that the ball physics reads. SetPhysicsConstants
 * stands alone, while SetUpTableGeometry works from the two half sizes, so it must run again
 * whenever they change. It places points and normals first, then calls ComputeJawSegments, which
 * reads them, and last the scene hook.
 */
#include "simulation/table_geometry.h"

#include "simulation/sim_hooks.h"

std::int32_t tableHalfWidth = kSmallTableHalfWidth;
std::int32_t tableHalfLength = kSmallTableHalfLength;
PhysicsConstants physicsConstants;
TableGeometry tableGeometry;

namespace {

constexpr std::int32_t kOne = 0x10000;
constexpr std::int32_t kCornerDrop = 57344;        // 0.875
constexpr std::int32_t kSideDrop = 147456;         // 2.25
constexpr std::int32_t kCaptureRadius = 147456;    // 2.25
constexpr std::int32_t kSideJaw = 176640;          // 2.6953125
constexpr std::int32_t kCornerJaw = 206080;        // 3.14453125
constexpr std::int32_t kSpanInset = 2;             // spans lie 2/65536 inside the jaw points

// Same order as jawPoints: 0-3 at the side pockets, 4-11 at the corners. Entry 0 is about (0.3156,
// -0.9489) in x and y, pointing from its jaw into the table and towards the middle of the pocket
// mouth.
constexpr Vec3 kJawNormals[kJawCount] = {
    {338831054, 0, -1018879297},  {338831054, 0, 1018879297},  {-338831054, 0, -1018879297},
    {-338831054, 0, 1018879297},  {846977594, 0, -659962468},  {-659962468, 0, 846977594},
    {846977594, 0, 659962468},    {-659962468, 0, -846977594}, {-846977594, 0, -659962468},
    {659962468, 0, 846977594},    {-846977594, 0, 659962468},  {659962468, 0, -846977594},
};

constexpr Vec3 kCushionNormals[6] = {
    {kUnitOne, 0, 0}, {-kUnitOne, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, kUnitOne}, {0, 0, -kUnitOne},
};

// 5/7 or 2/7 of a value: 64-bit product, unsigned division by 7.
std::int32_t Sevenths(std::int32_t value, std::uint32_t numerator) {
  // The value is taken as unsigned, so it must not be negative, and the division rounds down:
  // 16777216 gives 11983725 for 5/7 and 4793490 for 2/7, together one short of the whole.
  std::uint64_t product = static_cast<std::uint64_t>(static_cast<std::uint32_t>(value)) * numerator;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(product / 7));
}

}  // namespace

void SetPhysicsConstants() {
  PhysicsConstants& k = physicsConstants;
  k.rollingDecel = 0x3C000;
  k.spinDecel = 0x1E0000;
  k.cushionFactor = 0x1B000000;
  k.jawPointFactor = 0x17000000;
  k.jawSegmentFactor = 0x13000000;
  k.collisionFactor = 0x4000000;
  k.slideFactor = 0x1000000;
  k.cushionBounceBias = 0x4000;
  k.cushionGripBase = 0x40000;
  k.cushionGripScale = 0x180;
  k.cushionThrowScale = 0x8000;
  // Written out rather than derived, so it must be changed along with rollingDecel.
  k.halfRollingDecel = 0x1E000;
  k.slideFactor5of7 = Sevenths(k.slideFactor, 5);
  k.slideFactor5of7Half = k.slideFactor5of7 >> 1;
  k.slideFactor2of7 = Sevenths(k.slideFactor, 2);
  k.slideFactor2of7Half = k.slideFactor2of7 >> 1;
}

void ComputeJawSegments() {
  TableGeometry& g = tableGeometry;
  g.pocketCaptureRadius = kCaptureRadius;
  // 147456 squared is 21743271936, too large for 32 bits, hence the 64-bit pair.
  SMul64(kCaptureRadius, kCaptureRadius, &g.pocketCaptureRadiusSq);
  for (int j = 0; j < kJawCount; ++j) {
    // A 2.30 normal times 1.0 gives the normal in 16.16, the offset from the jaw point to the
    // centre of a ball touching it.
    g.jawSegments[j].x = g.jawPoints[j].x + FixMul30(g.jawNormals[j].x, kOne);
    g.jawSegments[j].h = g.jawPoints[j].h + FixMul30(g.jawNormals[j].h, kOne);
    g.jawSegments[j].y = g.jawPoints[j].y + FixMul30(g.jawNormals[j].y, kOne);
  }
}

void SetUpTableGeometry() {
  TableGeometry& g = tableGeometry;
  const std::int32_t w = tableHalfWidth;
  const std::int32_t l = tableHalfLength;

  // A ball centre stops one radius short of the cushion nose: a half width of 16 lets x run from
  // -15 to 15.
  g.minY = kOne - l;
  g.maxY = l - kOne;
  g.minX = kOne - w;
  g.maxX = w - kOne;

  g.pocketDrop[0] = {-w - kCornerDrop, 0, -l - kCornerDrop};
  g.pocketDrop[1] = {w + kCornerDrop, 0, -l - kCornerDrop};
  g.pocketDrop[2] = {-w - kCornerDrop, 0, l + kCornerDrop};
  g.pocketDrop[3] = {w + kCornerDrop, 0, l + kCornerDrop};
  g.pocketDrop[4] = {-w - kSideDrop, 0, 0};
  g.pocketDrop[5] = {w + kSideDrop, 0, 0};

  g.jawPoints[0] = {-w, 0, kSideJaw};
  g.jawPoints[1] = {-w, 0, -kSideJaw};
  g.jawPoints[2] = {w, 0, kSideJaw};
  g.jawPoints[3] = {w, 0, -kSideJaw};
  // On the small table, 3.14453125 - 32 puts this jaw at y = -28.85546875.
  g.jawPoints[4] = {-w, 0, kCornerJaw - l};
  g.jawPoints[5] = {kCornerJaw - w, 0, -l};
  g.jawPoints[6] = {-w, 0, l - kCornerJaw};
  g.jawPoints[7] = {kCornerJaw - w, 0, l};
  g.jawPoints[8] = {w, 0, kCornerJaw - l};
  g.jawPoints[9] = {w - kCornerJaw, 0, -l};
  g.jawPoints[10] = {w, 0, l - kCornerJaw};
  g.jawPoints[11] = {w - kCornerJaw, 0, l};

  for (int j = 0; j < kJawCount; ++j) g.jawNormals[j] = kJawNormals[j];
  for (int c = 0; c < 6; ++c) g.cushionNormals[c] = kCushionNormals[c];

  // Each bound reaches 2/65536 past the jaw point towards the pocket, so a contact exactly level
  // with the jaw still falls within the span.
  g.sideSpanMin = kSideJaw - kSpanInset;
  g.sideSpanMax = l - (kCornerJaw - kSpanInset);
  g.endSpanMax = w - (kCornerJaw - kSpanInset);

  g.sectionMidpoints[0] = {0, -l};
  g.sectionMidpoints[1] = {-w, -l / 2};
  g.sectionMidpoints[2] = {w, -l / 2};
  g.sectionMidpoints[3] = {-w, l / 2};
  g.sectionMidpoints[4] = {0, l};
  g.sectionMidpoints[5] = {w, l / 2};

  constexpr std::int32_t a = 0x10100;   // 1.00390625
  constexpr std::int32_t b = 109312;    // 1.66796875
  constexpr std::int32_t c = 123904;    // 1.890625
  // Numbered differently from jawPoints: the first two lie at the head end, not at a side pocket.
  const Vec2 outlines[kJawCount] = {
      {a - w, -l - b}, {w - a, -l - b}, {-w - b, -c}, {-w - b, a - l}, {w + b, -c}, {w + b, a - l},
      {-w - b, c},     {-w - b, l - a}, {a - w, l + b}, {w - a, l + b}, {w + b, c}, {w + b, l - a},
  };
  for (int j = 0; j < kJawCount; ++j) g.jawOutlines[j] = outlines[j];

  ComputeJawSegments();
  CallInstallSectionPlanes();
}
