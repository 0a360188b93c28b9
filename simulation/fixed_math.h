// Fixed-point arithmetic shared by the simulation, the computer opponent and the
// aiming code. Every routine is a pure function; results are bit-exact.
//
// Formats: lengths and speeds 16.16 (1.0 = one ball radius); unit vectors, sines,
// cosines and quaternions 2.30; angles 0x40000 to the turn (only the low 18 bits
// count); ArcTan results 16.16 radians; simulation time 8.24 seconds.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

// A 64-bit quantity kept as two 32-bit words, low word first.
struct Pair64 {
  std::uint32_t lo;
  std::uint32_t hi;
};

// 3-vector (x across the table, height, y along it); 16.16 or 2.30 by use.
struct Vec3 {
  std::int32_t x;
  std::int32_t h;
  std::int32_t y;
};

// (x, y) pair.
struct Vec2 {
  std::int32_t x;
  std::int32_t y;
};

constexpr std::int32_t kFixOne = 0x10000;      // 1.0 in 16.16
constexpr std::int32_t kUnitOne = 0x40000000;  // 1.0 in 2.30
constexpr std::int32_t kTimeOne = 0x1000000;   // one second in 8.24
constexpr std::int32_t kQuarterTurn = 0x10000; // angle units
constexpr std::int32_t kFullTurn = 0x40000;
constexpr std::int32_t kHalfPi16 = 102944;     // pi/2 in 16.16 radians

// 32 x 32 -> 64-bit products.
void UMul64(std::uint32_t a, std::uint32_t b, Pair64* out);
void SMul64(std::int32_t a, std::int32_t b, Pair64* out);
void SSquare64(std::int32_t a, Pair64* out);
void USquare64(std::uint32_t a, Pair64* out);

// Product shifted right, low 32 bits kept, no rounding (signed shifts arithmetic).
std::uint32_t UFixMul16(std::uint32_t a, std::uint32_t b);
std::int32_t FixMul16(std::int32_t a, std::int32_t b);
std::uint32_t UFixMul24(std::uint32_t a, std::uint32_t b);
std::int32_t FixMul24(std::int32_t a, std::int32_t b);
std::uint32_t UFixMul28(std::uint32_t a, std::uint32_t b);
std::int32_t FixMul28(std::int32_t a, std::int32_t b);
std::uint32_t UFixMul30(std::uint32_t a, std::uint32_t b);
std::int32_t FixMul30(std::int32_t a, std::int32_t b);

// Pair arithmetic.
void Add64(Pair64 a, Pair64 b, Pair64* out);
void Sub64(Pair64 a, Pair64 b, Pair64* out);
std::uint32_t Shr64(Pair64 p, int n);  // n = 0..32, logical
std::uint32_t Shr64Round8(Pair64 p);   // + bit 15 of the low word
std::uint32_t Shr64Round16(Pair64 p);  // + bit 19 of the low word
std::uint32_t Shr64Round24(Pair64 p);  // + bit 23
std::uint32_t Shr64Round28(Pair64 p);  // + bit 27
std::uint32_t Shr64Round29(Pair64 p);  // + bit 28
std::uint32_t Shr64Round30(Pair64 p);  // + bit 29
// Truncated toward zero. A zero divisor gives INT64_MAX for a positive dividend,
// INT64_MIN for a negative one and 0 for 0; INT64_MIN / -1 wraps to INT64_MIN.
void SDiv64By32(Pair64 a, std::int32_t divisor, Pair64* out);
// The divisor is sign-extended to 64 bits before an unsigned division.
// A zero divisor gives all ones (0 for a zero dividend).
void UDiv64By32(Pair64 a, std::int32_t divisor, Pair64* out);
std::uint32_t Sqrt64(Pair64 p);  // floor of the square root
// The same floor root digit by digit, without division: for targets without a
// fast divider, and the reference Sqrt64 is checked against.
std::uint32_t Sqrt64ByDigits(Pair64 p);

// First guesses of the root by a value's top byte (see FloorRoot64).
extern const std::array<std::uint16_t, 192> kRootGuesses;

// Sqrt64 of the 64-bit value, inline for the simulation's inner loops: a value
// moved up by an even shift so that one of its top two bits is set has a top
// byte i of 64..255 and a root of about root(i + 1/2) * 2^28 (the guess, within
// 2^-8); two Newton steps g = (g + n / g) / 2 square the relative error (2^-17,
// then 2^-35: at most one above the floor root, and the integer step never
// goes below it), a final correction makes it the floor root, and half the
// shift moves it back down.
inline std::uint32_t FloorRoot64(std::uint64_t v) {
  if (v == 0) return 0;
  const int shift = std::countl_zero(v) & ~1;
  const std::uint64_t n = v << shift;
  std::uint64_t g = static_cast<std::uint64_t>(kRootGuesses[(n >> 56) - 64]) << 16;
  g = (g + n / g) >> 1;
  g = (g + n / g) >> 1;
  g -= g >> 32;  // the floor root of a 64-bit value is below 2^32
  g -= (g * g > n) ? 1 : 0;
  return static_cast<std::uint32_t>(g >> (shift >> 1));
}

// Vectors.
std::int32_t Dot2(Vec2 a, Vec2 b);       // 2.30 values
std::int32_t Dot3Q30(const Vec3& a, const Vec3& b);
std::uint32_t Length3(const Vec3& v);
std::uint32_t Length2(const Vec3& v);    // x and y only
void Normalize3(Vec3* v);
void Normalize2(Vec3* v);                // x and y; height untouched
void NormalizePair(Vec2* v);
void Normalize3Prescaled(Vec3* v);
void Normalize2Prescaled(Vec3* v);
void NormalizePairPrescaled(Vec2* v);

// Trigonometry. Sine/cosine results are 2.30.
std::int32_t SinTaylor(std::int32_t angle);  // 0..0x10000
void SinAngle(std::int32_t* angle);           // replaced by its sine; low 18 bits count
struct SinCosPair {
  std::int32_t sin;
  std::int32_t cos;
};
void SinCos(std::int32_t angle, SinCosPair* out);
void SinCosFromTable(std::int32_t angle, SinCosPair* out);
// Principal value, 16.16 radians, -102944..102944; x = 0 is taken as 1 and
// 0x80000000 (either word) as 0x80000001.
std::int32_t ArcTan(std::int32_t y, std::int32_t x);
std::int32_t ArcCosTimes4(std::int32_t s);

// Quarter-wave sine table: 1025 entries, 16384 = 1.0.
extern const std::int16_t kQuarterSineTable[1025];
