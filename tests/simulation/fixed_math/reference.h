// Reference models for the fixed-point helpers, written from their definitions
// with exact 128-bit integers: products are never truncated, shifts are floor
// divisions by powers of two, and a "low 32 bits" result is the exact value
// reduced modulo 2^32 into two's complement. They share no code with the
// library.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>

namespace ref {

using i128 = __int128;
using u128 = unsigned __int128;

constexpr i128 kTwo32 = i128{1} << 32;
constexpr i128 kTwo64 = i128{1} << 64;

// Exact floor(v / 2^k) for any sign.
inline i128 FloorShift(i128 v, int k) {
  const i128 d = i128{1} << k;
  i128 q = v / d;
  if (v % d != 0 && v < 0) q -= 1;
  return q;
}

inline i128 Mod(i128 v, i128 m) {
  i128 r = v % m;
  return r < 0 ? r + m : r;
}

// v modulo 2^32 as a signed / unsigned 32-bit value.
inline std::int32_t S32(i128 v) {
  const i128 r = Mod(v, kTwo32);
  return static_cast<std::int32_t>(r >= (kTwo32 >> 1) ? r - kTwo32 : r);
}
inline std::uint32_t U32(i128 v) { return static_cast<std::uint32_t>(Mod(v, kTwo32)); }

// v modulo 2^64 as the unsigned word of a pair.
inline std::uint64_t U64(i128 v) { return static_cast<std::uint64_t>(Mod(v, kTwo64)); }

// Signed reading of a 64-bit word.
inline i128 Signed64(std::uint64_t w) {
  return w >= (std::uint64_t{1} << 63) ? static_cast<i128>(w) - kTwo64 : static_cast<i128>(w);
}

inline bool Bit(i128 v, int k) { return FloorShift(Mod(v, kTwo64), k) % 2 != 0; }

// Exact floor of the square root, by Newton's method from a float guess and a
// final correction.
inline std::uint64_t Isqrt(u128 v) {
  if (v == 0) return 0;
  u128 r = static_cast<u128>(std::sqrt(static_cast<long double>(v)));
  while (r * r > v) --r;
  while ((r + 1) * (r + 1) <= v) ++r;
  return static_cast<std::uint64_t>(r);
}

// Shifted-product helpers.
inline std::uint32_t UFixMul(std::uint32_t a, std::uint32_t b, int k) {
  return U32(FloorShift(static_cast<i128>(a) * b, k));
}
inline std::int32_t FixMul(std::int32_t a, std::int32_t b, int k) {
  return S32(FloorShift(static_cast<i128>(a) * b, k));
}

// (v >> k) + bit `bit` of the low word, low 32 bits; v is the pair's value.
inline std::uint32_t ShrRound(std::uint64_t v, int k, int bit) {
  return U32(FloorShift(v, k) + ((v >> bit) & 1));
}

// Series sine of a first-quadrant angle, following the stated steps with exact
// integers (no power is ever cut to 64 bits; for angles 0..0x10000 none needs to be).
inline i128 RoundDiv(i128 v, i128 d) {
  i128 q = v / d, r = v % d;
  return 2 * r > d ? q + 1 : q;
}
inline i128 Round30(i128 v) { return FloorShift(v, 30) + (Bit(v, 29) ? 1 : 0); }

inline std::int32_t SinTaylor(std::int32_t a) {
  const i128 p = static_cast<i128>(a) * 0xC90FDAA2ll;
  const i128 x = FloorShift(p, 17) + (Bit(p, 16) ? 1 : 0);
  const i128 x2 = Mod(Round30(x * x), kTwo32);  // Shr64Round30 keeps 32 bits
  const i128 x3 = Mod(Round30(x2 * x), kTwo32);
  const i128 x5 = Round30(x3 * x2);
  const i128 x7 = Round30(x5 * x2);
  const i128 x9 = Round30(x7 * x2);
  const i128 x11 = Round30(x9 * x2);
  const i128 s = x - RoundDiv(x3, 6) + RoundDiv(x5, 120) - RoundDiv(x7, 5040) + RoundDiv(x9, 362880) -
                 RoundDiv(x11, 39916800);
  return S32(s);
}

inline std::int32_t SinAngle(std::int32_t angle) {
  const std::int64_t a = Mod(angle, 0x40000);
  switch (a / 0x10000) {
    case 0: return SinTaylor(static_cast<std::int32_t>(a));
    case 1: return SinTaylor(static_cast<std::int32_t>(0x20000 - a));
    case 2: return -SinTaylor(static_cast<std::int32_t>(a - 0x20000));
    default: return -SinTaylor(static_cast<std::int32_t>(Mod(-a, 0x40000)));
  }
}

struct SC {
  std::int32_t sin, cos;
};

inline SC SinCos(std::int32_t angle) {
  const i128 mag = angle < 0 ? -static_cast<i128>(angle) : static_cast<i128>(angle);
  const std::int32_t a = static_cast<std::int32_t>(Mod(mag, 0x40000));
  std::int32_t s = SinAngle(a);
  const u128 under = static_cast<u128>(U64((i128{1} << 60) - static_cast<i128>(s) * s));
  std::int32_t c = S32(Isqrt(under));
  if (a > 0x10000 && a < 0x30000) c = -c;
  if (angle < 0) s = -s;
  return {s, c};
}

// The principal arctangent, step by step as a recursion (with the most negative
// word taken as its neighbour, as the library does so that negation exists).
inline std::int32_t ArcTan(std::int32_t y, std::int32_t x) {
  if (x == 0) x = 1;
  if (y == 0) return 0;
  if (y == INT32_MIN) y = INT32_MIN + 1;
  if (x == INT32_MIN) x = INT32_MIN + 1;
  if (y < 0) {
    y = -y;
    x = -x;
  }
  if (x < 0) return -ArcTan(y, -x);
  if (y > x) return 102944 - ArcTan(x, y);
  const i128 t = (static_cast<i128>(y) * 65536) / x;
  const i128 s = FloorShift(t * t, 16);
  const i128 d = FloorShift((FloorShift((s + 1843715) * s, 16) + 6521571) * s, 16) + 5294652;
  const i128 n = FloorShift((FloorShift(s * 728612, 16) + 4756697) * s, 16) + 5294652;
  return static_cast<std::int32_t>((t * n) / d);
}

inline std::int32_t ArcCosTimes4(std::int32_t s) {
  const u128 under = static_cast<u128>(U64((i128{1} << 60) - static_cast<i128>(s) * s));
  return 4 * ArcTan(S32(Isqrt(under)), s);
}

// floor(16384 * sin(k * pi / 2046)), computed in long double. The only values
// that land exactly on an integer are k = 0, 341 (sin 30 degrees) and 1023 (a
// right angle); there the rounding error of the float computation is ignored.
inline int TableEntry(int k) {
  if (k >= 1023) return 16384;
  const long double pi = 3.141592653589793238462643383279502884L;
  const long double v = 16384.0L * std::sin(static_cast<long double>(k) * pi / 2046.0L);
  if (k == 0 || k == 341) return static_cast<int>(std::lround(v));
  return static_cast<int>(std::floor(v));
}

// Operands for the sweeps: full random words, short values of random length,
// and the boundary words, so that signs, carries and wrap-around all occur.
class Operands {
 public:
  explicit Operands(std::uint64_t seed) : rng_(seed) {}

  std::uint32_t Word() {
    switch (rng_() % 8) {
      case 0: {
        static constexpr std::uint32_t kEdges[] = {0,          1,          2,          0x7FFFFFFF, 0x80000000,
                                                   0x80000001, 0xFFFFFFFF, 0xFFFFFFFE, 0x40000000, 0xC0000000,
                                                   0x10000,    0xFFFF,     0x3FFFFFFF, 0xFFFF0000};
        return kEdges[rng_() % (sizeof kEdges / sizeof kEdges[0])];
      }
      case 1:
      case 2: {
        const int bits = static_cast<int>(rng_() % 33);
        std::uint32_t v = bits == 0 ? 0 : static_cast<std::uint32_t>(rng_() >> (64 - bits));
        return (rng_() & 1) ? 0u - v : v;
      }
      default: return static_cast<std::uint32_t>(rng_());
    }
  }
  std::int32_t Signed() { return static_cast<std::int32_t>(Word()); }
  std::uint64_t Wide() { return (static_cast<std::uint64_t>(Word()) << 32) | Word(); }
  std::uint64_t Raw() { return rng_(); }

 private:
  std::mt19937_64 rng_;
};

}  // namespace ref
