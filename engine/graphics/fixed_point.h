// 16.16 fixed-point arithmetic of the 3-D pipeline (1.0 = 0x10000), and the
// vector and matrix records it works on.
#pragma once

#include <cstdint>

constexpr std::int32_t kFixedOne = 0x10000;

// Four 16.16 words.
struct Vector4 {
  std::int32_t x, y, z, w;
};

// Sixteen 16.16 words, row-major. Vectors are rows multiplied on the left
// (v' = v x M); the translation is the last row.
struct Matrix4 {
  std::int32_t m[4][4];
};

// The 64-bit product shifted right 16 (arithmetically: rounds toward minus
// infinity), low 32 bits.
inline std::int32_t FixedMul(std::int32_t a, std::int32_t b) {
  std::int64_t p = static_cast<std::int64_t>(a) * b;
  return static_cast<std::int32_t>(p >> 16);
}

// The same product shifted right 14.
inline std::int32_t FixedMul14(std::int32_t a, std::int32_t b) {
  std::int64_t p = static_cast<std::int64_t>(a) * b;
  return static_cast<std::int32_t>(p >> 14);
}

// (a x 65536) / b in 64-bit arithmetic, truncated toward zero, low 32 bits.
// A zero divisor gives the largest value of a's sign instead of a trap.
inline std::int32_t FixedDiv(std::int32_t a, std::int32_t b) {
  if (b == 0) return a < 0 ? INT32_MIN : INT32_MAX;
  std::int64_t q = (static_cast<std::int64_t>(a) * 65536) / b;
  return static_cast<std::int32_t>(q);
}

// floor(log2 x) for x >= 1, 0 for x <= 1.
int FloorLog2(std::int32_t x);

void SetIdentityMatrix(Matrix4* m);

// 32-bit sums, differences and products that wrap instead of overflowing.
inline std::int32_t WrapAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline std::int32_t WrapSub(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
inline std::int32_t WrapMul(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}
inline std::int32_t WrapNeg(std::int32_t a) { return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(a)); }
