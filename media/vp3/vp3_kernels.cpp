// Per-block kernels: inverse DCT variants, reconstruction, block copy and the
// loop-filter edges. Installed once per decoder into its kernel table.
#include <cstring>

#include "media/vp3/vp3_instance.h"
#include "media/vp3/vp3_tables.h"

namespace {

constexpr int32_t kC1 = 64277;
constexpr int32_t kC2 = 60547;
constexpr int32_t kC3 = 54491;
constexpr int32_t kC4 = 46341;
constexpr int32_t kC5 = 36410;
constexpr int32_t kC6 = 25080;
constexpr int32_t kC7 = 12785;
constexpr int32_t kS3 = kC5;
constexpr int32_t kS6 = kC2;
constexpr int32_t kS7 = kC1;

inline int32_t Trunc16(int32_t v) { return static_cast<int16_t>(v); }

// The format's 8-point integer inverse DCT; in and out are 16-bit values.
inline void Idct8(const int32_t* y, int32_t* x) {
  int32_t t[8];
  int32_t r;
  t[0] = kC4 * Trunc16(y[0] + y[4]) >> 16;
  t[1] = kC4 * Trunc16(y[0] - y[4]) >> 16;
  t[2] = (kC6 * y[2] >> 16) - (kS6 * y[6] >> 16);
  t[3] = (kS6 * y[2] >> 16) + (kC6 * y[6] >> 16);
  t[4] = (kC7 * y[1] >> 16) - (kS7 * y[7] >> 16);
  t[5] = (kC3 * y[5] >> 16) - (kS3 * y[3] >> 16);
  t[6] = (kS3 * y[5] >> 16) + (kC3 * y[3] >> 16);
  t[7] = (kS7 * y[1] >> 16) + (kC7 * y[7] >> 16);
  r = t[4] + t[5];
  t[5] = Trunc16(t[4] - t[5]);
  t[5] = kC4 * t[5] >> 16;
  t[4] = r;
  r = t[7] + t[6];
  t[6] = Trunc16(t[7] - t[6]);
  t[6] = kC4 * t[6] >> 16;
  t[7] = r;
  r = t[0] + t[3];
  t[3] = t[0] - t[3];
  t[0] = r;
  r = t[1] + t[2];
  t[2] = t[1] - t[2];
  t[1] = r;
  r = t[6] + t[5];
  t[5] = t[6] - t[5];
  t[6] = r;
  x[0] = Trunc16(t[0] + t[7]);
  x[1] = Trunc16(t[1] + t[6]);
  x[2] = Trunc16(t[2] + t[5]);
  x[3] = Trunc16(t[3] + t[4]);
  x[4] = Trunc16(t[3] - t[4]);
  x[5] = Trunc16(t[2] - t[5]);
  x[6] = Trunc16(t[1] - t[6]);
  x[7] = Trunc16(t[0] - t[7]);
}

// 2-D transform of natural-order coefficients; rows run bottom-up. Only the
// first `rows` rows may hold non-zero values.
void Idct2D(const int16_t* natural, int rows, int16_t* residual) {
  int32_t pass[64];
  int32_t in[8];
  int32_t out[8];
  for (int ri = 0; ri < 8; ++ri) {
    const int16_t* row = natural + ri * 8;
    bool zero = ri >= rows;
    if (!zero) {
      zero = true;
      for (int ci = 0; ci < 8; ++ci) zero &= row[ci] == 0;
    }
    if (zero) {
      for (int ci = 0; ci < 8; ++ci) pass[ri * 8 + ci] = 0;
      continue;
    }
    for (int ci = 0; ci < 8; ++ci) in[ci] = row[ci];
    Idct8(in, out);
    for (int ci = 0; ci < 8; ++ci) pass[ri * 8 + ci] = out[ci];
  }
  for (int ci = 0; ci < 8; ++ci) {
    for (int ri = 0; ri < 8; ++ri) in[ri] = pass[ri * 8 + ci];
    Idct8(in, out);
    for (int ri = 0; ri < 8; ++ri) residual[ri * 8 + ci] = static_cast<int16_t>((out[ri] + 8) >> 4);
  }
}

// Dequantised coefficients are kept to 16 bits, as the format stores them.
inline int16_t Dequantise(int16_t coefficient, int16_t factor) {
  return static_cast<int16_t>(static_cast<int32_t>(coefficient) * factor);
}

void IdctDcOnly(const int16_t* coefficients, const int16_t* dequant, int16_t* residual) {
  int32_t dc = Dequantise(coefficients[0], dequant[0]);
  int16_t value = static_cast<int16_t>((dc + 15) >> 5);
  for (int i = 0; i < 64; ++i) residual[i] = value;
}

void IdctFirstEleven(const int16_t* coefficients, const int16_t* dequant, int16_t* residual) {
  alignas(32) int16_t natural[64] = {};
  for (int c = 0; c < 11; ++c) natural[kVp3ZigZag[c]] = Dequantise(coefficients[c], dequant[c]);
  Idct2D(natural, 4, residual);
}

void IdctFull(const int16_t* coefficients, const int16_t* dequant, int16_t* residual) {
  alignas(32) int16_t natural[64];
  for (int c = 0; c < 64; ++c) natural[kVp3ZigZag[c]] = Dequantise(coefficients[c], dequant[c]);
  Idct2D(natural, 8, residual);
}

void ReconIntra(uint8_t* dst, int stride, const int16_t* residual) {
  for (int r = 0; r < 8; ++r, dst += stride, residual += 8) {
    for (int c = 0; c < 8; ++c) dst[c] = Vp3Clamp255(residual[c] + 128);
  }
}

void ReconInter(uint8_t* dst, const uint8_t* src, int stride, const int16_t* residual) {
  for (int r = 0; r < 8; ++r, dst += stride, src += stride, residual += 8) {
    for (int c = 0; c < 8; ++c) dst[c] = Vp3Clamp255(src[c] + residual[c]);
  }
}

void ReconHalf(uint8_t* dst, const uint8_t* src1, const uint8_t* src2, int stride,
               const int16_t* residual) {
  for (int r = 0; r < 8; ++r, dst += stride, src1 += stride, src2 += stride, residual += 8) {
    for (int c = 0; c < 8; ++c) dst[c] = Vp3Clamp255(((src1[c] + src2[c]) >> 1) + residual[c]);
  }
}

void ClearCoefficients(int16_t* coefficients) { std::memset(coefficients, 0, 64 * sizeof(int16_t)); }

void CopyBlock(uint8_t* dst, const uint8_t* src, int stride) {
  for (int r = 0; r < 8; ++r, dst += stride, src += stride) std::memcpy(dst, src, 8);
}

// `pixels` is the first sample right of a vertical edge; 8 rows.
void FilterAcrossVertical(uint8_t* pixels, int stride, const int* bound) {
  for (int r = 0; r < 8; ++r, pixels += stride) {
    int p0 = pixels[-2];
    int p1 = pixels[-1];
    int p2 = pixels[0];
    int p3 = pixels[1];
    int d = bound[256 + ((p0 - p3 + 3 * (p2 - p1) + 4) >> 3)];
    pixels[-1] = Vp3Clamp255(p1 + d);
    pixels[0] = Vp3Clamp255(p2 - d);
  }
}

// `pixels` is the first sample above a horizontal edge; 8 columns.
void FilterAcrossHorizontal(uint8_t* pixels, int stride, const int* bound) {
  for (int c = 0; c < 8; ++c, ++pixels) {
    int p0 = pixels[-2 * stride];
    int p1 = pixels[-stride];
    int p2 = pixels[0];
    int p3 = pixels[stride];
    int d = bound[256 + ((p0 - p3 + 3 * (p2 - p1) + 4) >> 3)];
    pixels[-stride] = Vp3Clamp255(p1 + d);
    pixels[0] = Vp3Clamp255(p2 - d);
  }
}

void BuildBounding(int* table, int limit) {
  for (int x = -256; x < 256; ++x) {
    int magnitude = x < 0 ? -x : x;
    int value = 0;
    if (magnitude < limit) {
      value = x;
    } else if (magnitude < 2 * limit) {
      value = x < 0 ? -(2 * limit - magnitude) : 2 * limit - magnitude;
    }
    table[x + 256] = value;
  }
}

void BuildZigZag(uint8_t* map) { std::memcpy(map, kVp3ZigZag, 64); }

}  // namespace

void Vp3InstallKernels(Vp3Kernels* k) {
  for (int count = 0; count <= 64; ++count) {
    k->idct[count] = count <= 1 ? IdctDcOnly : (count <= 10 ? IdctFirstEleven : IdctFull);
  }
  k->reconIntra = ReconIntra;
  k->reconInter = ReconInter;
  k->reconHalf = ReconHalf;
  k->clearCoefficients = ClearCoefficients;
  k->huffmanWalk = Vp3HuffmanWalk;
  k->tokenPass = Vp3TokenPass;
  k->copyBlock = CopyBlock;
  k->filterAcrossVertical = FilterAcrossVertical;
  k->filterAcrossHorizontal = FilterAcrossHorizontal;
  k->buildBounding = BuildBounding;
  k->buildZigZag = BuildZigZag;
}
