// Dot products, lengths and the normalisers against exact models.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "simulation/fixed_math.h"
#include "tests/simulation/fixed_math/reference.h"

namespace {

using ref::i128;

// Compares the dot products, lengths and normalisers with models that work in 128-bit integers,
// where no intermediate sum can overflow. A normaliser is modelled in two steps: the floor of the
// root of the summed squares, then a truncating division of each component by it. The pre-scaled
// variants first multiply the components by a power of two chosen from their size, then follow the
// same two steps. RandomVec supplies operands of every size to the length and normaliser sweeps,
// and the last two tests pin the very short and very long vectors.
constexpr int kSweep = 100000;

// Sum of signed products as a 64-bit pair, then (>> 30) + bit 29, low 32 bits.
std::int32_t DotModel(i128 sum) {
  // Reducing modulo 2^64 gives a negative sum its two's complement pattern. A sum of -2^60 becomes
  // 2^64 - 2^60, which shifts to 2^34 - 2^30, and the low 32 bits of that read as -2^30.
  const i128 word = ref::Mod(sum, ref::kTwo64);
  return ref::S32(ref::FloorShift(word, 30) + (ref::Bit(word, 29) ? 1 : 0));
}

// Squares are widened because three of INT32_MIN add up to 3 * 2^62, more than a signed 64-bit
// value holds.
i128 Sq(std::int32_t c) { return static_cast<i128>(c) * c; }

// (c * 2^30) / L truncated toward zero; 0 when L = 0.
std::int32_t UnitModel(std::int32_t c, std::uint64_t length) {
  if (length == 0) return 0;
  // The quotient fits 32 bits because the floored length is never below the magnitude of a
  // component, so no result passes 2^30 either way.
  return static_cast<std::int32_t>((static_cast<i128>(c) * (i128{1} << 30)) / static_cast<i128>(length));
}

int PrescaleModel(std::int64_t m) {
  // Sizes from 256 up to 2^24 are brought into 2^24 to 2^28, and smaller ones stay below 2^28, so
  // scaling cannot overflow a component. A size of 256 is multiplied by 2^16 and lands on 2^24.
  if (m >= 0x1000000) return 0;
  if (m >= 0x100000) return 4;
  if (m >= 0x10000) return 8;
  if (m >= 4096) return 12;
  if (m >= 256) return 16;
  return 20;
}

// Widened before negation, since the magnitude of INT32_MIN is 2^31 and does not fit 32 bits.
std::int64_t Abs(std::int32_t c) { return c < 0 ? -static_cast<std::int64_t>(c) : c; }

// Components for the normaliser sweeps: all magnitudes, so every pre-scaling
// band is visited, and the occasional zero vector.
Vec3 RandomVec(ref::Operands& gen) {
  // One width is drawn for the whole vector, so its components share a size limit; separate widths
  // would leave few vectors with all components small.
  const int bits = static_cast<int>(gen.Raw() % 33);
  auto comp = [&]() -> std::int32_t {
    if (gen.Raw() % 6 == 0) return 0;
    if (bits == 32) return gen.Signed();
    // Zero bits needs its own case because shifting a 64-bit value by 64 is undefined.
    const std::int64_t v = bits == 0 ? 0 : static_cast<std::int64_t>(gen.Raw() >> (64 - bits));
    return static_cast<std::int32_t>((gen.Raw() & 1) ? -v : v);
  };
  // Braces fix the order of the three calls from left to right, which keeps the sequence of
  // operands the same on every compiler.
  return Vec3{comp(), comp(), comp()};
}

TEST(FixedMathVectors, DotProductsMatchExactModel) {
  ref::Operands gen(11);
  for (int i = 0; i < kSweep; ++i) {
    const Vec3 a{gen.Signed(), gen.Signed(), gen.Signed()};
    const Vec3 b{gen.Signed(), gen.Signed(), gen.Signed()};
    ASSERT_EQ(Dot2(Vec2{a.x, a.y}, Vec2{b.x, b.y}),
              DotModel(static_cast<i128>(a.x) * b.x + static_cast<i128>(a.y) * b.y));
    ASSERT_EQ(Dot3Q30(a, b),
              DotModel(static_cast<i128>(a.x) * b.x + static_cast<i128>(a.h) * b.h + static_cast<i128>(a.y) * b.y));
  }
  // Two 2^62 products sum to 2^63, which only an unsigned pair holds.
  EXPECT_EQ(Dot2(Vec2{INT32_MIN, INT32_MIN}, Vec2{INT32_MIN, INT32_MIN}), 0);
  EXPECT_EQ(Dot2(Vec2{0x40000000, 0}, Vec2{0x40000000, 0}), 0x40000000);
  EXPECT_EQ(Dot2(Vec2{-0x40000000, 0}, Vec2{0x40000000, 0}), -0x40000000);
}

TEST(FixedMathVectors, LengthsAreExactFloorOfTheNorm) {
  ref::Operands gen(12);
  for (int i = 0; i < kSweep * 2; ++i) {
    const Vec3 v = i % 2 ? Vec3{gen.Signed(), gen.Signed(), gen.Signed()} : RandomVec(gen);
    const ref::u128 sum3 = static_cast<ref::u128>(Sq(v.x) + Sq(v.h) + Sq(v.y));
    const ref::u128 sum2 = static_cast<ref::u128>(Sq(v.x) + Sq(v.y));
    ASSERT_EQ(Length3(v), ref::Isqrt(sum3));
    ASSERT_EQ(Length2(v), ref::Isqrt(sum2));
  }
  // The length is about 3719550786, above INT32_MAX, so it only fits as an unsigned word.
  EXPECT_EQ(Length3(Vec3{INT32_MIN, INT32_MIN, INT32_MIN}), ref::Isqrt(static_cast<ref::u128>(3) << 62));
  // The 1000 sits in h, which Length2 must ignore.
  EXPECT_EQ(Length2(Vec3{3, 1000, 4}), 5u);
}

TEST(FixedMathVectors, NormalisersMatchExactModel) {
  ref::Operands gen(13);
  for (int i = 0; i < kSweep; ++i) {
    const Vec3 v = RandomVec(gen);
    const std::uint64_t l3 = ref::Isqrt(static_cast<ref::u128>(Sq(v.x) + Sq(v.h) + Sq(v.y)));
    const std::uint64_t l2 = ref::Isqrt(static_cast<ref::u128>(Sq(v.x) + Sq(v.y)));

    Vec3 n3 = v;
    Normalize3(&n3);
    ASSERT_EQ(n3.x, UnitModel(v.x, l3));
    ASSERT_EQ(n3.h, UnitModel(v.h, l3));
    ASSERT_EQ(n3.y, UnitModel(v.y, l3));

    Vec3 n2 = v;
    Normalize2(&n2);
    ASSERT_EQ(n2.x, UnitModel(v.x, l2));
    ASSERT_EQ(n2.h, v.h);
    ASSERT_EQ(n2.y, UnitModel(v.y, l2));

    Vec2 np{v.x, v.y};
    NormalizePair(&np);
    // The pair form is held to the results just checked against the model, so both forms must
    // agree bit for bit.
    ASSERT_EQ(np.x, n2.x);
    ASSERT_EQ(np.y, n2.y);
  }
}

TEST(FixedMathVectors, PrescaledNormalisersMatchExactModel) {
  ref::Operands gen(14);
  for (int i = 0; i < kSweep; ++i) {
    const Vec3 v = RandomVec(gen);
    {
      // Or-ing the magnitudes serves as well as their maximum: both have the same top bit, and
      // every threshold is a power of two.
      const int k = PrescaleModel(Abs(v.x) | Abs(v.h) | Abs(v.y));
      const Vec3 s{ref::S32(static_cast<i128>(v.x) * (i128{1} << k)), ref::S32(static_cast<i128>(v.h) * (i128{1} << k)),
                   ref::S32(static_cast<i128>(v.y) * (i128{1} << k))};
      const std::uint64_t l = ref::Isqrt(static_cast<ref::u128>(Sq(s.x) + Sq(s.h) + Sq(s.y)));
      Vec3 n = v;
      Normalize3Prescaled(&n);
      ASSERT_EQ(n.x, UnitModel(s.x, l));
      ASSERT_EQ(n.h, UnitModel(s.h, l));
      ASSERT_EQ(n.y, UnitModel(s.y, l));
      if (l != 0) {
        // A real direction: unit length within what truncation allows.
        const i128 len = static_cast<i128>(ref::Isqrt(static_cast<ref::u128>(Sq(n.x) + Sq(n.h) + Sq(n.y))));
        // The floored length is slightly short, which makes the vector long. The smallest scaled
        // length is 2^20, so the excess stays below 2^30 / 2^20 = 1024. Truncating the components
        // and flooring the root can only shorten the result, by less than 4.
        ASSERT_LE(len, (i128{1} << 30) + 1100);
        ASSERT_GE(len, (i128{1} << 30) - 4);
      }
    }
    {
      // The shift must come from x and y alone; a large h would otherwise stop short x and y from
      // being scaled up.
      const int k = PrescaleModel(Abs(v.x) | Abs(v.y));
      const std::int32_t sx = ref::S32(static_cast<i128>(v.x) * (i128{1} << k)), sy = ref::S32(static_cast<i128>(v.y) * (i128{1} << k));
      const std::uint64_t l = ref::Isqrt(static_cast<ref::u128>(Sq(sx) + Sq(sy)));
      Vec3 n = v;
      Normalize2Prescaled(&n);
      ASSERT_EQ(n.x, UnitModel(sx, l));
      ASSERT_EQ(n.h, v.h);
      ASSERT_EQ(n.y, UnitModel(sy, l));
      Vec2 p{v.x, v.y};
      NormalizePairPrescaled(&p);
      ASSERT_EQ(p.x, n.x);
      ASSERT_EQ(p.y, n.y);
    }
  }
}

TEST(FixedMathVectors, PrescalingKeepsTheDirectionOfShortVectors) {
  // (1, 2) plain: length 2, so the direction collapses to the axes' grid;
  // pre-scaled it comes out as the true unit vector (1, 2) / root 5.
  Vec2 plain{1, 2};
  NormalizePair(&plain);
  EXPECT_EQ(plain.x, 0x40000000 / 2);
  EXPECT_EQ(plain.y, 0x40000000);
  Vec2 scaled{1, 2};
  NormalizePairPrescaled(&scaled);
  EXPECT_NEAR(scaled.x, 480191942, 500);  // 2^30 / root 5, within 2^30 / L
  EXPECT_NEAR(scaled.y, 960383883, 500);
}

TEST(FixedMathVectors, HugeVectorsKeepTheirDirection) {
  // Lengths of 2^31 and above are divided as unsigned values.
  Vec3 v{INT32_MIN, INT32_MIN, INT32_MIN};
  Normalize3(&v);
  // The length here is above INT32_MAX, so a signed division would see a negative divisor and flip
  // the direction.
  EXPECT_LT(v.x, 0);
  EXPECT_EQ(v.x, v.h);
  EXPECT_EQ(v.x, v.y);
  EXPECT_NEAR(v.x, -619925131, 2);  // -2^30 / root 3
  Vec3 w{INT32_MAX, 0, INT32_MIN};
  Normalize2Prescaled(&w);
  EXPECT_GT(w.x, 0);
  EXPECT_LT(w.y, 0);
}

}  // namespace
