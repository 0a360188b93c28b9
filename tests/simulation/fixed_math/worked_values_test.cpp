// The worked values the game's arithmetic is defined by, one table per family.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "simulation/fixed_math.h"

namespace {

// Pins single results of the arithmetic as literal numbers, so a change that altered a routine and
// its model alike would still fail here. P and V convert between a 64-bit integer and the lo and
// hi words that the 64-bit routines take. The tables go through roots, unit vectors, series and
// table sines, arctangents, and finally the rounding shift and the division.
Pair64 P(std::uint64_t v) { return Pair64{static_cast<std::uint32_t>(v), static_cast<std::uint32_t>(v >> 32)}; }
std::uint64_t V(Pair64 p) { return (static_cast<std::uint64_t>(p.hi) << 32) | p.lo; }

TEST(FixedMathWorkedValues, SquareRoot) {
  EXPECT_EQ(Sqrt64(P(0)), 0u);
  EXPECT_EQ(Sqrt64(P(1ull << 60)), 1u << 30);
  // The floor is 2^32 - 1, since the square of 2^32 is already one more than the operand.
  EXPECT_EQ(Sqrt64(P(~0ull)), 0xFFFFFFFFu);
}

TEST(FixedMathWorkedValues, Normalisation) {
  Vec3 zero{0, 0, 0};
  Normalize3(&zero);
  EXPECT_EQ(zero.x, 0);
  EXPECT_EQ(zero.h, 0);
  EXPECT_EQ(zero.y, 0);

  // A 3-4-5 triangle in any unit gives the same unit vector.
  for (std::int32_t unit : {1, 7, 0x10000, 0x1000000}) {
    Vec3 v{3 * unit, 0, 4 * unit};
    Normalize3(&v);
    EXPECT_EQ(v.x, 644245094) << unit;
    EXPECT_EQ(v.h, 0) << unit;
    EXPECT_EQ(v.y, 858993459) << unit;
  }

  // The extreme heights show that h affects neither the scaling nor the length, and is left as it
  // was.
  for (std::int32_t h : {0, 5, -123456, INT32_MIN, INT32_MAX}) {
    Vec3 v{1, h, 0};
    Normalize2Prescaled(&v);
    EXPECT_EQ(v.x, 0x40000000);
    EXPECT_EQ(v.h, h);
    EXPECT_EQ(v.y, 0);
  }
}

TEST(FixedMathWorkedValues, SeriesSineAndCosine) {
  struct Case {
    std::int32_t angle, sin, cos;
  };
  // The cosine is derived from the sine, so at 0x8000 the two differ by one: the sine is rounded
  // up past 2^30 / root 2, and the floored root then falls below it.
  const Case cases[] = {
      {0, 0, 0x40000000},
      {0x8000, 759250125, 759250124},
      // The series stops 60 short of 1.0, so a right angle's cosine is not 0.
      {0x10000, 1073741764, 358955},
      {-0x10000, -1073741764, 358955},
      {0x40000, 0, 0x40000000},
  };
  for (const Case& c : cases) {
    SinCosPair r{};
    SinCos(c.angle, &r);
    EXPECT_EQ(r.sin, c.sin) << c.angle;
    EXPECT_EQ(r.cos, c.cos) << c.angle;
  }
}

TEST(FixedMathWorkedValues, TableSine) {
  SinCosPair r{};
  // This angle is one table step short of a right angle, yet index 1023 already holds the full
  // 16384.
  SinCosFromTable(0x10000 - 64, &r);
  EXPECT_EQ(r.sin, 16384 << 16);
  EXPECT_EQ(r.sin, 0x40000000);

  const std::int16_t first[] = {0, 25, 50, 75, 100, 125, 150, 176, 201, 226};
  for (int k = 0; k < 10; ++k) EXPECT_EQ(kQuarterSineTable[k], first[k]) << k;
  EXPECT_EQ(kQuarterSineTable[341], 8192);
  // The sine is so flat near its peak that entry 1016, seven steps away, has lost only about 0.95
  // and still floors to 16383.
  for (int k = 1016; k <= 1022; ++k) EXPECT_EQ(kQuarterSineTable[k], 16383) << k;
  EXPECT_EQ(kQuarterSineTable[1023], 16384);
  EXPECT_EQ(kQuarterSineTable[1024], 16384);
}

TEST(FixedMathWorkedValues, ArcTangent) {
  EXPECT_EQ(ArcTan(1, 1), 51471);
  EXPECT_EQ(ArcTan(5, 0), 90008);  // x taken as 1
  EXPECT_EQ(ArcTan(-1, 1), -51471);
  EXPECT_EQ(ArcTan(1, -1), -51471);
  for (std::int32_t x : {0, 1, -1, 77, -77, INT32_MAX, INT32_MIN}) EXPECT_EQ(ArcTan(0, x), 0) << x;

  EXPECT_EQ(ArcCosTimes4(0), 4 * kHalfPi16);
  EXPECT_EQ(ArcCosTimes4(0x40000000), 0);
}

TEST(FixedMathWorkedValues, PairsShiftsAndDivision) {
  // 0x80000 shifted by 16 is 8 and the result is 9, while 0x8000, exactly one half, gives 0. The
  // increment therefore does not come from bit 15, as in ordinary rounding.
  EXPECT_EQ(Shr64Round16(Pair64{0x00080000, 0}), 9u);
  EXPECT_EQ(Shr64Round16(Pair64{0x00008000, 0}), 0u);

  Pair64 q{};
  UDiv64By32(Pair64{0, 1}, 2, &q);
  EXPECT_EQ(q.lo, 0x80000000u);
  EXPECT_EQ(q.hi, 0u);

  // A negative divisor is sign-extended and then acts as a huge unsigned one.
  UDiv64By32(P(~0ull), -1, &q);
  EXPECT_EQ(V(q), 1u);
  UDiv64By32(P(1ull << 40), -1, &q);
  EXPECT_EQ(V(q), 0u);
}

}  // namespace
