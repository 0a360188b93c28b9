// Scan conversion of convex polygons (flat and affine-textured) and lines into
// the draw target.
//
// Fill rule: a pixel (c, r) is filled when ceil(top y) <= r < ceil(bottom y) and
// ceil(left x) <= c < ceil(right x) on that row, with pixel centres at whole
// coordinates. Spans and rows are kept inside the target on every side, so
// geometry that reaches past any edge never writes outside it.
#include <cstring>

#include "engine/graphics/gapi_device.h"
#include "engine/graphics/span_fill.h"
#include "engine/graphics/texture.h"

namespace {

std::int64_t Ceil16(std::int64_t v) { return (v + 0xFFFF) >> 16; }

std::int32_t Saturate(std::int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(v);
}

// One edge walker: steps down from one vertex of the list to the next.
struct Walker {
  const TransformedVertex* vertices;
  const std::uint16_t* order;
  int n;
  int step;       // +1 forward, -1 backward
  int position;   // list position of the edge's start vertex
  int bottom;     // list position of the bottom vertex
  std::int64_t x; // 16.16 x on the current row
  std::int64_t slope;
  std::int64_t u, v, du, dv;
  std::int64_t rows;  // rows left on the current edge
  bool carryUv;
  bool divideOneRow;  // one-row edges take the reciprocal form

  const TransformedVertex& At(int pos) const { return vertices[order[pos]]; }

  // Moves to the next edge of positive height; false once the bottom is reached.
  bool NextEdge() {
    while (position != bottom) {
      int next = (position + step + n) % n;
      const TransformedVertex& a = At(position);
      const TransformedVertex& b = At(next);
      std::int64_t y0 = Ceil16(a.screenY), y1 = Ceil16(b.screenY);
      std::int64_t height = y1 - y0;
      int start = position;
      position = next;
      if (height <= 0) continue;
      std::int64_t dy = static_cast<std::int64_t>(b.screenY) - a.screenY;
      std::int64_t dx = Saturate(static_cast<std::int64_t>(b.screenX) - a.screenX);
      if (height == 1 && !divideOneRow) {
        std::int64_t reciprocal = 0x40000000 / dy;
        slope = Saturate((dx * reciprocal) >> 14);
      } else {
        slope = Saturate((dx * 65536) / dy);
      }
      std::int64_t prestep = y0 * 65536 - a.screenY;
      x = a.screenX + ((prestep * slope) >> 16);
      if (carryUv) {
        std::int64_t dud = Saturate(static_cast<std::int64_t>(b.u) - a.u);
        std::int64_t dvd = Saturate(static_cast<std::int64_t>(b.v) - a.v);
        du = Saturate((dud * 65536) / dy);
        dv = Saturate((dvd * 65536) / dy);
        u = a.u + ((prestep * du) >> 16);
        v = a.v + ((prestep * dv) >> 16);
      }
      rows = height;
      startVertex = start;
      return true;
    }
    return false;
  }

  void Advance(std::int64_t k) {
    x += slope * k;
    if (carryUv) {
      u += du * k;
      v += dv * k;
    }
    rows -= k;
  }

  int startVertex = 0;
};

struct PolygonSetup {
  int top = 0;
  int bottom = 0;
};

bool FindTopBottom(const TransformedVertex* vertices, const std::uint16_t* order, int n, PolygonSetup* s) {
  if (n < 3) return false;
  s->top = 0;
  s->bottom = 0;
  for (int i = 1; i < n; ++i) {
    if (vertices[order[i]].screenY < vertices[order[s->top]].screenY) s->top = i;
    if (vertices[order[i]].screenY > vertices[order[s->bottom]].screenY) s->bottom = i;
  }
  return true;
}

// The row loop shared by every filler. span(row, xForward, xBackward, u, v)
// draws one row between the two walkers (u and v: the forward walker's texel
// coordinates, when it carries them). Rows go by in runs where neither walker
// changes edge.
template <typename Span>
void WalkPolygon(Walker& forward, Walker& backward, std::int64_t rowLimit, Span span) {
  if (!forward.NextEdge() || !backward.NextEdge()) return;
  std::int64_t row = Ceil16(forward.At(forward.startVertex).screenY);
  while (row < rowLimit) {
    std::int64_t k = forward.rows < backward.rows ? forward.rows : backward.rows;
    if (row < 0) {
      // Rows above the target: move both walkers on without drawing.
      if (-row < k) k = -row;
      forward.Advance(k);
      backward.Advance(k);
      row += k;
    } else {
      if (rowLimit - row < k) k = rowLimit - row;
      std::int64_t xf = forward.x, xb = backward.x, u = forward.u, v = forward.v;
      const std::int64_t sf = forward.slope, sb = backward.slope, du = forward.du, dv = forward.dv;
      const std::int64_t end = row + k;
      if (forward.carryUv) {
        for (; row < end; ++row) {
          span(row, xf, xb, u, v);
          xf += sf;
          xb += sb;
          u += du;
          v += dv;
        }
        forward.u = u;
        forward.v = v;
      } else {
        for (; row < end; ++row) {
          span(row, xf, xb, u, v);
          xf += sf;
          xb += sb;
        }
      }
      forward.x = xf;
      backward.x = xb;
      forward.rows -= k;
      backward.rows -= k;
    }
    if (forward.rows == 0 && !forward.NextEdge()) return;
    if (backward.rows == 0 && !backward.NextEdge()) return;
  }
}

void InitWalkers(Walker& f, Walker& b, const TransformedVertex* vertices, const std::uint16_t* order, int n,
                 const PolygonSetup& s, bool carryUv, bool divideOneRow) {
  f = Walker{vertices, order, n, +1, s.top, s.bottom, 0, 0, 0, 0, 0, 0, 0, carryUv, divideOneRow};
  b = Walker{vertices, order, n, -1, s.top, s.bottom, 0, 0, 0, 0, 0, 0, 0, false, divideOneRow};
}

}  // namespace

namespace {

// The texel coordinate at the first pixel of a span: the walker's value plus the
// gradient times the distance from the walker to the pixel (low 32 bits).
std::uint32_t SpanStart(std::int64_t walkerValue, std::int64_t column, std::int64_t walkerX, std::int32_t gradient) {
  const __int128 d = static_cast<__int128>(column) * 65536 - walkerX;
  // Within 2^31 the product fits 64 bits, and the 64-bit form is the 128-bit one.
  if (d > -(__int128{1} << 31) && d < (__int128{1} << 31)) {
    const std::int64_t step = (static_cast<std::int64_t>(d) * gradient) >> 16;
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(walkerValue) + static_cast<std::uint64_t>(step));
  }
  __int128 step = (d * gradient) >> 16;
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(walkerValue) + static_cast<std::uint64_t>(step));
}

// Columns [start, end) of a row, kept inside [0, right).
bool SpanColumns(std::int64_t xForward, std::int64_t xBackward, std::int64_t right, std::int64_t* start,
                 std::int64_t* end) {
  std::int64_t s = Ceil16(xForward), e = Ceil16(xBackward);
  if (e > right) e = right;
  if (s < 0) s = 0;
  if (s >= e) return false;
  *start = s;
  *end = e;
  return true;
}

}  // namespace

void RowCover::Clear() {
  for (int r = 0; r < kCoverRows; ++r) lo[r] = hi[r] = 0;
}

void RowCover::Add(std::int64_t row, std::int64_t start, std::int64_t end) {
  if (row < 0 || row >= kCoverRows || start >= end) return;
  const std::int64_t l = lo[row], h = hi[row];
  if (l < h && start <= h && end >= l) {
    lo[row] = static_cast<std::int16_t>(start < l ? start : l);
    hi[row] = static_cast<std::int16_t>(end > h ? end : h);
  } else if (l >= h || end - start > h - l) {
    lo[row] = static_cast<std::int16_t>(start);
    hi[row] = static_cast<std::int16_t>(end);
  }
}

void GapiDevice::FillFlat16(const TransformedVertex* vertices, const std::uint16_t* order, int n) {
  PolygonSetup s;
  if (!drawTarget || !FindTopBottom(vertices, order, n, &s)) return;
  Walker f, b;
  InitWalkers(f, b, vertices, order, n, s, false, false);
  std::int64_t right = viewport[2] < targetWidth ? viewport[2] : targetWidth;
  std::int64_t bottom = viewport[3] < targetHeight ? viewport[3] : targetHeight;
  std::int32_t stride = targetStride & ~1;
  BYTE* target = drawTarget;
  // The colour comes from the vertex that starts the forward walker's first edge.
  if (!f.NextEdge()) return;
  WORD colour = static_cast<WORD>(vertices[order[f.startVertex]].attribute[0]);
  InitWalkers(f, b, vertices, order, n, s, false, false);
  if (RowCover* cover = coverSink) {
    WalkPolygon(f, b, bottom, [&](std::int64_t row, std::int64_t xf, std::int64_t xb, std::int64_t, std::int64_t) {
      std::int64_t c0, c1;
      if (SpanColumns(xf, xb, right, &c0, &c1)) cover->Add(row, c0, c1);
    });
    return;
  }
  WalkPolygon(f, b, bottom, [&](std::int64_t row, std::int64_t xf, std::int64_t xb, std::int64_t, std::int64_t) {
    std::int64_t c0, c1;
    if (!SpanColumns(xf, xb, right, &c0, &c1)) return;
    WORD* p = reinterpret_cast<WORD*>(target + row * stride) + c0;
    for (std::int64_t c = c0; c < c1; ++c) *p++ = colour;
  });
}

void GapiDevice::FillFlat8(const TransformedVertex* vertices, const std::uint16_t* order, int n) {
  PolygonSetup s;
  if (!drawTarget || !FindTopBottom(vertices, order, n, &s)) return;
  Walker f, b;
  InitWalkers(f, b, vertices, order, n, s, false, false);
  if (!f.NextEdge()) return;
  BYTE colour = static_cast<BYTE>(vertices[order[f.startVertex]].attribute[0]);
  InitWalkers(f, b, vertices, order, n, s, false, false);
  std::int64_t right = viewport[2] < targetWidth ? viewport[2] : targetWidth;
  std::int64_t bottom = viewport[3] < targetHeight ? viewport[3] : targetHeight;
  BYTE* target = drawTarget;
  std::int32_t stride = targetStride;
  WalkPolygon(f, b, bottom, [&](std::int64_t row, std::int64_t xf, std::int64_t xb, std::int64_t, std::int64_t) {
    std::int64_t c0, c1;
    if (!SpanColumns(xf, xb, right, &c0, &c1)) return;
    std::memset(target + row * stride + c0, colour, static_cast<std::size_t>(c1 - c0));
  });
}

void GapiDevice::FillTextured16(const TransformedVertex* vertices, const std::uint16_t* order, int n,
                                std::int32_t dudx, std::int32_t dvdx) {
  PolygonSetup s;
  if (!drawTarget || !FindTopBottom(vertices, order, n, &s)) return;
  // A backward walker whose first edge rises draws nothing.
  {
    int prev = (s.top - 1 + n) % n;
    if (Ceil16(vertices[order[prev]].screenY) < Ceil16(vertices[order[s.top]].screenY)) return;
  }
  Walker f, b;
  InitWalkers(f, b, vertices, order, n, s, true, true);
  std::int64_t right = viewport[2] < targetWidth ? viewport[2] : targetWidth;
  std::int64_t bottom = viewport[3] < targetHeight ? viewport[3] : targetHeight;
  std::int32_t stride = targetStride & ~1;
  BYTE* target = drawTarget;
  const Texture* tex = currentTexture;
  const std::uint32_t um = static_cast<std::uint32_t>(uMask), vm = static_cast<std::uint32_t>(vMask);
  const int shift = tex->log2Width;
  const std::int32_t mode = spanMode;
  const SpanTexels opaque{reinterpret_cast<const WORD*>(tex->pixels), um, vm, shift};
  if (RowCover* cover = coverSink) {
    WalkPolygon(f, b, bottom, [&](std::int64_t row, std::int64_t xf, std::int64_t xb, std::int64_t, std::int64_t) {
      std::int64_t c0, c1;
      if (SpanColumns(xf, xb, right, &c0, &c1)) cover->Add(row, c0, c1);
    });
    return;
  }
  const RowCover* const hide = mode == kSpanOpaque ? hidden : nullptr;
  WalkPolygon(f, b, bottom, [&](std::int64_t row, std::int64_t xf, std::int64_t xb, std::int64_t wu, std::int64_t wv) {
    std::int64_t c0, c1;
    if (!SpanColumns(xf, xb, right, &c0, &c1)) return;
    const std::uint32_t du = static_cast<std::uint32_t>(dudx), dv = static_cast<std::uint32_t>(dvdx);
    WORD* const line = reinterpret_cast<WORD*>(target + row * stride);
    if (hide && row < kCoverRows && hide->lo[row] < hide->hi[row] && hide->lo[row] < c1 && hide->hi[row] > c0) {
      // The columns before and after the hidden run; each piece's texel
      // coordinates are the span's at its first column.
      const std::int64_t lo = hide->lo[row], hi = hide->hi[row];
      if (c0 < lo) FillOpaqueSpan(line + c0, lo - c0, opaque, SpanStart(wu, c0, xf, dudx), SpanStart(wv, c0, xf, dvdx), du, dv);
      if (hi < c1) FillOpaqueSpan(line + hi, c1 - hi, opaque, SpanStart(wu, hi, xf, dudx), SpanStart(wv, hi, xf, dvdx), du, dv);
      return;
    }
    std::uint32_t u = SpanStart(wu, c0, xf, dudx);
    std::uint32_t v = SpanStart(wv, c0, xf, dvdx);
    WORD* p = line + c0;
    std::int64_t count = c1 - c0;
    if (mode == kSpanOpaque) {
      FillOpaqueSpan(p, count, opaque, u, v, du, dv);
    } else if (mode == kSpanColourKey) {
      const WORD* texels = reinterpret_cast<const WORD*>(tex->pixels);
      for (std::int64_t i = 0; i < count; ++i) {
        WORD t = texels[(((v & vm) >> 16) << shift) + ((u & um) >> 16)];
        if (t != 0) *p = t;
        ++p;
        u += du;
        v += dv;
      }
    } else {
      const BYTE* shades = tex->pixels;
      for (std::int64_t i = 0; i < count; ++i) {
        BYTE a = shades[(((v & vm) >> 16) << shift) + ((u & um) >> 16)];
        if (a != 255) *p = static_cast<WORD>(ScaleRgb565(*p, a));
        ++p;
        u += du;
        v += dv;
      }
    }
  });
}

void GapiDevice::FillTextured8(const TransformedVertex* vertices, const std::uint16_t* order, int n,
                               std::int32_t dudx, std::int32_t dvdx) {
  PolygonSetup s;
  if (!drawTarget || !FindTopBottom(vertices, order, n, &s)) return;
  Walker f, b;
  InitWalkers(f, b, vertices, order, n, s, true, false);
  std::int64_t right = viewport[2] < targetWidth ? viewport[2] : targetWidth;
  std::int64_t bottom = viewport[3] < targetHeight ? viewport[3] : targetHeight;
  BYTE* target = drawTarget;
  std::int32_t stride = targetStride;
  const BYTE* texels = currentTexture->pixels;
  const std::uint32_t um = static_cast<std::uint32_t>(uMask), vm = static_cast<std::uint32_t>(vMask);
  WalkPolygon(f, b, bottom, [&](std::int64_t row, std::int64_t xf, std::int64_t xb, std::int64_t wu, std::int64_t wv) {
    std::int64_t c0, c1;
    if (!SpanColumns(xf, xb, right, &c0, &c1)) return;
    std::uint32_t u = SpanStart(wu, c0, xf, dudx);
    std::uint32_t v = SpanStart(wv, c0, xf, dvdx);
    BYTE* p = target + row * stride + c0;
    for (std::int64_t c = c0; c < c1; ++c) {
      *p++ = texels[((v & vm) >> 16) * 128 + ((u & um) >> 16)];
      u += static_cast<std::uint32_t>(dudx);
      v += static_cast<std::uint32_t>(dvdx);
    }
  });
}

void GapiDevice::DrawLine(const TransformedVertex* a, const TransformedVertex* b, std::uint32_t colour,
                          std::uint32_t secondColour, bool dashed) {
  // Lines write 16-bit pixels; other targets are left alone.
  if (!drawTarget || targetBitsPerPixel != 16 || targetWidth <= 0 || targetHeight <= 0) return;
  auto clampCoord = [](std::int32_t v, std::int32_t limit) {
    if (v >= limit) v = limit - 1;
    if (v < 0) v = 0;
    return v;
  };
  std::int32_t x0 = clampCoord(a->screenX >> 16, targetWidth), y0 = clampCoord(a->screenY >> 16, targetHeight);
  std::int32_t x1 = clampCoord(b->screenX >> 16, targetWidth), y1 = clampCoord(b->screenY >> 16, targetHeight);
  std::int32_t dx = x1 > x0 ? x1 - x0 : x0 - x1;
  std::int32_t dy = y1 > y0 ? y1 - y0 : y0 - y1;
  std::int32_t sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
  bool yMajor = dy > dx;
  std::int32_t major = yMajor ? dy : dx, minor = yMajor ? dx : dy;
  std::int32_t e = -major;
  std::int32_t x = x0, y = y0;
  std::int32_t stride = targetStride;
  for (std::int32_t i = 0; i < major; ++i) {
    e += 2 * minor;
    WORD c = static_cast<WORD>((dashed && (i & 2)) ? secondColour : colour);
    std::memcpy(drawTarget + static_cast<std::int64_t>(y) * stride + x * 2, &c, 2);
    if (e >= 0) {
      e -= 2 * major;
      if (yMajor) x += sx;
      else y += sy;
    }
    if (yMajor) y += sy;
    else x += sx;
  }
}
