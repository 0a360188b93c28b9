// Per-block kernels: inverse DCT variants, reconstruction, block copy and the
// loop-filter edges. Installed once per decoder into its kernel table.
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The second half of the format's 8-point integer inverse DCT: the
// butterflies after the input rotations.
inline void IdctButterflies(int32_t* t, int32_t* x) {
  int32_t r = t[4] + t[5];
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

// The format's 8-point integer inverse DCT; in and out are 16-bit values.
inline void Idct8(const int32_t* y, int32_t* x) {
  int32_t t[8];
  t[0] = kC4 * Trunc16(y[0] + y[4]) >> 16;
  t[1] = kC4 * Trunc16(y[0] - y[4]) >> 16;
  t[2] = (kC6 * y[2] >> 16) - (kS6 * y[6] >> 16);
  t[3] = (kS6 * y[2] >> 16) + (kC6 * y[6] >> 16);
  t[4] = (kC7 * y[1] >> 16) - (kS7 * y[7] >> 16);
  t[5] = (kC3 * y[5] >> 16) - (kS3 * y[3] >> 16);
  t[6] = (kS3 * y[5] >> 16) + (kC3 * y[3] >> 16);
  t[7] = (kS7 * y[1] >> 16) + (kC7 * y[7] >> 16);
  IdctButterflies(t, x);
}

// The same transform when inputs 4 to 7 are zero (every product with a zero
// input is zero, so the result is identical).
inline void Idct8FirstFour(const int32_t* y, int32_t* x) {
  int32_t t[8];
  t[0] = kC4 * y[0] >> 16;
  t[1] = t[0];
  t[2] = kC6 * y[2] >> 16;
  t[3] = kS6 * y[2] >> 16;
  t[4] = kC7 * y[1] >> 16;
  t[5] = -(kS3 * y[3] >> 16);
  t[6] = kC3 * y[3] >> 16;
  t[7] = kS7 * y[1] >> 16;
  IdctButterflies(t, x);
}

// 2-D transform of natural-order coefficients; rows run bottom-up. Rows are
// transformed first, then columns; all-zero rows, rows with a DC term only
// and rows (or columns) whose upper half is zero take shorter exact paths.
void Idct2DScalar(const int16_t* natural, int16_t* residual) {
  int32_t pass[64];
  int32_t in[8];
  int32_t out[8];
  int rowsUsed = 0;
  bool upperRowsZero = true;
  for (int ri = 0; ri < 8; ++ri) {
    const int16_t* row = natural + ri * 8;
    int32_t* dst = pass + ri * 8;
    const bool lowHalf = (row[1] | row[2] | row[3]) != 0;
    const bool highHalf = (row[4] | row[5] | row[6] | row[7]) != 0;
    if (!lowHalf && !highHalf) {
      // A DC term alone spreads evenly over the row.
      int32_t v = row[0] ? Trunc16(kC4 * row[0] >> 16) : 0;
      for (int ci = 0; ci < 8; ++ci) dst[ci] = v;
      if (v) rowsUsed = ri + 1;
      continue;
    }
    for (int ci = 0; ci < 8; ++ci) in[ci] = row[ci];
    if (highHalf) Idct8(in, dst);
    else Idct8FirstFour(in, dst);
    rowsUsed = ri + 1;
  }
  upperRowsZero = rowsUsed <= 4;
  for (int ci = 0; ci < 8; ++ci) {
    if (rowsUsed <= 1) {
      int32_t v = Trunc16(kC4 * pass[ci] >> 16);
      int16_t value = static_cast<int16_t>((v + 8) >> 4);
      for (int ri = 0; ri < 8; ++ri) residual[ri * 8 + ci] = value;
      continue;
    }
    for (int ri = 0; ri < 8; ++ri) in[ri] = pass[ri * 8 + ci];
    if (upperRowsZero) Idct8FirstFour(in, out);
    else Idct8(in, out);
    for (int ri = 0; ri < 8; ++ri) residual[ri * 8 + ci] = static_cast<int16_t>((out[ri] + 8) >> 4);
  }
}

#if defined(__SSE2__)
// The same transform on eight lines at once in 16-bit lanes. Sums wrap
// modulo 2^16 exactly as the truncations of the scalar form do, and each
// product's upper half is (C x y) >> 16; constants of 32768 and above are
// split as (C - 65536) x y >> 16 plus y.
template <int32_t C>
inline __m128i MulHigh(__m128i v) {
  if constexpr (C < 32768) {
    return _mm_mulhi_epi16(v, _mm_set1_epi16(static_cast<int16_t>(C)));
  } else {
    return _mm_add_epi16(_mm_mulhi_epi16(v, _mm_set1_epi16(static_cast<int16_t>(C - 65536))), v);
  }
}

// The butterflies after the input rotations, on eight lines at once.
inline void IdctButterfliesLanes(__m128i t0, __m128i t1, __m128i t2, __m128i t3, __m128i t4, __m128i t5,
                                 __m128i t6, __m128i t7, __m128i* y) {
  __m128i r = _mm_add_epi16(t4, t5);
  t5 = MulHigh<kC4>(_mm_sub_epi16(t4, t5));
  t4 = r;
  r = _mm_add_epi16(t7, t6);
  t6 = MulHigh<kC4>(_mm_sub_epi16(t7, t6));
  t7 = r;
  r = _mm_add_epi16(t0, t3);
  t3 = _mm_sub_epi16(t0, t3);
  t0 = r;
  r = _mm_add_epi16(t1, t2);
  t2 = _mm_sub_epi16(t1, t2);
  t1 = r;
  r = _mm_add_epi16(t6, t5);
  t5 = _mm_sub_epi16(t6, t5);
  t6 = r;
  y[0] = _mm_add_epi16(t0, t7);
  y[1] = _mm_add_epi16(t1, t6);
  y[2] = _mm_add_epi16(t2, t5);
  y[3] = _mm_add_epi16(t3, t4);
  y[4] = _mm_sub_epi16(t3, t4);
  y[5] = _mm_sub_epi16(t2, t5);
  y[6] = _mm_sub_epi16(t1, t6);
  y[7] = _mm_sub_epi16(t0, t7);
}

inline void Idct8Lanes(__m128i* y) {
  IdctButterfliesLanes(MulHigh<kC4>(_mm_add_epi16(y[0], y[4])), MulHigh<kC4>(_mm_sub_epi16(y[0], y[4])),
                       _mm_sub_epi16(MulHigh<kC6>(y[2]), MulHigh<kS6>(y[6])),
                       _mm_add_epi16(MulHigh<kS6>(y[2]), MulHigh<kC6>(y[6])),
                       _mm_sub_epi16(MulHigh<kC7>(y[1]), MulHigh<kS7>(y[7])),
                       _mm_sub_epi16(MulHigh<kC3>(y[5]), MulHigh<kS3>(y[3])),
                       _mm_add_epi16(MulHigh<kS3>(y[5]), MulHigh<kC3>(y[3])),
                       _mm_add_epi16(MulHigh<kS7>(y[1]), MulHigh<kC7>(y[7])), y);
}

// The same when inputs 4 to 7 are zero (products with zero are zero).
inline void Idct8LanesFirstFour(__m128i* y) {
  const __m128i t0 = MulHigh<kC4>(y[0]);
  IdctButterfliesLanes(t0, t0, MulHigh<kC6>(y[2]), MulHigh<kS6>(y[2]), MulHigh<kC7>(y[1]),
                       _mm_sub_epi16(_mm_setzero_si128(), MulHigh<kS3>(y[3])), MulHigh<kC3>(y[3]),
                       MulHigh<kS7>(y[1]), y);
}

inline void Transpose8x8(__m128i* v) {
  __m128i a0 = _mm_unpacklo_epi16(v[0], v[1]);
  __m128i a1 = _mm_unpackhi_epi16(v[0], v[1]);
  __m128i a2 = _mm_unpacklo_epi16(v[2], v[3]);
  __m128i a3 = _mm_unpackhi_epi16(v[2], v[3]);
  __m128i a4 = _mm_unpacklo_epi16(v[4], v[5]);
  __m128i a5 = _mm_unpackhi_epi16(v[4], v[5]);
  __m128i a6 = _mm_unpacklo_epi16(v[6], v[7]);
  __m128i a7 = _mm_unpackhi_epi16(v[6], v[7]);
  __m128i b0 = _mm_unpacklo_epi32(a0, a2);
  __m128i b1 = _mm_unpackhi_epi32(a0, a2);
  __m128i b2 = _mm_unpacklo_epi32(a1, a3);
  __m128i b3 = _mm_unpackhi_epi32(a1, a3);
  __m128i b4 = _mm_unpacklo_epi32(a4, a6);
  __m128i b5 = _mm_unpackhi_epi32(a4, a6);
  __m128i b6 = _mm_unpacklo_epi32(a5, a7);
  __m128i b7 = _mm_unpackhi_epi32(a5, a7);
  v[0] = _mm_unpacklo_epi64(b0, b4);
  v[1] = _mm_unpackhi_epi64(b0, b4);
  v[2] = _mm_unpacklo_epi64(b1, b5);
  v[3] = _mm_unpackhi_epi64(b1, b5);
  v[4] = _mm_unpacklo_epi64(b2, b6);
  v[5] = _mm_unpackhi_epi64(b2, b6);
  v[6] = _mm_unpacklo_epi64(b3, b7);
  v[7] = _mm_unpackhi_epi64(b3, b7);
}

// (x + 8) >> 4 of each output row, kept within 16 bits as
// ((x >> 3) + 1) >> 1, which is the same.
inline void StoreRounded(const __m128i* v, int16_t* residual) {
  const __m128i one = _mm_set1_epi16(1);
  for (int r = 0; r < 8; ++r) {
    __m128i value = _mm_srai_epi16(_mm_add_epi16(_mm_srai_epi16(v[r], 3), one), 1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(residual + r * 8), value);
  }
}

void Idct2DLanes(const int16_t* natural, int16_t* residual) {
  __m128i v[8];
  for (int i = 0; i < 8; ++i) v[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(natural + i * 8));
  Transpose8x8(v);  // v[k]: coefficient k of every row
  Idct8Lanes(v);    // v[k]: output k of every row
  Transpose8x8(v);  // v[r]: row r of the row pass
  Idct8Lanes(v);    // v[r]: output row r of every column
  StoreRounded(v, residual);
}

// A block in block order already has v[k] = coefficient k of every row; it
// is dequantised lane by lane (16-bit products, as the format keeps them).
// With `kLow`, only the first four rows and columns may be non-zero: the
// row pass sees four inputs, and its outputs for rows 4 to 7 are zero, so
// the column pass does too.
template <bool kLow>
inline void IdctBlockRows(const int16_t* block, const int16_t* dequant, __m128i* v) {
  constexpr int kUsed = kLow ? 4 : 8;
  for (int k = 0; k < kUsed; ++k) {
    v[k] = _mm_mullo_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(block + k * 8)),
                           _mm_load_si128(reinterpret_cast<const __m128i*>(dequant + k * 8)));
  }
  for (int k = kUsed; k < 8; ++k) v[k] = _mm_setzero_si128();
  if (kLow) Idct8LanesFirstFour(v);
  else Idct8Lanes(v);
  Transpose8x8(v);
  if (kLow) Idct8LanesFirstFour(v);
  else Idct8Lanes(v);
}

template <bool kLow>
void IdctBlockLanes(const int16_t* block, const int16_t* dequant, int16_t* residual) {
  __m128i v[8];
  IdctBlockRows<kLow>(block, dequant, v);
  StoreRounded(v, residual);
}

// The transform and the intra reconstruction at once: residual + 128,
// clamped to 0..255 by a saturating pack.
template <bool kLow>
void IdctIntraLanes(const int16_t* block, const int16_t* dequant, uint8_t* dst, int stride) {
  __m128i v[8];
  IdctBlockRows<kLow>(block, dequant, v);
  const __m128i one = _mm_set1_epi16(1);
  const __m128i bias = _mm_set1_epi16(128);
  for (int r = 0; r < 8; ++r, dst += stride) {
    __m128i value = _mm_srai_epi16(_mm_add_epi16(_mm_srai_epi16(v[r], 3), one), 1);
    value = _mm_add_epi16(value, bias);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(value, value));
  }
}

void IdctIntraDcOnlyLanes(const int16_t* block, const int16_t* dequant, uint8_t* dst, int stride) {
  const int32_t dc = static_cast<int16_t>(block[0] * dequant[0]);
  const int value = static_cast<int16_t>((dc + 15) >> 5) + 128;
  const __m128i fill = _mm_set1_epi8(static_cast<char>(Vp3Clamp255(value)));
  for (int r = 0; r < 8; ++r, dst += stride) _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), fill);
}
#endif

// Dequantised coefficients are kept to 16 bits, as the format stores them.
inline int16_t Dequantise(int16_t coefficient, int16_t factor) {
  return static_cast<int16_t>(static_cast<int32_t>(coefficient) * factor);
}

void IdctDcOnly(const int16_t* block, const int16_t* dequant, int16_t* residual) {
  int32_t dc = Dequantise(block[0], dequant[0]);
  int16_t value = static_cast<int16_t>((dc + 15) >> 5);
  for (int i = 0; i < 64; ++i) residual[i] = value;
}

// The plain form: dequantised into natural order, then the 2-D transform.
void IdctBlockPlain(const int16_t* block, const int16_t* dequant, int16_t* residual) {
  alignas(32) int16_t natural[64];
  for (int i = 0; i < 64; ++i) natural[(i & 7) * 8 + (i >> 3)] = Dequantise(block[i], dequant[i]);
  Idct2DScalar(natural, residual);
}

#if defined(__SSE2__)
// Eight samples at a time: 16-bit sums, then a saturating pack clamps to
// 0..255 (residuals stay within +-2048, so the sums never wrap).
inline __m128i LoadResidual(const int16_t* residual) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(residual));
}
inline __m128i LoadWidened(const uint8_t* src) {
  return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(src)), _mm_setzero_si128());
}
inline void StoreClamped(uint8_t* dst, __m128i value) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(value, value));
}
#endif

void ReconIntra(uint8_t* dst, int stride, const int16_t* residual) {
#if defined(__SSE2__)
  const __m128i bias = _mm_set1_epi16(128);
  for (int r = 0; r < 8; ++r, dst += stride, residual += 8)
    StoreClamped(dst, _mm_add_epi16(LoadResidual(residual), bias));
#else
  for (int r = 0; r < 8; ++r, dst += stride, residual += 8)
    for (int c = 0; c < 8; ++c) dst[c] = Vp3Clamp255(residual[c] + 128);
#endif
}

#if !defined(__SSE2__)
// The transform, then the intra reconstruction.
template <void (*Idct)(const int16_t*, const int16_t*, int16_t*)>
void IdctIntraPlain(const int16_t* block, const int16_t* dequant, uint8_t* dst, int stride) {
  int16_t residual[64];
  Idct(block, dequant, residual);
  ReconIntra(dst, stride, residual);
}
#endif

void ReconInter(uint8_t* dst, const uint8_t* src, int stride, const int16_t* residual) {
#if defined(__SSE2__)
  for (int r = 0; r < 8; ++r, dst += stride, src += stride, residual += 8)
    StoreClamped(dst, _mm_add_epi16(LoadWidened(src), LoadResidual(residual)));
#else
  for (int r = 0; r < 8; ++r, dst += stride, src += stride, residual += 8)
    for (int c = 0; c < 8; ++c) dst[c] = Vp3Clamp255(src[c] + residual[c]);
#endif
}

void ReconHalf(uint8_t* dst, const uint8_t* src1, const uint8_t* src2, int stride,
               const int16_t* residual) {
#if defined(__SSE2__)
  for (int r = 0; r < 8; ++r, dst += stride, src1 += stride, src2 += stride, residual += 8) {
    __m128i average = _mm_srli_epi16(_mm_add_epi16(LoadWidened(src1), LoadWidened(src2)), 1);
    StoreClamped(dst, _mm_add_epi16(average, LoadResidual(residual)));
  }
#else
  for (int r = 0; r < 8; ++r, dst += stride, src1 += stride, src2 += stride, residual += 8)
    for (int c = 0; c < 8; ++c) dst[c] = Vp3Clamp255(((src1[c] + src2[c]) >> 1) + residual[c]);
#endif
}

void ClearCoefficients(int16_t* coefficients) { std::memset(coefficients, 0, 64 * sizeof(int16_t)); }

void CopyBlock(uint8_t* dst, const uint8_t* src, int stride) {
  for (int r = 0; r < 8; ++r, dst += stride, src += stride) std::memcpy(dst, src, 8);
}

#if defined(__SSE2__)
// The edge filter on eight lines at once, with p0..p3 widened to 16 bits.
// The bounding function is evaluated as sign(x) * max(0, min(|x|, 2L - |x|)),
// which is what the bounding table holds.
inline void FilterLines(__m128i p0, __m128i p1, __m128i p2, __m128i p3, int limit, __m128i* n1, __m128i* n2) {
  __m128i x = _mm_add_epi16(_mm_sub_epi16(p0, p3), _mm_mullo_epi16(_mm_sub_epi16(p2, p1), _mm_set1_epi16(3)));
  x = _mm_srai_epi16(_mm_add_epi16(x, _mm_set1_epi16(4)), 3);
  __m128i magnitude = _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x));
  __m128i bounded = _mm_min_epi16(magnitude, _mm_sub_epi16(_mm_set1_epi16(static_cast<int16_t>(2 * limit)), magnitude));
  bounded = _mm_max_epi16(bounded, _mm_setzero_si128());
  __m128i sign = _mm_srai_epi16(x, 15);
  __m128i d = _mm_sub_epi16(_mm_xor_si128(bounded, sign), sign);
  *n1 = _mm_packus_epi16(_mm_add_epi16(p1, d), _mm_setzero_si128());
  *n2 = _mm_packus_epi16(_mm_sub_epi16(p2, d), _mm_setzero_si128());
}
#endif

// `pixels` is the first sample right of a vertical edge; 8 rows.
void FilterAcrossVertical(uint8_t* pixels, int stride, const int* bound, int limit) {
#if defined(__SSE2__)
  (void)bound;
  uint32_t rows[8];
  for (int r = 0; r < 8; ++r) std::memcpy(&rows[r], pixels + r * stride - 2, 4);
  __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows));
  __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows + 4));
  // Transpose 8 rows x 4 samples into 4 vectors of 8 rows.
  __m128i a = _mm_unpacklo_epi8(v0, v1);
  __m128i b = _mm_unpackhi_epi8(v0, v1);
  __m128i c = _mm_unpacklo_epi8(a, b);
  __m128i d = _mm_unpackhi_epi8(a, b);
  __m128i e = _mm_unpacklo_epi8(c, d);  // p0 | p1
  __m128i f = _mm_unpackhi_epi8(c, d);  // p2 | p3
  const __m128i zero = _mm_setzero_si128();
  __m128i n1, n2;
  FilterLines(_mm_unpacklo_epi8(e, zero), _mm_unpackhi_epi8(e, zero), _mm_unpacklo_epi8(f, zero),
              _mm_unpackhi_epi8(f, zero), limit, &n1, &n2);
  __m128i pairs = _mm_unpacklo_epi8(n1, n2);  // (p1, p2) of each row
  uint16_t out[8];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), pairs);
  for (int r = 0; r < 8; ++r) std::memcpy(pixels + r * stride - 1, &out[r], 2);
#else
  (void)limit;
  for (int r = 0; r < 8; ++r, pixels += stride) {
    int p0 = pixels[-2];
    int p1 = pixels[-1];
    int p2 = pixels[0];
    int p3 = pixels[1];
    int d = bound[256 + ((p0 - p3 + 3 * (p2 - p1) + 4) >> 3)];
    pixels[-1] = Vp3Clamp255(p1 + d);
    pixels[0] = Vp3Clamp255(p2 - d);
  }
#endif
}

// `pixels` is the first sample above a horizontal edge; 8 columns.
void FilterAcrossHorizontal(uint8_t* pixels, int stride, const int* bound, int limit) {
#if defined(__SSE2__)
  (void)bound;
  __m128i n1, n2;
  FilterLines(LoadWidened(pixels - 2 * stride), LoadWidened(pixels - stride), LoadWidened(pixels),
              LoadWidened(pixels + stride), limit, &n1, &n2);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(pixels - stride), n1);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(pixels), n2);
#else
  (void)limit;
  for (int c = 0; c < 8; ++c, ++pixels) {
    int p0 = pixels[-2 * stride];
    int p1 = pixels[-stride];
    int p2 = pixels[0];
    int p3 = pixels[stride];
    int d = bound[256 + ((p0 - p3 + 3 * (p2 - p1) + 4) >> 3)];
    pixels[-stride] = Vp3Clamp255(p1 + d);
    pixels[0] = Vp3Clamp255(p2 - d);
  }
#endif
}

// Border extension of one plane: each row's first and last samples repeated
// `border` times to its sides, then the first and last bordered rows
// repeated `border` times below and above.
void ExtendPlanePlain(uint8_t* origin, int stride, int width, int height, int border) {
  for (int r = 0; r < height; ++r) {
    uint8_t* row = origin + r * stride;
    std::memset(row - border, row[0], static_cast<size_t>(border));
    std::memset(row + width, row[width - 1], static_cast<size_t>(border));
  }
  const size_t rowBytes = static_cast<size_t>(width + 2 * border);
  uint8_t* bottom = origin - border;
  uint8_t* top = origin + (height - 1) * stride - border;
  for (int k = 1; k <= border; ++k) {
    std::memcpy(bottom - k * stride, bottom, rowBytes);
    std::memcpy(top + k * stride, top, rowBytes);
  }
}

#if !defined(__SSE2__)
void CopyBytesPlain(uint8_t* dst, const uint8_t* src, size_t count) { std::memcpy(dst, src, count); }
#endif

#if defined(__SSE2__)
// Copies `count` bytes, a multiple of 8, 16 at a time.
inline void CopyEights(uint8_t* dst, const uint8_t* src, size_t count) {
  size_t i = 0;
  for (; i + 16 <= count; i += 16)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)));
  if (i < count) _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i), _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + i)));
}

// The same for borders and widths that are multiples of 8 (every plane's),
// eight or sixteen samples a store; other sizes take the plain form.
void ExtendPlaneLanes(uint8_t* origin, int stride, int width, int height, int border) {
  if ((border != 8 && border != 16) || width % 8 != 0) {
    ExtendPlanePlain(origin, stride, width, height, border);
    return;
  }
  uint8_t* row = origin;
  for (int r = 0; r < height; ++r, row += stride) {
    const __m128i left = _mm_set1_epi8(static_cast<char>(row[0]));
    const __m128i right = _mm_set1_epi8(static_cast<char>(row[width - 1]));
    if (border == 16) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row - 16), left);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row + width), right);
    } else {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(row - 8), left);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(row + width), right);
    }
  }
  const size_t rowBytes = static_cast<size_t>(width + 2 * border);
  uint8_t* bottom = origin - border;
  uint8_t* top = origin + (height - 1) * stride - border;
  for (int k = 1; k <= border; ++k) {
    CopyEights(bottom - k * stride, bottom, rowBytes);
    CopyEights(top + k * stride, top, rowBytes);
  }
}

// 64 bytes a step, the rest byte-exact through the plain copy.
void CopyBytesLanes(uint8_t* dst, const uint8_t* src, size_t count) {
  size_t i = 0;
  for (; i + 64 <= count; i += 64) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 32));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 48));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 16), b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 32), c);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 48), d);
  }
  if (i < count) std::memcpy(dst + i, src + i, count - i);
}
#endif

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

void Vp3ExtendPlaneReference(uint8_t* origin, int stride, int width, int height, int border) {
  ExtendPlanePlain(origin, stride, width, height, border);
}

void Vp3Idct2DReference(const int16_t* natural, int16_t* residual) { Idct2DScalar(natural, residual); }

void Vp3IdctBlockReference(const int16_t* block, const int16_t* dequant, int16_t* residual) {
  IdctBlockPlain(block, dequant, residual);
}

void Vp3Idct2D(const int16_t* natural, int16_t* residual) {
#if defined(__SSE2__)
  Idct2DLanes(natural, residual);
#else
  Idct2DScalar(natural, residual);
#endif
}

void Vp3InstallKernels(Vp3Kernels* k) {
  // Coding positions 0 to 9 lie in the first four rows and columns.
  for (int count = 0; count <= 64; ++count) {
#if defined(__SSE2__)
    k->idct[count] = count <= 1 ? IdctDcOnly : count <= 10 ? IdctBlockLanes<true> : IdctBlockLanes<false>;
    k->idctIntra[count] = count <= 1    ? IdctIntraDcOnlyLanes
                          : count <= 10 ? IdctIntraLanes<true>
                                        : IdctIntraLanes<false>;
#else
    k->idct[count] = count <= 1 ? IdctDcOnly : IdctBlockPlain;
    k->idctIntra[count] = count <= 1 ? IdctIntraPlain<IdctDcOnly> : IdctIntraPlain<IdctBlockPlain>;
#endif
  }
  k->reconIntra = ReconIntra;
  k->reconInter = ReconInter;
  k->reconHalf = ReconHalf;
  k->clearCoefficients = ClearCoefficients;
  k->huffmanWalk = Vp3HuffmanWalk;
  k->tokenPass = Vp3TokenPass;
  k->decodeTokens = Vp3DecodeTokens;
  k->copyBlock = CopyBlock;
#if defined(__SSE2__)
  k->extendPlane = ExtendPlaneLanes;
  k->copyBytes = CopyBytesLanes;
#else
  k->extendPlane = ExtendPlanePlain;
  k->copyBytes = CopyBytesPlain;
#endif
  k->filterAcrossVertical = FilterAcrossVertical;
  k->filterAcrossHorizontal = FilterAcrossHorizontal;
  k->buildBounding = BuildBounding;
  k->buildZigZag = BuildZigZag;
}
