// Four single-precision lanes for the decoder's filter kernels, in two forms
// with the same arithmetic: SSE2 registers where the target has them, plain
// C++ arrays everywhere (and, on SSE2 targets, for the test that holds the
// two forms bit-equal). Every operation is one IEEE single-precision operation
// per lane, in the same order in both forms; with contraction off no
// multiply-add is fused, so both give the same bits.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Load and Store take 16-byte aligned addresses.
struct Mp3PlainLanes {
  struct V {
    float x[4];
  };
  static V Load(const float* p) {
    V r;
    for (int i = 0; i < 4; ++i) r.x[i] = p[i];
    return r;
  }
  static void Store(float* p, V a) {
    for (int i = 0; i < 4; ++i) p[i] = a.x[i];
  }
  static V LoadUnaligned(const float* p) { return Load(p); }
  static void StoreUnaligned(float* p, V a) { Store(p, a); }
  static V Splat(float v) { return V{{v, v, v, v}}; }
  static V Add(V a, V b) {
    for (int i = 0; i < 4; ++i) a.x[i] += b.x[i];
    return a;
  }
  static V Sub(V a, V b) {
    for (int i = 0; i < 4; ++i) a.x[i] -= b.x[i];
    return a;
  }
  static V Mul(V a, V b) {
    for (int i = 0; i < 4; ++i) a.x[i] *= b.x[i];
    return a;
  }
  // As the SSE2 instructions: the second operand unless the first compares
  // greater (smaller).
  static V Max(V a, V b) {
    for (int i = 0; i < 4; ++i) a.x[i] = a.x[i] > b.x[i] ? a.x[i] : b.x[i];
    return a;
  }
  static V Min(V a, V b) {
    for (int i = 0; i < 4; ++i) a.x[i] = a.x[i] < b.x[i] ? a.x[i] : b.x[i];
    return a;
  }
  // Lanes in reverse order.
  static V Reverse(V a) { return V{{a.x[3], a.x[2], a.x[1], a.x[0]}}; }
  // Rows to columns: lane i of a, b, c, d becomes a, b, c, d of lane i.
  static void Transpose(V& a, V& b, V& c, V& d) {
    V r[4] = {a, b, c, d};
    V t[4];
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) t[i].x[j] = r[j].x[i];
    a = t[0];
    b = t[1];
    c = t[2];
    d = t[3];
  }
  // Whole numbers within 16 bits (as floats) to 16-bit integers: the first
  // `count` lanes (2 or 4), `step` values apart.
  static void StoreWhole16(int16_t* p, int step, V a, int count) {
    for (int i = 0; i < count; ++i) p[i * step] = static_cast<int16_t>(static_cast<int32_t>(a.x[i]));
  }
};

#if defined(__SSE2__)
struct Mp3SseLanes {
  using V = __m128;
  static V Load(const float* p) { return _mm_load_ps(p); }
  static void Store(float* p, V a) { _mm_store_ps(p, a); }
  static V LoadUnaligned(const float* p) { return _mm_loadu_ps(p); }
  static void StoreUnaligned(float* p, V a) { _mm_storeu_ps(p, a); }
  static V Splat(float v) { return _mm_set1_ps(v); }
  static V Add(V a, V b) { return _mm_add_ps(a, b); }
  static V Sub(V a, V b) { return _mm_sub_ps(a, b); }
  static V Mul(V a, V b) { return _mm_mul_ps(a, b); }
  static V Max(V a, V b) { return _mm_max_ps(a, b); }
  static V Min(V a, V b) { return _mm_min_ps(a, b); }
  static V Reverse(V a) { return _mm_shuffle_ps(a, a, _MM_SHUFFLE(0, 1, 2, 3)); }
  static void Transpose(V& a, V& b, V& c, V& d) { _MM_TRANSPOSE4_PS(a, b, c, d); }
  static void StoreWhole16(int16_t* p, int step, V a, int count) {
    const __m128i w = _mm_cvttps_epi32(a);
    p[0] = static_cast<int16_t>(_mm_cvtsi128_si32(w));
    p[step] = static_cast<int16_t>(_mm_extract_epi16(w, 2));
    if (count > 2) {
      p[2 * step] = static_cast<int16_t>(_mm_extract_epi16(w, 4));
      p[3 * step] = static_cast<int16_t>(_mm_extract_epi16(w, 6));
    }
  }
};
using Mp3Lanes = Mp3SseLanes;
#else
using Mp3Lanes = Mp3PlainLanes;
#endif
