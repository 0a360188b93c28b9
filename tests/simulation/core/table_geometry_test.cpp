/*
 * Recomputes the table geometry in floating point, in ball radii, and compares it with the
 * fixed-point results. Each geometry test writes tableHalfWidth and tableHalfLength or relies on
 * those already set, calls SetUpTableGeometry, then reads the global tableGeometry. Changing the
 * sizes alone therefore does nothing until the next setup call. Positions are 16.16 values and
 * normals carry 30 fraction bits. The physics constants have their own setup call and are checked
 * last.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "simulation/sim_hooks.h"
#include "simulation/table_geometry.h"

namespace {

// Independent model: the table described in ball radii, as real numbers.
constexpr double kRaw = 65536.0;
// Converts radii to 16.16, rounding to nearest: 2.25 becomes 147456. The table sizes and offsets
// used here are whole multiples of 1/65536, so exact equality can be demanded.
std::int32_t Fix(double v) { return static_cast<std::int32_t>(std::lround(v * kRaw)); }

struct Size {
  double w, l;
};

// Checks a point on the table plane, where h must be exactly zero.
void ExpectPoint(const Vec3& got, double x, double y, const char* what, int index) {
  EXPECT_EQ(got.x, Fix(x)) << what << " " << index;
  EXPECT_EQ(got.h, 0) << what << " " << index;
  EXPECT_EQ(got.y, Fix(y)) << what << " " << index;
}

class TableGeometryTest : public ::testing::TestWithParam<Size> {};

TEST_P(TableGeometryTest, EqualsAnIndependentRecomputation) {
  const Size s = GetParam();
  tableHalfWidth = Fix(s.w);
  tableHalfLength = Fix(s.l);
  SetUpTableGeometry();
  const TableGeometry& g = tableGeometry;
  const double w = s.w, l = s.l;

  // The limits apply to a ball's centre, so they lie one radius inside the cushion lines: a half
  // length of 32 gives -31 to 31.
  EXPECT_EQ(g.minY, Fix(1 - l));
  EXPECT_EQ(g.maxY, Fix(l - 1));
  EXPECT_EQ(g.minX, Fix(1 - w));
  EXPECT_EQ(g.maxX, Fix(w - 1));

  // Corner drops lie 0.875 beyond both cushion lines, side drops 2.25 beyond the long one. With a
  // half width of 16 these are x = 16.875 and x = 18.25.
  const double drops[6][2] = {{-w - 0.875, -l - 0.875}, {w + 0.875, -l - 0.875}, {-w - 0.875, l + 0.875},
                              {w + 0.875, l + 0.875},   {-w - 2.25, 0},         {w + 2.25, 0}};
  for (int p = 0; p < 6; ++p) ExpectPoint(g.pocketDrop[p], drops[p][0], drops[p][1], "drop", p);

  EXPECT_EQ(g.pocketCaptureRadius, Fix(2.25));
  // The square of a 16.16 value has 32 fraction bits, so the high word is the whole part. 2.25
  // squared is 5.0625, which gives hi = 5 and lo = 0.0625 * 2^32 = 268435456.
  const double sq = 2.25 * 2.25 * 4294967296.0;
  EXPECT_EQ(g.pocketCaptureRadiusSq.hi, static_cast<std::uint32_t>(sq / 4294967296.0));
  EXPECT_EQ(g.pocketCaptureRadiusSq.lo, static_cast<std::uint32_t>(std::fmod(sq, 4294967296.0)));

  // Distances of the jaw points along the cushions: sj from the middle of the long side, cj from a
  // corner. The order of the rows is the index order of jawPoints, jawNormals and jawSegments.
  const double sj = 2.6953125, cj = 3.14453125;
  const double jaws[12][2] = {{-w, sj},     {-w, -sj},     {w, sj},      {w, -sj},
                              {-w, cj - l}, {cj - w, -l},  {-w, l - cj}, {cj - w, l},
                              {w, cj - l},  {w - cj, -l},  {w, l - cj},  {w - cj, l}};
  for (int j = 0; j < 12; ++j) {
    ExpectPoint(g.jawPoints[j], jaws[j][0], jaws[j][1], "jaw point", j);
    // Each jaw normal is a unit vector pointing into the playing area.
    const double nx = g.jawNormals[j].x / 1073741824.0, ny = g.jawNormals[j].y / 1073741824.0;
    EXPECT_NEAR(std::hypot(nx, ny), 1.0, 2.0 / 1073741824.0) << j;
    EXPECT_EQ(g.jawNormals[j].h, 0);
    // Half a radius along the normal must not leave the table; a normal pointing outward would
    // exceed w or l. The small margin admits a jaw point that sits on the line itself.
    EXPECT_LT(std::abs(jaws[j][0] + nx * 0.5), w + 1e-9) << "normal " << j << " points outward";
    EXPECT_LT(std::abs(jaws[j][1] + ny * 0.5), l + 1e-9) << "normal " << j << " points outward";
    // The jaw segment lies one radius out along the normal; the conversion of the
    // normal to 16.16 truncates downwards, so the model is the floor.
    EXPECT_EQ(g.jawSegments[j].x, Fix(jaws[j][0]) + static_cast<std::int32_t>(std::floor(nx * kRaw)));
    EXPECT_EQ(g.jawSegments[j].y, Fix(jaws[j][1]) + static_cast<std::int32_t>(std::floor(ny * kRaw)));
  }

  // Unit vectors pointing inward from the cushions. Entries 2 and 3 must stay zero, so the index
  // cannot be treated as a dense list of four.
  const double normals[6][2] = {{1, 0}, {-1, 0}, {0, 0}, {0, 0}, {0, 1}, {0, -1}};
  for (int c = 0; c < 6; ++c) {
    EXPECT_EQ(g.cushionNormals[c].x, static_cast<std::int32_t>(normals[c][0] * 1073741824.0));
    EXPECT_EQ(g.cushionNormals[c].y, static_cast<std::int32_t>(normals[c][1] * 1073741824.0));
  }

  // Each span limit is widened by 2 raw units beyond the jaw point: sj is 176640, so the side span
  // starts at 176638.
  EXPECT_EQ(g.sideSpanMin, Fix(sj) - 2);
  EXPECT_EQ(g.sideSpanMax, Fix(l - cj) + 2);
  EXPECT_EQ(g.endSpanMax, Fix(w - cj) + 2);

  // Midpoints of six cushion sections: one at each end, at x = 0, and two on each long side,
  // halfway between the centre line and the end.
  const double mids[6][2] = {{0, -l}, {-w, -l / 2}, {w, -l / 2}, {-w, l / 2}, {0, l}, {w, l / 2}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(g.sectionMidpoints[i].x, Fix(mids[i][0])) << i;
    EXPECT_EQ(g.sectionMidpoints[i].y, Fix(mids[i][1])) << i;
  }

  const double a = 1.00390625, b = 1.66796875, c = 1.890625;
  const double outlines[12][2] = {{a - w, -l - b}, {w - a, -l - b}, {-w - b, -c}, {-w - b, a - l},
                                  {w + b, -c},     {w + b, a - l},  {-w - b, c},  {-w - b, l - a},
                                  {a - w, l + b},  {w - a, l + b},  {w + b, c},   {w + b, l - a}};
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(g.jawOutlines[i].x, Fix(outlines[i][0])) << i;
    EXPECT_EQ(g.jawOutlines[i].y, Fix(outlines[i][1])) << i;
  }
}

// Runs the model on both sizes, so an offset that wrongly scaled with the table would fail on at
// least one.
INSTANTIATE_TEST_SUITE_P(BothTables, TableGeometryTest,
                         ::testing::Values(Size{16.0, 32.0}, Size{19.21875, 38.4375}));

TEST(TableGeometry, WorkedValuesOfTheSmallTable) {
  tableHalfWidth = kSmallTableHalfWidth;
  tableHalfLength = kSmallTableHalfLength;
  SetUpTableGeometry();
  const TableGeometry& g = tableGeometry;
  EXPECT_EQ(g.minY, -31 << 16);
  EXPECT_EQ(g.maxY, 31 << 16);
  EXPECT_EQ(g.minX, -15 << 16);
  EXPECT_EQ(g.maxX, 15 << 16);
  EXPECT_EQ(g.pocketDrop[0].x, Fix(-16.875));
  EXPECT_EQ(g.pocketDrop[0].y, Fix(-32.875));
  EXPECT_EQ(g.pocketDrop[5].x, Fix(18.25));
  // Corner jaw 7 has x = 3.14453125 - 16 = -12.85546875.
  EXPECT_EQ(g.jawPoints[7].x, Fix(-12.85546875));
  EXPECT_EQ(g.jawPoints[7].y, 32 << 16);
  // Jaw segment 0: the normal (338831054, -1018879297) >> 14 is (20680, -62188).
  EXPECT_EQ(g.jawSegments[0].x, -(16 << 16) + 20680);
  EXPECT_EQ(g.jawSegments[0].y, 176640 - 62188);
  EXPECT_NEAR(g.jawSegments[0].x / kRaw, -15.684, 0.001);
  EXPECT_NEAR(g.jawSegments[0].y / kRaw, 1.746, 0.001);
}

// Builds large, small and large again. The last result must equal the first byte for byte, so
// nothing from the small table may remain and the setup may not depend on earlier state.
TEST(TableGeometry, RebuildForTheOtherSizeReplacesEverything) {
  tableHalfWidth = kLargeTableHalfWidth;
  tableHalfLength = kLargeTableHalfLength;
  SetUpTableGeometry();
  const TableGeometry large = tableGeometry;
  tableHalfWidth = kSmallTableHalfWidth;
  tableHalfLength = kSmallTableHalfLength;
  SetUpTableGeometry();
  tableHalfWidth = kLargeTableHalfWidth;
  tableHalfLength = kLargeTableHalfLength;
  SetUpTableGeometry();
  EXPECT_EQ(std::memcmp(&large, &tableGeometry, sizeof large), 0);
  EXPECT_EQ(kLargeTableHalfWidth, Fix(19.21875));
  EXPECT_EQ(kLargeTableHalfLength, Fix(38.4375));
}

int sectionPlaneCalls = 0;

TEST(TableGeometry, InstallsTheSceneSectionPlanesEachTime) {
  sectionPlaneCalls = 0;
  simulationHooks.installSectionPlanes = [] { ++sectionPlaneCalls; };
  SetUpTableGeometry();
  SetUpTableGeometry();
  EXPECT_EQ(sectionPlaneCalls, 2);
  // The counting hook is global and would otherwise stay installed for later tests.
  ResetSimulationHooks();
}

TEST(PhysicsConstants, RawValuesAndDerivedSevenths) {
  SetPhysicsConstants();
  const PhysicsConstants& k = physicsConstants;
  EXPECT_EQ(k.rollingDecel, Fix(3.75));
  EXPECT_EQ(k.spinDecel, Fix(30.0));
  // These factors carry 28 fraction bits, unlike the 16.16 values around them.
  EXPECT_EQ(k.cushionFactor, static_cast<std::int32_t>(1.6875 * (1 << 28)));
  EXPECT_EQ(k.jawPointFactor, static_cast<std::int32_t>(1.4375 * (1 << 28)));
  EXPECT_EQ(k.jawSegmentFactor, static_cast<std::int32_t>(1.1875 * (1 << 28)));
  EXPECT_EQ(k.collisionFactor, Fix(1024.0));
  EXPECT_EQ(k.slideFactor, Fix(256.0));
  EXPECT_EQ(k.cushionBounceBias, Fix(0.25));
  EXPECT_EQ(k.cushionGripBase, Fix(4.0));
  EXPECT_EQ(k.cushionGripScale, 384);
  EXPECT_EQ(k.cushionThrowScale, Fix(0.5));
  EXPECT_EQ(k.halfRollingDecel, k.rollingDecel / 2);
  // Both parts are floored separately: 16777216 * 5 / 7 gives 11983725 and 16777216 * 2 / 7 gives
  // 4793490. They add up to 16777215, one unit short of slideFactor, so neither may be derived by
  // subtracting the other.
  EXPECT_EQ(k.slideFactor5of7, static_cast<std::int32_t>(std::floor(256.0 * 5 / 7 * kRaw)));
  EXPECT_EQ(k.slideFactor2of7, static_cast<std::int32_t>(std::floor(256.0 * 2 / 7 * kRaw)));
  EXPECT_EQ(k.slideFactor5of7, 11983725);
  // Halving floors too: 11983725 / 2 is 5991862.
  EXPECT_EQ(k.slideFactor5of7Half, 5991862);
  EXPECT_EQ(k.slideFactor2of7, 4793490);
  EXPECT_EQ(k.slideFactor2of7Half, 2396745);
  EXPECT_EQ(kTwoSevenths30, static_cast<std::int32_t>(std::floor(2.0 / 7 * 1073741824.0)));
  EXPECT_EQ(kFiveSevenths30, static_cast<std::int32_t>(std::floor(5.0 / 7 * 1073741824.0)));
}

}  // namespace
