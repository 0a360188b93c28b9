// Inline integer helpers for the ball physics: signed 64-bit sums of products
// and the rounded shifts of the fixed-point library, written over int64 so the
// hot paths need no pair conversions. Each one gives exactly the bits of its
// library counterpart (FixMul30, Shr64Round30, ...).
//
// House rules for the physics (chosen once, used everywhere):
// - "half" of a signed value is an arithmetic shift right by one (rounds toward
//   minus infinity), like the halved derived constants of the physics table;
// - arithmetic shifts of negative values go through ShiftRight, never through
//   implementation-defined code;
// - sums that may exceed 32 bits wrap in unsigned arithmetic, as the handset's
//   32-bit registers do.
#pragma once

#include <cstdint>

#include "simulation/fixed_math.h"

namespace phys {

using i32 = std::int32_t;
using u32 = std::uint32_t;
using i64 = std::int64_t;
using u64 = std::uint64_t;

inline i64 Mul(i32 a, i32 b) { return static_cast<i64>(a) * b; }
inline u64 UMul(u32 a, u32 b) { return static_cast<u64>(a) * b; }

// Low 32 bits of (value >> n) for a signed 64-bit value (arithmetic shift).
inline i32 Low(i64 v) { return static_cast<i32>(static_cast<u32>(static_cast<u64>(v))); }
inline i64 ShiftRight(i64 v, int n) { return v >> n; }  // C++20: arithmetic

// Shr64Round30 of a signed 64-bit sum: bits 30..61 plus bit 29.
inline i32 R30(i64 v) {
  return static_cast<i32>(static_cast<u32>(static_cast<u64>(v) >> 30) + ((static_cast<u64>(v) >> 29) & 1));
}
inline i32 R24(i64 v) {
  return static_cast<i32>(static_cast<u32>(static_cast<u64>(v) >> 24) + ((static_cast<u64>(v) >> 23) & 1));
}
inline u32 R8(u64 v) { return static_cast<u32>(v >> 8) + static_cast<u32>((v >> 15) & 1); }

inline i32 M30(i32 a, i32 b) { return Low(Mul(a, b) >> 30); }  // FixMul30
inline i32 M28(i32 a, i32 b) { return Low(Mul(a, b) >> 28); }  // FixMul28
inline i32 M24(i32 a, i32 b) { return Low(Mul(a, b) >> 24); }  // FixMul24
inline i32 M16(i32 a, i32 b) { return Low(Mul(a, b) >> 16); }  // FixMul16
inline u32 UM30(u32 a, u32 b) { return static_cast<u32>(UMul(a, b) >> 30); }
inline u32 UM28(u32 a, u32 b) { return static_cast<u32>(UMul(a, b) >> 28); }
inline u32 UM24(u32 a, u32 b) { return static_cast<u32>(UMul(a, b) >> 24); }
inline u32 UM16(u32 a, u32 b) { return static_cast<u32>(UMul(a, b) >> 16); }

// Wrapping 32-bit add and subtract.
inline i32 Add(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) + static_cast<u32>(b)); }
inline i32 Sub(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) - static_cast<u32>(b)); }
inline i32 Neg(i32 a) { return static_cast<i32>(0u - static_cast<u32>(a)); }
inline u32 Abs(i32 a) { return a < 0 ? 0u - static_cast<u32>(a) : static_cast<u32>(a); }
inline i32 Half(i32 a) { return a >> 1; }
// v with the sign of s (s = 0 counts as positive).
inline i32 WithSign(u32 v, i32 s) { return s < 0 ? Neg(static_cast<i32>(v)) : static_cast<i32>(v); }

inline Pair64 ToPair(u64 v) { return Pair64{static_cast<u32>(v), static_cast<u32>(v >> 32)}; }
inline u32 Root(u64 v) { return FloorRoot64(v); }

// Sums of squares and dot products of (x, y) in the ball plane.
inline i64 Dot(i32 ax, i32 ay, i32 bx, i32 by) { return Mul(ax, bx) + Mul(ay, by); }
inline u64 Square(i32 x, i32 y) { return static_cast<u64>(Mul(x, x)) + static_cast<u64>(Mul(y, y)); }

}  // namespace phys
