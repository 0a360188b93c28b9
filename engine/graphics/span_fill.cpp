// Opaque textured spans, portable and SSE2.
#include "engine/graphics/span_fill.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The integer part of u and v sits above bit 16. With shift 8, v 0x00020000 and u 0x00038000, and
// masks that keep those bits, the index is (2 << 8) + 3 = 515. A count of zero or less writes
// nothing.
void FillOpaqueSpanPlain(WORD* p, std::int64_t count, const SpanTexels& t, std::uint32_t u, std::uint32_t v,
                         std::uint32_t du, std::uint32_t dv) {
  const WORD* texels = t.texels;
  const std::uint32_t um = t.uMask, vm = t.vMask;
  const int shift = t.shift;
  for (std::int64_t i = 0; i < count; ++i) {
    *p++ = texels[(((v & vm) >> 16) << shift) + ((u & um) >> 16)];
    u += du;
    v += dv;
  }
}

#if defined(__SSE2__)

void FillOpaqueSpanLong(WORD* p, std::int64_t count, const SpanTexels& t, std::uint32_t u, std::uint32_t v,
                        std::uint32_t du, std::uint32_t dv) {
  if (count >= 8) {
    // Four lanes of u and v (k = 0..3), stepped four pixels at a time; the
    // texel indices of eight pixels go through memory to the scalar loads.
    __m128i U = _mm_setr_epi32(static_cast<int>(u), static_cast<int>(u + du), static_cast<int>(u + 2 * du),
                               static_cast<int>(u + 3 * du));
    __m128i V = _mm_setr_epi32(static_cast<int>(v), static_cast<int>(v + dv), static_cast<int>(v + 2 * dv),
                               static_cast<int>(v + 3 * dv));
    // A register covers four neighbouring pixels, so one step adds 4 du or 4 dv, wrapping modulo
    // 2^32 just as the scalar sums do.
    const __m128i stepU = _mm_set1_epi32(static_cast<int>(4 * du)), stepV = _mm_set1_epi32(static_cast<int>(4 * dv));
    const __m128i um = _mm_set1_epi32(static_cast<int>(t.uMask)), vm = _mm_set1_epi32(static_cast<int>(t.vMask));
    const __m128i shift = _mm_cvtsi32_si128(t.shift);
    const WORD* texels = t.texels;
    // _mm_store_si128 requires a 16-byte aligned address.
    alignas(16) std::uint32_t index[8];
    do {
      const __m128i a = _mm_add_epi32(_mm_sll_epi32(_mm_srli_epi32(_mm_and_si128(V, vm), 16), shift),
                                      _mm_srli_epi32(_mm_and_si128(U, um), 16));
      // Stepping between the two index sets makes b describe pixels 4 to 7 after a's 0 to 3.
      U = _mm_add_epi32(U, stepU);
      V = _mm_add_epi32(V, stepV);
      const __m128i b = _mm_add_epi32(_mm_sll_epi32(_mm_srli_epi32(_mm_and_si128(V, vm), 16), shift),
                                      _mm_srli_epi32(_mm_and_si128(U, um), 16));
      U = _mm_add_epi32(U, stepU);
      V = _mm_add_epi32(V, stepV);
      _mm_store_si128(reinterpret_cast<__m128i*>(index), a);
      _mm_store_si128(reinterpret_cast<__m128i*>(index + 4), b);
      // This fills lane 0 and clears the rest; the inserts then fill lanes 1 to 7, so lane order
      // is pixel order.
      __m128i px = _mm_cvtsi32_si128(texels[index[0]]);
      px = _mm_insert_epi16(px, texels[index[1]], 1);
      px = _mm_insert_epi16(px, texels[index[2]], 2);
      px = _mm_insert_epi16(px, texels[index[3]], 3);
      px = _mm_insert_epi16(px, texels[index[4]], 4);
      px = _mm_insert_epi16(px, texels[index[5]], 5);
      px = _mm_insert_epi16(px, texels[index[6]], 6);
      px = _mm_insert_epi16(px, texels[index[7]], 7);
      // A span may begin at any pixel, hence the unaligned store.
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p), px);
      p += 8;
      count -= 8;
    } while (count >= 8);
    // Lane 0 now belongs to the next unwritten pixel. For a span of 11, one pass leaves u + 8 du
    // here, and the plain loop writes the last 3.
    u = static_cast<std::uint32_t>(_mm_cvtsi128_si32(U));
    v = static_cast<std::uint32_t>(_mm_cvtsi128_si32(V));
  }
  FillOpaqueSpanPlain(p, count, t, u, v, du, dv);
}

#else

void FillOpaqueSpanLong(WORD* p, std::int64_t count, const SpanTexels& t, std::uint32_t u, std::uint32_t v,
                        std::uint32_t du, std::uint32_t dv) {
  FillOpaqueSpanPlain(p, count, t, u, v, du, dv);
}

#endif
