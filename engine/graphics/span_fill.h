// The inner loop of the textured filler for opaque spans: count pixels from p
// on, pixel k taking the texel at
//   (((v_k & vMask) >> 16) << shift) + ((u_k & uMask) >> 16),
// with u_k = u + k du and v_k = v + k dv, both modulo 2^32. FillOpaqueSpan
// takes spans of eight pixels or more to FillOpaqueSpanLong, which uses SSE2
// where the target has it; FillOpaqueSpanPlain is the portable form, and all
// write the same pixels.
#pragma once

#include <cstdint>

#include "platform/types.h"

struct SpanTexels {
  const WORD* texels;
  std::uint32_t uMask;
  std::uint32_t vMask;
  int shift;
};

void FillOpaqueSpanPlain(WORD* p, std::int64_t count, const SpanTexels& t, std::uint32_t u, std::uint32_t v,
                         std::uint32_t du, std::uint32_t dv);
void FillOpaqueSpanLong(WORD* p, std::int64_t count, const SpanTexels& t, std::uint32_t u, std::uint32_t v,
                        std::uint32_t du, std::uint32_t dv);
inline void FillOpaqueSpan(WORD* p, std::int64_t count, const SpanTexels& t, std::uint32_t u, std::uint32_t v,
                           std::uint32_t du, std::uint32_t dv) {
  if (count >= 8) {
    FillOpaqueSpanLong(p, count, t, u, v, du, dv);
    return;
  }
  // Short spans, the most common, in line.
  const WORD* const texels = t.texels;
  const std::uint32_t um = t.uMask, vm = t.vMask;
  const int shift = t.shift;
  for (std::int64_t i = 0; i < count; ++i) {
    p[i] = texels[(((v & vm) >> 16) << shift) + ((u & um) >> 16)];
    u += du;
    v += dv;
  }
}
