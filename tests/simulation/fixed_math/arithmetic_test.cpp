// Products, pair arithmetic, division and square root against exact models.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "simulation/fixed_math.h"
#include "tests/simulation/fixed_math/reference.h"

namespace {

// Iterations per random sweep. Each sweep has a fixed seed, so a failure repeats with the same
// operands.
constexpr int kSweep = 100000;

// Splits a 64-bit word into a pair, low word first; V joins it again. Signed values pass through
// as their two's complement bits.
Pair64 P(std::uint64_t v) { return Pair64{static_cast<std::uint32_t>(v), static_cast<std::uint32_t>(v >> 32)}; }
std::uint64_t V(Pair64 p) { return (static_cast<std::uint64_t>(p.hi) << 32) | p.lo; }

// The signed products are compared as 64-bit patterns: -1 times 1 must fill both words with ones,
// which catches a missing sign extension of the high word.
TEST(FixedMathProducts, FullProductsMatchExactModel) {
  ref::Operands gen(1);
  for (int i = 0; i < kSweep; ++i) {
    const std::uint32_t ua = gen.Word(), ub = gen.Word();
    const std::int32_t sa = static_cast<std::int32_t>(ua), sb = static_cast<std::int32_t>(ub);
    Pair64 r{};
    UMul64(ua, ub, &r);
    ASSERT_EQ(V(r), ref::U64(static_cast<ref::i128>(ua) * ub)) << ua << " " << ub;
    SMul64(sa, sb, &r);
    ASSERT_EQ(V(r), ref::U64(static_cast<ref::i128>(sa) * sb)) << sa << " " << sb;
    SSquare64(sa, &r);
    ASSERT_EQ(V(r), ref::U64(static_cast<ref::i128>(sa) * sa)) << sa;
    USquare64(ua, &r);
    ASSERT_EQ(V(r), ref::U64(static_cast<ref::i128>(ua) * ua)) << ua;
  }
}

// A product too large for the result wraps instead of saturating. The model shifts the exact
// product first and only then cuts it to 32 bits.
TEST(FixedMathProducts, ShiftedProductsKeepLow32BitsOfFloor) {
  ref::Operands gen(2);
  for (int i = 0; i < kSweep; ++i) {
    const std::uint32_t ua = gen.Word(), ub = gen.Word();
    const std::int32_t sa = static_cast<std::int32_t>(ua), sb = static_cast<std::int32_t>(ub);
    ASSERT_EQ(UFixMul16(ua, ub), ref::UFixMul(ua, ub, 16)) << ua << " " << ub;
    ASSERT_EQ(UFixMul24(ua, ub), ref::UFixMul(ua, ub, 24)) << ua << " " << ub;
    ASSERT_EQ(UFixMul28(ua, ub), ref::UFixMul(ua, ub, 28)) << ua << " " << ub;
    ASSERT_EQ(UFixMul30(ua, ub), ref::UFixMul(ua, ub, 30)) << ua << " " << ub;
    ASSERT_EQ(FixMul16(sa, sb), ref::FixMul(sa, sb, 16)) << sa << " " << sb;
    ASSERT_EQ(FixMul24(sa, sb), ref::FixMul(sa, sb, 24)) << sa << " " << sb;
    ASSERT_EQ(FixMul28(sa, sb), ref::FixMul(sa, sb, 28)) << sa << " " << sb;
    ASSERT_EQ(FixMul30(sa, sb), ref::FixMul(sa, sb, 30)) << sa << " " << sb;
  }
}

TEST(FixedMathProducts, SignedShiftsRoundTowardMinusInfinity) {
  EXPECT_EQ(FixMul16(-1, 1), -1);                 // -1/65536 floors to -1
  EXPECT_EQ(FixMul16(-0x10000, 0x10000), -0x10000);
  EXPECT_EQ(FixMul30(INT32_MIN, INT32_MIN), 0);    // 2^62 >> 30 = 2^32: low word 0
  EXPECT_EQ(FixMul16(INT32_MIN, INT32_MIN), 0);
  // -2^31 times 2^30 is -2^61, and shifting by 30 gives -2^31, which still fits.
  EXPECT_EQ(FixMul30(INT32_MIN, 0x40000000), INT32_MIN);
  // The square is 0xFFFFFFFE00000001; shifted by 16 its low word is 0xFFFE0000 and the higher bits
  // are dropped.
  EXPECT_EQ(UFixMul16(0xFFFFFFFFu, 0xFFFFFFFFu), 0xFFFE0000u);
}

TEST(FixedMathPairs, AddSubtractAndShiftsMatchExactModel) {
  ref::Operands gen(3);
  for (int i = 0; i < kSweep; ++i) {
    const std::uint64_t a = gen.Wide(), b = gen.Wide();
    Pair64 r{};
    Add64(P(a), P(b), &r);
    ASSERT_EQ(V(r), ref::U64(static_cast<ref::i128>(a) + b));
    Sub64(P(a), P(b), &r);
    ASSERT_EQ(V(r), ref::U64(static_cast<ref::i128>(a) - b));
    // Shift counts run from 0 to 32 inclusive. The pair is read as unsigned, so zeros enter from
    // the top.
    const int n = static_cast<int>(gen.Raw() % 33);
    ASSERT_EQ(Shr64(P(a), n), ref::U32(ref::FloorShift(a, n))) << a << " >> " << n;
    // The rounding bit is not always the one just below the cut. Shr64Round8 adds bit 15 and
    // Shr64Round16 adds bit 19, while the longer shifts add bit k - 1. For example, Shr64Round16
    // turns 0x80000 into 8 + 1 = 9, but 0x8000 into 0.
    ASSERT_EQ(Shr64Round8(P(a)), ref::ShrRound(a, 8, 15)) << a;
    ASSERT_EQ(Shr64Round16(P(a)), ref::ShrRound(a, 16, 19)) << a;
    ASSERT_EQ(Shr64Round24(P(a)), ref::ShrRound(a, 24, 23)) << a;
    ASSERT_EQ(Shr64Round28(P(a)), ref::ShrRound(a, 28, 27)) << a;
    ASSERT_EQ(Shr64Round29(P(a)), ref::ShrRound(a, 29, 28)) << a;
    ASSERT_EQ(Shr64Round30(P(a)), ref::ShrRound(a, 30, 29)) << a;
  }
}

TEST(FixedMathPairs, ShiftEdges) {
  const Pair64 p{0x89ABCDEF, 0x01234567};
  // Counts 0 and 32 are the ends where a shift built from 32-bit halves would need a shift by 32,
  // which C++ leaves undefined.
  EXPECT_EQ(Shr64(p, 0), 0x89ABCDEFu);
  EXPECT_EQ(Shr64(p, 32), 0x01234567u);
  // The low digit F falls out and the 7 from the high word moves in at the top.
  EXPECT_EQ(Shr64(p, 4), 0x789ABCDEu);
  // Carries: the rounding bit can wrap the low 32 bits.
  EXPECT_EQ(Shr64Round8(Pair64{0xFFFFFFFF, 0xFF}), 0u);
  EXPECT_EQ(Shr64Round8(Pair64{0x00008000, 0}), 0x81u);  // bit 15 rounds, bit 7 does not
  EXPECT_EQ(Shr64Round8(Pair64{0x00000080, 0}), 0u);
  EXPECT_EQ(Shr64Round16(Pair64{0xFFFFFFFF, 0xFFFF}), 0u);
}

TEST(FixedMathDivision, MatchesExactModel) {
  ref::Operands gen(4);
  for (int i = 0; i < kSweep; ++i) {
    const std::uint64_t a = gen.Wide();
    std::int32_t d = gen.Signed();
    // The model cannot divide by zero, so another divisor is used; EdgeCasesAreDefined covers
    // zero.
    if (d == 0) d = 3;
    Pair64 r{};
    SDiv64By32(P(a), d, &r);
    // __int128 division truncates toward zero; the quotient wraps to 64 bits.
    ASSERT_EQ(V(r), ref::U64(ref::Signed64(a) / d)) << static_cast<std::int64_t>(a) << " / " << d;
    UDiv64By32(P(a), d, &r);
    // The unsigned division sign-extends its 32-bit divisor to 64 bits. A divisor of -1 therefore
    // means 2^64 - 1, not 2^32 - 1, and the quotient is 0 for every dividend except 2^64 - 1
    // itself, which gives 1.
    const ref::i128 wide_d = d < 0 ? static_cast<ref::i128>(d) + ref::kTwo64 : d;
    ASSERT_EQ(V(r), ref::U64(static_cast<ref::i128>(a) / wide_d)) << a << " / " << d;
  }
}

// Unlike the shifted products, which floor, division drops the fraction: -7 / 2 is -3, not -4.
TEST(FixedMathDivision, TruncatesTowardZero) {
  Pair64 r{};
  SDiv64By32(P(static_cast<std::uint64_t>(-7)), 2, &r);
  EXPECT_EQ(static_cast<std::int64_t>(V(r)), -3);
  SDiv64By32(P(7), -2, &r);
  EXPECT_EQ(static_cast<std::int64_t>(V(r)), -3);
  SDiv64By32(P(static_cast<std::uint64_t>(-7)), -2, &r);
  EXPECT_EQ(static_cast<std::int64_t>(V(r)), 3);
}

TEST(FixedMathDivision, EdgeCasesAreDefined) {
  Pair64 r{};
  // The one overflowing signed quotient wraps to itself.
  SDiv64By32(P(1ull << 63), -1, &r);
  EXPECT_EQ(V(r), 1ull << 63);
  // A zero divisor saturates toward the dividend's sign; 0 / 0 is 0.
  SDiv64By32(P(12345), 0, &r);
  EXPECT_EQ(static_cast<std::int64_t>(V(r)), INT64_MAX);
  SDiv64By32(P(static_cast<std::uint64_t>(-12345)), 0, &r);
  EXPECT_EQ(static_cast<std::int64_t>(V(r)), INT64_MIN);
  SDiv64By32(P(0), 0, &r);
  EXPECT_EQ(V(r), 0u);
  // With no sign to follow, the unsigned form saturates to all ones, while 0 / 0 stays 0.
  UDiv64By32(P(12345), 0, &r);
  EXPECT_EQ(V(r), ~0ull);
  UDiv64By32(P(0), 0, &r);
  EXPECT_EQ(V(r), 0u);
}

// Accepts r only if r^2 <= v < (r + 1)^2, which exactly one integer satisfies. The squares need
// 128 bits: for r = 2^32 - 1, the upper bound is 2^64. A failed assertion leaves only this helper,
// so the caller's loop goes on.
void ExpectRoot(std::uint64_t v) {
  const std::uint32_t r = Sqrt64(P(v));
  const ref::u128 rr = static_cast<ref::u128>(r) * r;
  const ref::u128 next = (static_cast<ref::u128>(r) + 1) * (static_cast<ref::u128>(r) + 1);
  ASSERT_TRUE(rr <= v && v < next) << "Sqrt64(" << v << ") = " << r;
}

TEST(FixedMathSquareRoot, ExhaustiveOverSmallValues) {
  for (std::uint64_t v = 0; v < (1u << 20); ++v) ExpectRoot(v);
}

// Each k is tried at both ends of its range: k^2 and k^2 + 2k must give k, and k^2 - 1 must give k
// - 1. For k = 3 these are 9, 15 and 8.
TEST(FixedMathSquareRoot, ExactFloorAroundSquaresAndAtRandom) {
  ref::Operands gen(5);
  for (int i = 0; i < kSweep; ++i) {
    const std::uint64_t k = gen.Word();
    const std::uint64_t sq = k * k;  // k <= 2^32 - 1, so no wrap
    ExpectRoot(sq);
    if (sq > 0) ExpectRoot(sq - 1);
    ExpectRoot(sq + 2 * k);  // (k + 1)^2 - 1, at most 2^64 - 1
    ExpectRoot(gen.Wide());
    // The random shift spreads the values over all bit lengths; unshifted words would nearly
    // always be close to 64 bits long.
    ExpectRoot(gen.Raw() >> (gen.Raw() % 64));
  }
  for (int s = 0; s < 64; ++s) {
    ExpectRoot(1ull << s);
    ExpectRoot((1ull << s) - 1);
    ExpectRoot((1ull << s) + 1);
  }
  ExpectRoot(~0ull);
}

// The root's first guess comes from the value's top byte once moved up by an
// even shift: the ends of every byte's range, at every shift, are where the
// guess is furthest off. (bench/fixed_math/root_check covers every square.)
TEST(FixedMathSquareRoot, NewtonRootEqualsDigitRootAtEveryGuessEdge) {
  for (int shift = 0; shift < 64; shift += 2) {
    // An even shift can always bring a nonzero value's highest set bit into the top two positions,
    // so the leading byte starts at 64. The value 1, for instance, moves up by 62 and leads with
    // 64.
    for (std::uint64_t byte = 64; byte < 256; ++byte) {
      const std::uint64_t low = (byte << 56) >> shift;
      const std::uint64_t high = ((byte << 56) | ((1ull << 56) - 1)) >> shift;
      for (std::uint64_t v : {low, low + 1, high - 1, high}) {
        ExpectRoot(v);
        // Compares two separate algorithms bit for bit, in addition to the bracket check above.
        ASSERT_EQ(Sqrt64(P(v)), Sqrt64ByDigits(P(v))) << v;
      }
    }
  }
  ref::Operands gen(11);
  for (int i = 0; i < kSweep; ++i) {
    const std::uint64_t v = gen.Raw() >> (gen.Raw() % 64);
    ASSERT_EQ(Sqrt64(P(v)), Sqrt64ByDigits(P(v))) << v;
  }
}

}  // namespace
