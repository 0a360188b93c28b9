// Sines, cosines and arctangents: bit-exact against models of their steps, and
// close to the true functions (long double libm) where the steps allow.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>

#include "simulation/fixed_math.h"
#include "tests/simulation/fixed_math/reference.h"

namespace {

// Checks the fixed-point sine, cosine, arctangent and arccosine routines by sweeping angles and
// operands and comparing each result with a model from the ref namespace. The sweeps that also
// measure accuracy set it against long double values. Angles count 0x40000 to the turn, so 0x10000
// is a right angle; sines and cosines carry 1.0 as 2^30, and arctangents are radians times 65536.
// Each random sweep builds its own generator from a fixed number, so no test depends on another
// having run.
constexpr long double kPi = 3.141592653589793238462643383279502884L;
constexpr long double kUnit = 1073741824.0L;  // 1.0 in 2.30

// Half a turn is 131072 units, so 0x8000 becomes pi / 4 and gives about 759250125.
long double TrueSin(std::int64_t angle) { return kUnit * std::sin(static_cast<long double>(angle) * kPi / 131072.0L); }

TEST(FixedMathTrig, SeriesSineMatchesModelForEveryFirstQuadrantAngle) {
  for (std::int32_t a = 0; a <= 0x10000; ++a) ASSERT_EQ(SinTaylor(a), ref::SinTaylor(a)) << a;
}

TEST(FixedMathTrig, SeriesSineIsCloseToTheTrueSine) {
  // The worst case is the right angle, 60 short of 1.0.
  long double worst = 0;
  for (std::int32_t a = 0; a <= 0x10000; ++a) {
    const long double err = std::fabs(static_cast<long double>(SinTaylor(a)) - TrueSin(a));
    if (err > worst) worst = err;
  }
  EXPECT_LE(worst, 64.0L);
  // The lower bound pins the known shortfall of 60, so a more accurate series fails here as well
  // as a worse one.
  EXPECT_GE(worst, 59.0L);
}

TEST(FixedMathTrig, SinAngleMatchesModelOverTheTurnAndAnyHighBits) {
  ref::Operands gen(21);
  for (std::int32_t a = 0; a < 0x40000; a += 5) {
    // SinAngle overwrites its argument with the sine, so the angle is copied first and a stays
    // available for the model and the message.
    std::int32_t s = a;
    SinAngle(&s);
    ASSERT_EQ(s, ref::SinAngle(a)) << a;
  }
  for (int i = 0; i < 50000; ++i) {
    const std::int32_t a = gen.Signed();
    std::int32_t s = a;
    SinAngle(&s);
    ASSERT_EQ(s, ref::SinAngle(a)) << a;
    // The mask keeps one turn of 0x40000 units; -1, for example, becomes 0x3FFFF, the last angle
    // before a full turn.
    std::int32_t low = static_cast<std::int32_t>(static_cast<std::uint32_t>(a) & 0x3FFFF);
    SinAngle(&low);
    ASSERT_EQ(s, low) << "only the low 18 bits count: " << a;
  }
}

TEST(FixedMathTrig, SinCosMatchesModel) {
  ref::Operands gen(22);
  // A failed ASSERT leaves only this lambda, not the test, so the sweeps carry on and later
  // mismatches are reported too.
  auto check = [](std::int32_t a) {
    SinCosPair r{};
    SinCos(a, &r);
    const ref::SC m = ref::SinCos(a);
    ASSERT_EQ(r.sin, m.sin) << a;
    ASSERT_EQ(r.cos, m.cos) << a;
  };
  for (std::int32_t a = -0x40000; a <= 0x40000; a += 9) check(a);
  for (int i = 0; i < 50000; ++i) check(gen.Signed());
  check(INT32_MIN);
  check(INT32_MAX);
}

TEST(FixedMathTrig, SinCosSymmetriesAndAccuracy) {
  for (std::int32_t a = 0; a < 0x40000; a += 7) {
    SinCosPair r{}, neg{}, turned{};
    SinCos(a, &r);
    SinCos(-a, &neg);
    SinCos(a + 0x40000, &turned);
    ASSERT_EQ(neg.sin, -r.sin) << a;
    ASSERT_EQ(neg.cos, r.cos) << a;
    ASSERT_EQ(turned.sin, r.sin) << a;
    ASSERT_EQ(turned.cos, r.cos) << a;
    ASSERT_LE(std::fabs(r.sin - TrueSin(a)), 64.0L) << a;
    // The cosine is root(1 - sine^2): exact to the floor of that root.
    const ref::i128 under = (ref::i128{1} << 60) - static_cast<ref::i128>(r.sin) * r.sin;
    const ref::i128 c = r.cos < 0 ? -static_cast<ref::i128>(r.cos) : r.cos;
    ASSERT_TRUE(c * c <= under && (c + 1) * (c + 1) > under) << a;
    if (r.cos != 0) {
      // The bounds are strict because the root is still positive at a right angle, 358955 rather
      // than 0, so the edges belong to the right half. A zero cosine has no sign to test.
      const bool left_half = a > 0x10000 && a < 0x30000;
      ASSERT_EQ(r.cos < 0, left_half) << a;
    }
  }
}

TEST(FixedMathTrig, SineTableIsTheExactFloorOfTheSine) {
  for (int k = 0; k <= 1024; ++k) ASSERT_EQ(kQuarterSineTable[k], ref::TableEntry(k)) << k;
  // The float computation must not sit on an integer anywhere else, or its floor
  // would be in doubt.
  for (int k = 1; k < 1023; ++k) {
    // Entry 341 is the sine of pi / 6, exactly one half, so its scaled value is the integer 8192
    // by right. Entries 0 and 1023 are whole for the same reason and lie outside the loop.
    if (k == 341) continue;
    const long double v = 16384.0L * std::sin(static_cast<long double>(k) * kPi / 2046.0L);
    ASSERT_GT(std::fabs(v - std::nearbyint(v)), 1e-9L) << k;
  }
}

std::int32_t TableModel(std::int64_t angle) {
  const std::int64_t a = ref::Mod(angle, 0x40000);
  // Each quadrant is folded onto the first: the second and fourth read the table backwards, the
  // third and fourth negate. Angle 0x18000 reads index (0x20000 - 0x18000) / 64 = 512. Index 1024
  // is reached only at the exact peaks 0x10000 and 0x30000. The factor 65536 lifts the table's
  // 16384 to 2^30.
  switch (a / 0x10000) {
    case 0: return ref::TableEntry(static_cast<int>(a / 64)) * 65536;
    case 1: return ref::TableEntry(static_cast<int>((0x20000 - a) / 64)) * 65536;
    case 2: return -ref::TableEntry(static_cast<int>((a - 0x20000) / 64)) * 65536;
    default: return -ref::TableEntry(static_cast<int>((0x40000 - a) / 64)) * 65536;
  }
}

TEST(FixedMathTrig, TableSinCosMatchesModel) {
  ref::Operands gen(23);
  auto check = [](std::int32_t a) {
    SinCosPair r{};
    SinCosFromTable(a, &r);
    ASSERT_EQ(r.sin, TableModel(a)) << a;
    // The cosine is the sine a quarter turn on. The sum is widened first because INT32_MAX +
    // 0x10000 overflows 32 bits.
    ASSERT_EQ(r.cos, TableModel(static_cast<std::int64_t>(a) + 0x10000)) << a;
  };
  for (std::int32_t a = 0; a < 0x40000; ++a) check(a);
  for (int i = 0; i < 50000; ++i) check(gen.Signed());
  check(INT32_MAX);
  check(INT32_MIN);
}

// 65536 * atan(y / x), x = 0 taken as 1.
long double TrueArcTan(std::int32_t y, std::int32_t x) {
  if (x == 0) x = 1;
  // This is the plain arctangent of a quotient, so the signs of y and x merge and the result stays
  // within a quarter turn either side of zero.
  return 65536.0L * std::atan(static_cast<long double>(y) / static_cast<long double>(x));
}

TEST(FixedMathTrig, ArcTanMatchesModelAndTheTrueAngle) {
  ref::Operands gen(24);
  long double worst = 0;
  for (int i = 0; i < 300000; ++i) {
    std::int32_t y = gen.Signed(), x = gen.Signed();
    if (i % 3 == 0) {
      // Ratios near 1, where the two halves of the range meet.
      x = static_cast<std::int32_t>(static_cast<std::uint32_t>(y) + static_cast<std::uint32_t>(gen.Raw() % 2001) - 1000u);
      if (gen.Raw() & 1) x = static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(x));
    }
    const std::int32_t r = ArcTan(y, x);
    ASSERT_EQ(r, ref::ArcTan(y, x)) << y << ", " << x;
    ASSERT_LE(r, kHalfPi16);
    ASSERT_GE(r, -kHalfPi16);
    const long double err = std::fabs(r - TrueArcTan(y, x));
    ASSERT_LE(err, 2.5L) << y << ", " << x;
    if (err > worst) worst = err;
  }
  // The property is stored as an integer, so the factor 1000 keeps three decimals of the worst
  // error.
  RecordProperty("worst_error_x1000", static_cast<int>(worst * 1000));
}

TEST(FixedMathTrig, ArcTanIsWithinOneUnitOnTheFirstOctant) {
  // 0 <= y <= x: only the rational approximation and the 16.16 ratio count.
  for (std::int32_t y = 0; y <= 0x10000; ++y) {
    // With x at 0x10000 the 16.16 ratio is y itself, so the ratio adds no rounding and the bound
    // can be tighter than the 2.5 of the random sweep.
    const std::int32_t r = ArcTan(y, 0x10000);
    ASSERT_LE(std::fabs(r - TrueArcTan(y, 0x10000)), 1.0L) << y;
  }
}

TEST(FixedMathTrig, ArcTanOfTheMostNegativeWordReturns) {
  // 0x80000000 has no positive counterpart; it is taken as 0x80000001.
  const std::int32_t others[] = {1, -1, 5, -5, 0, 0x10000, INT32_MAX, -INT32_MAX, 123456789, -987654321};
  for (std::int32_t v : others) {
    const std::int32_t a = ArcTan(INT32_MIN, v);
    EXPECT_EQ(a, ArcTan(-INT32_MAX, v)) << v;
    EXPECT_EQ(a, ref::ArcTan(INT32_MIN, v)) << v;
    EXPECT_LE(std::fabs(a - TrueArcTan(INT32_MIN, v)), 2.5L) << v;

    const std::int32_t b = ArcTan(v, INT32_MIN);
    EXPECT_EQ(b, ArcTan(v, -INT32_MAX)) << v;
    EXPECT_EQ(b, ref::ArcTan(v, INT32_MIN)) << v;
    EXPECT_LE(std::fabs(b - TrueArcTan(v, INT32_MIN)), 2.5L) << v;
  }
  EXPECT_EQ(ArcTan(INT32_MIN, INT32_MIN), 51471);  // a ratio of exactly 1
  EXPECT_EQ(ArcTan(INT32_MIN, 1), -kHalfPi16);
  // The ratio 1 / 2^31 is far below the smallest 16.16 step, so the angle is 0.
  EXPECT_EQ(ArcTan(1, INT32_MIN), 0);
}

TEST(FixedMathTrig, ArcCosTimes4MatchesModelAndTheTrueAngle) {
  ref::Operands gen(25);
  for (int i = 0; i < 100000; ++i) {
    std::int32_t s = gen.Signed();
    // Every other operand is drawn from -2^30 to 2^30, both ends included, because full-range
    // words mostly fall outside the cosines that have a true angle.
    if (i % 2 == 0) s = static_cast<std::int32_t>(static_cast<std::int64_t>(gen.Raw() % 0x80000001ull) - 0x40000000);
    const std::int32_t r = ArcCosTimes4(s);
    ASSERT_EQ(r, ref::ArcCosTimes4(s)) << s;
    if (s != 0 && s >= -0x40000000 && s <= 0x40000000) {
      long double angle = std::acos(static_cast<long double>(s) / kUnit);
      // A negative cosine gives a negative angle, not one past pi / 2. For s = -2^29, acos is 2 pi
      // / 3 and the expected angle is -pi / 3; at -2^30 it is 0.
      if (s < 0) angle -= kPi;
      ASSERT_LE(std::fabs(r - 4 * 65536.0L * angle), 4 * 2.5L) << s;
    }
  }
  EXPECT_EQ(ArcCosTimes4(0x40000000 + 128), 0);
  EXPECT_EQ(ArcCosTimes4(-0x40000000), 0);
  // For a cosine of one half the sine is the root of 2^60 - 2^58 = 3 * 2^58, so this pins the
  // result as four times the arctangent of sine over cosine.
  EXPECT_EQ(ArcCosTimes4(0x20000000), 4 * ArcTan(ref::S32(ref::Isqrt(3ull << 58)), 0x20000000));
  for (std::int32_t s : {INT32_MIN, INT32_MAX, -INT32_MAX}) EXPECT_EQ(ArcCosTimes4(s), ref::ArcCosTimes4(s)) << s;
}

}  // namespace
