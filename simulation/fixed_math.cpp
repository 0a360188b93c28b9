// Fixed-point arithmetic shared by the simulation, the computer opponent and the
// aiming code.
//
// Every result here must be the same bits on every build, because a shot is
// simulated again for the replay and for the computer's look-ahead. So the code
// never relies on signed overflow: wrap-around is done on unsigned words, and a
// "low 32 bits" result is the unsigned word converted back (which C++20 defines
// as two's complement). Right shifts of negative values are arithmetic (floor),
// as C++20 defines them.
#include "simulation/fixed_math.h"

#include <array>
#include <bit>
#include <climits>

namespace {

using i32 = std::int32_t;
using u32 = std::uint32_t;
using i64 = std::int64_t;
using u64 = std::uint64_t;

inline u64 ToU64(Pair64 p) { return (static_cast<u64>(p.hi) << 32) | p.lo; }

inline Pair64 FromU64(u64 v) { return Pair64{static_cast<u32>(v), static_cast<u32>(v >> 32)}; }

// Full signed product as the 64-bit two's complement word.
inline u64 SProduct(i32 a, i32 b) { return static_cast<u64>(static_cast<i64>(a) * b); }

// Low 32 bits of a 64-bit word, as a signed value.
inline i32 Low32(u64 v) { return static_cast<i32>(static_cast<u32>(v)); }

inline i32 Negate(i32 v) { return static_cast<i32>(0u - static_cast<u32>(v)); }

inline u32 Magnitude(i32 v) { return v < 0 ? 0u - static_cast<u32>(v) : static_cast<u32>(v); }

// Right shift of a 64-bit word by 30 plus bit 29 of its low word: the rounding
// step of the unit-vector products.
inline u32 Round30(u64 v) { return static_cast<u32>(v >> 30) + (static_cast<u32>(v >> 29) & 1u); }

// Floor of the square root of a 64-bit value, by the restoring digit-by-digit
// method: one root bit for every two bits of the value. Leading pairs of zero
// bits are skipped (each pair skipped is one step fewer); a zero value gives 0.
// Portable (no division) and the reference the Newton root is proven against.
constexpr u32 RootByDigits(u64 v) {
  if (v == 0) return 0;
  const int top = 63 - std::countl_zero(v);  // highest set bit
  u64 bit = u64{1} << (top & ~1);             // highest power of four not above v
  u64 rem = v;
  u64 root = 0;
  while (bit != 0) {
    // Branch-free: the digit is 1 when the trial fits under the remainder (the
    // digits of arbitrary values are unpredictable to a branch predictor).
    const u64 trial = root + bit;
    const u64 take = u64{0} - static_cast<u64>(rem >= trial);
    root >>= 1;
    rem -= trial & take;
    root += bit & take;
    bit >>= 2;
  }
  return static_cast<u32>(root);
}

// The Newton root's guesses: root(i + 1/2) in 4.12 for each top byte i.
constexpr std::array<std::uint16_t, 192> MakeRootGuesses() {
  std::array<std::uint16_t, 192> at{};
  for (int i = 64; i < 256; ++i) at[i - 64] = static_cast<std::uint16_t>(RootByDigits(static_cast<u64>(2 * i + 1) << 23));
  return at;
}

inline u32 Root64(u64 v) { return FloorRoot64(v); }

// 2^60 - s^2 (a 64-bit subtraction that wraps when |s| > 1.0 in 2.30).
inline u64 OneMinusSquare(i32 s) { return (u64{1} << 60) - SProduct(s, s); }

// Quotient of a sign-extended 64-bit value by a signed 64-bit divisor,
// truncated toward zero, as a 64-bit word. Defined for every input: a zero
// divisor saturates toward the sign of the dividend (0 stays 0), and the single
// overflowing case, the most negative value divided by -1, wraps to itself.
inline u64 SignedQuotient(i64 a, i64 d) {
  if (d == 0) {
    if (a > 0) return static_cast<u64>(INT64_MAX);
    if (a < 0) return static_cast<u64>(INT64_MIN);
    return 0;
  }
  if (d == -1) return u64{0} - static_cast<u64>(a);
  return static_cast<u64>(a / d);
}

// Pre-scaling shift for the normalisers: short vectors are moved up so that the
// truncating divisions keep their direction. m is the OR of the magnitudes.
inline int PrescaleShift(u32 m) {
  if (m >= 0x1000000u) return 0;
  if (m >= 0x100000u) return 4;
  if (m >= 0x10000u) return 8;
  if (m >= 4096u) return 12;
  if (m >= 256u) return 16;
  return 20;
}

inline i32 ShiftLeft(i32 v, int n) { return static_cast<i32>(static_cast<u32>(v) << n); }

// c * 2^30 / length, truncated toward zero. |c| <= length, so the quotient is
// within +-2^30. The length is an unsigned 32-bit value and is divided as such,
// so a length of 2^31 or more does not flip the direction.
inline i32 UnitComponent(i32 c, u32 length) {
  return static_cast<i32>((static_cast<i64>(c) * (i64{1} << 30)) / static_cast<i64>(length));
}

// Sine of a first-quadrant angle (0..0x10000 = 0..pi/2), 2.30, by the series to
// the 11th power. Each odd power is the previous one times x^2, shifted right by
// 30 with bit 29 added; each term is divided by its factorial with rounding.
constexpr u64 kTaylorDivisors[5] = {6, 120, 5040, 362880, 39916800};

inline u64 RoundedQuotient(u64 v, u64 d) {
  const u64 q = v / d;
  const u64 r = v % d;
  return 2 * r > d ? q + 1 : q;
}

i32 SeriesSine(u32 a) {
  const u64 product = static_cast<u64>(a) * 0xC90FDAA2u;  // angle in 2.30 radians, times 2^17
  const u32 x = static_cast<u32>(product >> 17) + (static_cast<u32>(product >> 16) & 1u);
  const u32 x2 = Round30(static_cast<u64>(x) * x);
  u64 power = Round30(static_cast<u64>(x2) * x);  // x^3
  u64 sum = x;
  for (int i = 0; i < 5; ++i) {
    const u64 term = RoundedQuotient(power, kTaylorDivisors[i]);
    sum = (i & 1) ? sum + term : sum - term;
    if (i < 4) {
      // 64 x 32-bit product: up to 96 bits before the shift.
      const unsigned __int128 wide = static_cast<unsigned __int128>(power) * x2;
      power = static_cast<u64>(wide >> 30) + (static_cast<u64>(wide >> 29) & 1u);
    }
  }
  return Low32(sum);
}

// Arctangent of y/x for 0 < y <= x: t = y/x in 16.16 (at most 1.0), then a
// rational function of t and s = t^2 with truncating 16-bit shifts.
i32 ArcTanCore(u32 y, u32 x) {
  const u64 t = (static_cast<u64>(y) << 16) / x;    // 0..0x10000
  const u64 s = (t * t) >> 16;                       // 0..0x10000
  const u64 d = ((((((s + 1843715) * s) >> 16) + 6521571) * s) >> 16) + 5294652;
  const u64 n = (((((s * 728612) >> 16) + 4756697) * s) >> 16) + 5294652;
  return static_cast<i32>((t * n) / d);
}

}  // namespace

constinit const std::array<std::uint16_t, 192> kRootGuesses = MakeRootGuesses();

// ---------------------------------------------------------------------------
// Products.

void UMul64(u32 a, u32 b, Pair64* out) { *out = FromU64(static_cast<u64>(a) * b); }

void SMul64(i32 a, i32 b, Pair64* out) { *out = FromU64(SProduct(a, b)); }

void SSquare64(i32 a, Pair64* out) { *out = FromU64(SProduct(a, a)); }

void USquare64(u32 a, Pair64* out) { *out = FromU64(static_cast<u64>(a) * a); }

u32 UFixMul16(u32 a, u32 b) { return static_cast<u32>((static_cast<u64>(a) * b) >> 16); }
i32 FixMul16(i32 a, i32 b) { return Low32(static_cast<u64>((static_cast<i64>(a) * b) >> 16)); }
u32 UFixMul24(u32 a, u32 b) { return static_cast<u32>((static_cast<u64>(a) * b) >> 24); }
i32 FixMul24(i32 a, i32 b) { return Low32(static_cast<u64>((static_cast<i64>(a) * b) >> 24)); }
u32 UFixMul28(u32 a, u32 b) { return static_cast<u32>((static_cast<u64>(a) * b) >> 28); }
i32 FixMul28(i32 a, i32 b) { return Low32(static_cast<u64>((static_cast<i64>(a) * b) >> 28)); }
u32 UFixMul30(u32 a, u32 b) { return static_cast<u32>((static_cast<u64>(a) * b) >> 30); }
i32 FixMul30(i32 a, i32 b) { return Low32(static_cast<u64>((static_cast<i64>(a) * b) >> 30)); }

// ---------------------------------------------------------------------------
// Pair arithmetic.

void Add64(Pair64 a, Pair64 b, Pair64* out) { *out = FromU64(ToU64(a) + ToU64(b)); }

void Sub64(Pair64 a, Pair64 b, Pair64* out) { *out = FromU64(ToU64(a) - ToU64(b)); }

// Callers pass n = 0..32; anything beyond the 64 bits gives 0, a negative count 0 shift.
u32 Shr64(Pair64 p, int n) {
  if (n <= 0) return p.lo;
  if (n >= 64) return 0;
  return static_cast<u32>(ToU64(p) >> n);
}

// The rounding bit is read from the low word before the shift. For 8 and 16 the
// bit is 15 and 19 respectively, not the one just below the cut.
u32 Shr64Round8(Pair64 p) { return static_cast<u32>(ToU64(p) >> 8) + ((p.lo >> 15) & 1u); }
u32 Shr64Round16(Pair64 p) { return static_cast<u32>(ToU64(p) >> 16) + ((p.lo >> 19) & 1u); }
u32 Shr64Round24(Pair64 p) { return static_cast<u32>(ToU64(p) >> 24) + ((p.lo >> 23) & 1u); }
u32 Shr64Round28(Pair64 p) { return static_cast<u32>(ToU64(p) >> 28) + ((p.lo >> 27) & 1u); }
u32 Shr64Round29(Pair64 p) { return static_cast<u32>(ToU64(p) >> 29) + ((p.lo >> 28) & 1u); }
u32 Shr64Round30(Pair64 p) { return Round30(ToU64(p)); }

// Signed quotient truncated toward zero. A zero divisor gives the most positive
// value for a positive dividend, the most negative for a negative one, and 0 for
// 0; the most negative pair divided by -1 wraps to itself.
void SDiv64By32(Pair64 a, i32 divisor, Pair64* out) {
  *out = FromU64(SignedQuotient(static_cast<i64>(ToU64(a)), divisor));
}

// The divisor is sign-extended, then both are divided as unsigned 64-bit values,
// so a negative divisor acts as a huge one. A zero divisor gives all ones (the
// largest quotient), or 0 for a zero dividend.
void UDiv64By32(Pair64 a, i32 divisor, Pair64* out) {
  const u64 n = ToU64(a);
  const u64 d = static_cast<u64>(static_cast<i64>(divisor));
  if (d == 0) {
    *out = FromU64(n == 0 ? 0 : ~u64{0});
    return;
  }
  *out = FromU64(n / d);
}

u32 Sqrt64(Pair64 p) { return Root64(ToU64(p)); }

u32 Sqrt64ByDigits(Pair64 p) { return RootByDigits(ToU64(p)); }

// ---------------------------------------------------------------------------
// Vectors.

i32 Dot2(Vec2 a, Vec2 b) { return static_cast<i32>(Round30(SProduct(a.x, b.x) + SProduct(a.y, b.y))); }

i32 Dot3Q30(const Vec3& a, const Vec3& b) {
  return static_cast<i32>(Round30(SProduct(a.x, b.x) + SProduct(a.h, b.h) + SProduct(a.y, b.y)));
}

// The sum of three squares is at most 3 * 2^62, so it never wraps.
u32 Length3(const Vec3& v) { return Root64(SProduct(v.x, v.x) + SProduct(v.h, v.h) + SProduct(v.y, v.y)); }

u32 Length2(const Vec3& v) { return Root64(SProduct(v.x, v.x) + SProduct(v.y, v.y)); }

void Normalize3(Vec3* v) {
  const u32 length = Length3(*v);
  if (length == 0) {
    *v = Vec3{0, 0, 0};
    return;
  }
  v->x = UnitComponent(v->x, length);
  v->h = UnitComponent(v->h, length);
  v->y = UnitComponent(v->y, length);
}

void Normalize2(Vec3* v) {
  const u32 length = Length2(*v);
  if (length == 0) {
    v->x = 0;
    v->y = 0;
    return;
  }
  v->x = UnitComponent(v->x, length);
  v->y = UnitComponent(v->y, length);
}

void NormalizePair(Vec2* v) {
  const u32 length = Root64(SProduct(v->x, v->x) + SProduct(v->y, v->y));
  if (length == 0) {
    *v = Vec2{0, 0};
    return;
  }
  v->x = UnitComponent(v->x, length);
  v->y = UnitComponent(v->y, length);
}

void Normalize3Prescaled(Vec3* v) {
  const int n = PrescaleShift(Magnitude(v->x) | Magnitude(v->h) | Magnitude(v->y));
  v->x = ShiftLeft(v->x, n);
  v->h = ShiftLeft(v->h, n);
  v->y = ShiftLeft(v->y, n);
  Normalize3(v);
}

void Normalize2Prescaled(Vec3* v) {
  const int n = PrescaleShift(Magnitude(v->x) | Magnitude(v->y));
  v->x = ShiftLeft(v->x, n);
  v->y = ShiftLeft(v->y, n);
  Normalize2(v);
}

void NormalizePairPrescaled(Vec2* v) {
  const int n = PrescaleShift(Magnitude(v->x) | Magnitude(v->y));
  v->x = ShiftLeft(v->x, n);
  v->y = ShiftLeft(v->y, n);
  NormalizePair(v);
}

// ---------------------------------------------------------------------------
// Trigonometry.

// Callers pass 0..0x10000; other values are taken as unsigned 32-bit angles and
// give a defined (meaningless) result.
i32 SinTaylor(i32 angle) { return SeriesSine(static_cast<u32>(angle)); }

// Only the low 18 bits of the angle count.
void SinAngle(i32* angle) {
  const u32 a = static_cast<u32>(*angle) & 0x3FFFFu;
  switch (a >> 16) {
    case 0: *angle = SeriesSine(a); break;
    case 1: *angle = SeriesSine(0x20000u - a); break;
    case 2: *angle = Negate(SeriesSine(a - 0x20000u)); break;
    default: *angle = Negate(SeriesSine(0x40000u - a)); break;
  }
}

// The sine from the series; the cosine from root(1 - sine^2), negative in the
// second and third quadrants. Near a right angle the series falls 60 short of
// 1.0, so the cosine there is small but not 0.
void SinCos(i32 angle, SinCosPair* out) {
  const u32 a = Magnitude(angle) & 0x3FFFFu;
  i32 s = static_cast<i32>(a);
  SinAngle(&s);
  i32 c = static_cast<i32>(Root64(OneMinusSquare(s)));
  if (a > 0x10000u && a < 0x30000u) c = Negate(c);
  if (angle < 0) s = Negate(s);
  out->sin = s;
  out->cos = c;
}

namespace {

// Table sine of an 18-bit angle, 2.30, no interpolation.
inline i32 TableSine(u32 angle) {
  const u32 a = angle & 0x3FFFFu;
  switch (a >> 16) {
    case 0: return static_cast<i32>(kQuarterSineTable[a >> 6]) << 16;
    case 1: return static_cast<i32>(kQuarterSineTable[(0x20000u - a) >> 6]) << 16;
    case 2: return -(static_cast<i32>(kQuarterSineTable[(a - 0x20000u) >> 6]) << 16);
    default: return -(static_cast<i32>(kQuarterSineTable[(0x40000u - a) >> 6]) << 16);
  }
}

}  // namespace

void SinCosFromTable(i32 angle, SinCosPair* out) {
  const u32 a = static_cast<u32>(angle);
  out->sin = TableSine(a);
  out->cos = TableSine(a + 0x10000u);
}

// Principal arctangent of y/x in 16.16 radians, -pi/2..pi/2. A zero x is taken
// as 1. The most negative word is taken as its neighbour 0x80000001 so that the
// sign changes below stay in range (it has no positive counterpart).
i32 ArcTan(i32 y, i32 x) {
  if (x == 0) x = 1;
  if (y == 0) return 0;
  if (y == INT32_MIN) y = -INT32_MAX;
  if (x == INT32_MIN) x = -INT32_MAX;
  if (y < 0) {
    y = -y;
    x = -x;
  }
  // Now y > 0. A negative x gives minus the angle of (y, -x).
  const bool negative = x < 0;
  if (negative) x = -x;
  i32 r;
  if (y > x) {
    r = kHalfPi16 - ArcTanCore(static_cast<u32>(x), static_cast<u32>(y));
  } else {
    r = ArcTanCore(static_cast<u32>(y), static_cast<u32>(x));
  }
  return negative ? -r : r;
}

// 4 x arccos(s) for s > 0, 4 x (arccos(s) - pi) for s < 0, from the arctangent
// of root(1 - s^2) / s.
i32 ArcCosTimes4(i32 s) {
  const i32 c = static_cast<i32>(Root64(OneMinusSquare(s)));
  return 4 * ArcTan(c, s);
}
