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

// The texel coordinates at the first pixel of a span: the walker's values
// plus the gradients times the distance from the walker to the pixel (low 32
// bits; in 64 bits where the products fit, the same values).
void SpanStarts(std::int64_t wu, std::int64_t wv, std::int64_t column, std::int64_t walkerX, std::int32_t dudx,
                std::int32_t dvdx, std::uint32_t* u, std::uint32_t* v) {
  // A walker's x stays within 2^48 (32-bit start, slopes and prestep, and
  // fewer than 2^17 rows), so the distance fits 64 bits.
  const std::int64_t d = column * 65536 - walkerX;
  if (d > -(std::int64_t{1} << 31) && d < (std::int64_t{1} << 31)) {
    *u = static_cast<std::uint32_t>(static_cast<std::uint64_t>(wu) + static_cast<std::uint64_t>((d * dudx) >> 16));
    *v = static_cast<std::uint32_t>(static_cast<std::uint64_t>(wv) + static_cast<std::uint64_t>((d * dvdx) >> 16));
    return;
  }
  const __int128 w = d;
  *u = static_cast<std::uint32_t>(static_cast<std::uint64_t>(wu) + static_cast<std::uint64_t>((w * dudx) >> 16));
  *v = static_cast<std::uint32_t>(static_cast<std::uint64_t>(wv) + static_cast<std::uint64_t>((w * dvdx) >> 16));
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
  for (int r = 0; r < kCoverRows; ++r) count[r] = 0;
  overflow = false;
}

void RowCover::AddRun(std::int64_t row, std::int64_t start, std::int64_t end) {
  const int n = count[row];
  if (n < 0) return;
  std::int16_t* L = lo[row];
  std::int16_t* H = hi[row];
  // Runs before the span, then the runs it touches (joined into it).
  int i = 0;
  while (i < n && H[i] < start) ++i;
  int j = i;
  std::int64_t s = start, e = end;
  while (j < n && L[j] <= e) {
    if (L[j] < s) s = L[j];
    if (H[j] > e) e = H[j];
    ++j;
  }
  if (j == i) {
    if (n == kCoverRuns) {
      count[row] = -1;
      overflow = true;
      return;
    }
    for (int k = n; k > i; --k) {
      L[k] = L[k - 1];
      H[k] = H[k - 1];
    }
    count[row] = static_cast<std::int16_t>(n + 1);
  } else {
    const int gone = j - i - 1;
    for (int k = j; k < n; ++k) {
      L[k - gone] = L[k];
      H[k - gone] = H[k];
    }
    count[row] = static_cast<std::int16_t>(n - gone);
  }
  L[i] = static_cast<std::int16_t>(s);
  H[i] = static_cast<std::int16_t>(e);
}

bool RowCover::Covers(std::int64_t r, std::int64_t c) const {
  if (r < 0 || r >= kCoverRows) return false;
  for (int k = 0; k < count[r]; ++k)
    if (c >= lo[r][k] && c < hi[r][k]) return true;
  return false;
}

namespace {

// Calls piece(a, b) for the parts of columns [c0, c1) of a row outside the
// hidden runs (all of it without hidden runs).
template <typename Piece>
void VisiblePieces(const RowCover* hidden, std::int64_t row, std::int64_t c0, std::int64_t c1, Piece piece) {
  const int n = hidden && row < kCoverRows ? hidden->count[row] : 0;
  std::int64_t a = c0;
  for (int k = 0; k < n && a < c1; ++k) {
    const std::int64_t l = hidden->lo[row][k], h = hidden->hi[row][k];
    if (h <= a) continue;
    if (l >= c1) break;
    if (l > a) piece(a, l);
    a = h;
  }
  if (a < c1) piece(a, c1);
}

}  // namespace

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
  DrawRecord* const record = recordSink;
  RowCover* const cover = coverSink;
  const RowCover* const hide = hidden;
  if (cover && !record && !hide) {
    WalkPolygon(f, b, bottom, [&](std::int64_t row, std::int64_t xf, std::int64_t xb, std::int64_t, std::int64_t) {
      std::int64_t c0, c1;
      if (!SpanColumns(xf, xb, right, &c0, &c1)) return;
      WORD* p = reinterpret_cast<WORD*>(target + row * stride) + c0;
      for (std::int64_t c = c0; c < c1; ++c) *p++ = colour;
      cover->Add(row, c0, c1);
    });
    return;
  }
  if (record || cover || hide) {
    WalkPolygon(f, b, bottom, [&](std::int64_t row, std::int64_t xf, std::int64_t xb, std::int64_t, std::int64_t) {
      std::int64_t c0, c1;
      if (!SpanColumns(xf, xb, right, &c0, &c1)) return;
      WORD* const line = reinterpret_cast<WORD*>(target + row * stride);
      VisiblePieces(hide, row, c0, c1, [&](std::int64_t a, std::int64_t e) {
        for (std::int64_t c = a; c < e; ++c) line[c] = colour;
        if (record) KeepRun(record, line + a, e - a);
        if (cover) cover->Add(row, a, e);
      });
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
  if (recordSink) recordSink->usable = false;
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
  const std::uint32_t du = static_cast<std::uint32_t>(dudx), dv = static_cast<std::uint32_t>(dvdx);
  // One span of the current mode from p on, with texel coordinates u and v at p.
  auto spanOf = [&](WORD* p, std::int64_t count, std::uint32_t u, std::uint32_t v) {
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
  };
  DrawRecord* const record = recordSink;
  RowCover* const cover = mode == kSpanOpaque ? coverSink : nullptr;
  const RowCover* const hide = hidden;
  if (record || cover || hide) {
    // Spans that read the target or leave pixels as they are cannot be put back later.
    if (record && mode != kSpanOpaque) record->usable = false;
    WalkPolygon(f, b, bottom, [&](std::int64_t row, std::int64_t xf, std::int64_t xb, std::int64_t wu, std::int64_t wv) {
      std::int64_t c0, c1;
      if (!SpanColumns(xf, xb, right, &c0, &c1)) return;
      WORD* const line = reinterpret_cast<WORD*>(target + row * stride);
      // Each piece's texel coordinates are the span's at its first column.
      VisiblePieces(hide, row, c0, c1, [&](std::int64_t a, std::int64_t e) {
        std::uint32_t u, v;
        SpanStarts(wu, wv, a, xf, dudx, dvdx, &u, &v);
        spanOf(line + a, e - a, u, v);
        if (record && mode == kSpanOpaque) KeepRun(record, line + a, e - a);
        if (cover) cover->Add(row, a, e);
      });
    });
    return;
  }
  if (mode == kSpanOpaque) {
    WalkPolygon(f, b, bottom, [&](std::int64_t row, std::int64_t xf, std::int64_t xb, std::int64_t wu, std::int64_t wv) {
      std::int64_t c0, c1;
      if (!SpanColumns(xf, xb, right, &c0, &c1)) return;
      std::uint32_t u, v;
      SpanStarts(wu, wv, c0, xf, dudx, dvdx, &u, &v);
      FillOpaqueSpan(reinterpret_cast<WORD*>(target + row * stride) + c0, c1 - c0, opaque, u, v, du, dv);
    });
    return;
  }
  WalkPolygon(f, b, bottom, [&](std::int64_t row, std::int64_t xf, std::int64_t xb, std::int64_t wu, std::int64_t wv) {
    std::int64_t c0, c1;
    if (!SpanColumns(xf, xb, right, &c0, &c1)) return;
    std::uint32_t u, v;
    SpanStarts(wu, wv, c0, xf, dudx, dvdx, &u, &v);
    spanOf(reinterpret_cast<WORD*>(target + row * stride) + c0, c1 - c0, u, v);
  });
}

void GapiDevice::FillTextured8(const TransformedVertex* vertices, const std::uint16_t* order, int n,
                               std::int32_t dudx, std::int32_t dvdx) {
  if (recordSink) recordSink->usable = false;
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
    std::uint32_t u, v;
    SpanStarts(wu, wv, c0, xf, dudx, dvdx, &u, &v);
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
    BYTE* at = drawTarget + static_cast<std::int64_t>(y) * stride + x * 2;
    if (!hidden || !hidden->Covers(y, x)) {
      std::memcpy(at, &c, 2);
      if (recordSink) KeepRun(recordSink, reinterpret_cast<const WORD*>(at), 1);
    }
    if (e >= 0) {
      e -= 2 * major;
      if (yMajor) x += sx;
      else y += sy;
    }
    if (yMajor) y += sy;
    else x += sx;
  }
}
