// Polygon clipping against the view volume: the near plane in clip space, then
// the four screen edges on normalised coordinates, then the mapping to pixels.
#include <cstring>

#include "engine/graphics/graphics_device.h"

namespace {

// These choose what a new vertex does with u and v: keep those of the vertex it was copied from,
// or interpolate them along the cut edge.
constexpr int kCopyAttributes = 0;
constexpr int kInterpolateUv = 1;

// a + (b - a) t, in 16.16, wrapping like the 32-bit arithmetic it stands for.
std::int32_t Lerp(std::int32_t a, std::int32_t b, std::int32_t t) { return WrapAdd(a, FixedMul(WrapSub(b, a), t)); }

// (num << 16) / den in 64-bit arithmetic, low 32 bits; 0 for a zero denominator.
std::int32_t Ratio(std::int64_t num, std::int64_t den) {
  if (den == 0) return 0;
  // A difference of two 32-bit values can need 33 bits, so the scaling has to happen in 64 bits. 1
  // over 4 gives 16384, which is 0.25.
  return static_cast<std::int32_t>((num * 65536) / den);
}

}  // namespace

int GraphicsDevice::ClipPolygon(TransformedVertex*** outList, TransformedVertex* polygon, std::int32_t n) {
  return ClipScreen(outList, polygon, n, kCopyAttributes);
}

int GraphicsDevice::ClipPolygonTextured(TransformedVertex*** outList, TransformedVertex* polygon, std::int32_t n) {
  return ClipScreen(outList, polygon, n, kInterpolateUv);
}

// Returns the number of corners left and points outList at a list of pointers into clipWork. Both
// are shared working storage, so the next clip call overwrites the result. Zero means there is
// nothing to draw: unusable input, a polygon wholly outside, a zero w or no room left. The near
// pass relies on the outcodes the vertices bring with them.
int GraphicsDevice::ClipScreen(TransformedVertex*** outList, TransformedVertex* polygon, std::int32_t n, int kind) {
  if (outList) *outList = clipLists[0];
  if (!polygon || n < 2 || n > kClipMaxInput) return 0;
  // The caller may have built the polygon in clipWork itself; memmove also allows for a partial
  // overlap.
  if (polygon != clipWork) std::memmove(clipWork, polygon, sizeof(TransformedVertex) * n);
  // New vertices are appended to clipWork from here on. Entries are not reused, so the pointers in
  // both lists stay valid through all passes.
  int used = n;
  TransformedVertex** in = clipLists[0];
  TransformedVertex** out = clipLists[1];
  int count = n;
  for (int i = 0; i < n; ++i) in[i] = &clipWork[i];

  // Near plane, on the transform's outcode; the new vertex lies where z = 0.
  bool anyNear = false;
  for (int i = 0; i < count; ++i) anyNear |= (in[i]->outcode & kOutNear) != 0;
  if (anyNear) {
    int produced = 0;
    for (int i = 0; i < count; ++i) {
      TransformedVertex* a = in[i];
      TransformedVertex* b = in[(i + 1) % count];
      bool aIn = (a->outcode & kOutNear) == 0;
      bool bIn = (b->outcode & kOutNear) == 0;
      // An inside corner is kept, and a crossing edge adds its cut point before the next corner is
      // looked at, so the order around the polygon is preserved.
      if (aIn) {
        if (produced >= kClipCapacity) return 0;
        out[produced++] = a;
      }
      if (aIn != bIn) {
        if (used >= kClipCapacity || produced >= kClipCapacity) return 0;
        TransformedVertex* c = &clipWork[used++];
        // With z at 1.0 in a and -1.0 in b, t is 1.0 / 2.0 = 0.5 and c lands on z = 0.
        std::int32_t t = Ratio(a->z, static_cast<std::int64_t>(a->z) - b->z);
        *c = *a;
        c->x = Lerp(a->x, b->x, t);
        c->y = Lerp(a->y, b->y, t);
        c->z = Lerp(a->z, b->z, t);
        c->w = Lerp(a->w, b->w, t);
        if (kind == kInterpolateUv) {
          c->u = Lerp(a->u, b->u, t);
          c->v = Lerp(a->v, b->v, t);
        }
        out[produced++] = c;
      }
    }
    // The list just written becomes the input of the next pass.
    TransformedVertex** swap = in;
    in = out;
    out = swap;
    count = produced;
    if (count == 0) return 0;
  }

  // Normalise: the screen-position words hold x / w and y / w from here on.
  for (int i = 0; i < count; ++i) {
    TransformedVertex* v = in[i];
    if (v->w == 0) return 0;
    std::int32_t r = FixedDiv(kFixedOne, v->w);
    v->screenX = FixedMul(v->x, r);
    v->screenY = FixedMul(v->y, r);
    // The edge passes need outcodes of the normalised position, and vertices made by the near pass
    // still carry a copied one.
    v->outcode = ScreenOutcodeX(v) | ScreenOutcodeY(v);
  }

  // The four screen edges: x minimum, x maximum, y minimum, y maximum.
  struct Plane {
    std::int32_t bit;
    bool onX;
    std::int32_t bound;
  };
  const Plane planes[4] = {{kOutBelowX, true, clipMinX},
                           {kOutAboveX, true, clipMaxX},
                           {kOutBelowY, false, clipMinY},
                           {kOutAboveY, false, clipMaxY}};
  for (const Plane& plane : planes) {
    bool any = false;
    for (int i = 0; i < count; ++i) any |= (in[i]->outcode & plane.bit) != 0;
    // With no corner beyond this edge the pass is skipped and the lists are not swapped.
    if (!any) continue;
    int produced = 0;
    for (int i = 0; i < count; ++i) {
      TransformedVertex* a = in[i];
      TransformedVertex* b = in[(i + 1) % count];
      bool aIn = (a->outcode & plane.bit) == 0;
      bool bIn = (b->outcode & plane.bit) == 0;
      if (aIn) {
        if (produced >= kClipCapacity) return 0;
        out[produced++] = a;
      }
      if (aIn != bIn) {
        if (used >= kClipCapacity || produced >= kClipCapacity) return 0;
        // The cut is measured from the outside corner to the inside one, so it does not depend on
        // the direction in which the edge is walked.
        TransformedVertex* o = aIn ? b : a;
        TransformedVertex* s = aIn ? a : b;
        // Only the screen position, the outcode and, if asked for, u and v are set below. The
        // other words, x to w included, stay those of the outside corner.
        TransformedVertex* c = &clipWork[used++];
        *c = *o;
        std::int32_t os = plane.onX ? o->screenX : o->screenY;
        std::int32_t is = plane.onX ? s->screenX : s->screenY;
        // An outside corner at 2.0, an inside one at 0 and a bound of 1.0 give t = -1.0 / -2.0 =
        // 0.5.
        std::int32_t t = Ratio(static_cast<std::int64_t>(plane.bound) - os, static_cast<std::int64_t>(is) - os);
        std::int32_t rest = WrapSub(kFixedOne, t);
        if (plane.onX) {
          // The bound is stored exactly instead of interpolated, so rounding cannot move the
          // corner off the edge.
          c->screenX = plane.bound;
          c->screenY = WrapAdd(FixedMul(o->screenY, rest), FixedMul(s->screenY, t));
        } else {
          c->screenY = plane.bound;
          c->screenX = WrapAdd(FixedMul(o->screenX, rest), FixedMul(s->screenX, t));
        }
        if (kind == kInterpolateUv) {
          c->u = WrapAdd(FixedMul(o->u, rest), FixedMul(s->u, t));
          c->v = WrapAdd(FixedMul(o->v, rest), FixedMul(s->v, t));
        }
        // X needs no new test: the corner lies on an X bound or, in the Y passes, between corners
        // already inside both. Y does, since the move along the edge may have changed it, and the
        // later passes go by these bits.
        c->outcode = ScreenOutcodeY(c);
        out[produced++] = c;
      }
    }
    TransformedVertex** swap = in;
    in = out;
    out = swap;
    count = produced;
    if (count == 0) return 0;
  }

  // Too many corners drop the whole polygon; the list is not cut short.
  if (count > kClipMaxOutput) return 0;
  // To pixels.
  for (int i = 0; i < count; ++i) {
    TransformedVertex* v = in[i];
    // The multiplication is a plain one, so a 16.16 position times a whole number of pixels stays
    // 16.16. With a half width of 320, 0.5 becomes 160.0 + 320.0 = 480.0.
    v->screenX = WrapAdd(WrapMul(v->screenX, halfWidth), halfWidthFixed);
    v->screenY = WrapAdd(WrapMul(v->screenY, halfHeight), halfHeightFixed);
    clipIndices[i] = static_cast<std::uint16_t>(v - clipWork);
  }
  if (outList) *outList = in;
  return count;
}

// Clipping in homogeneous clip space against z = -w, x = +-w and y = +-w,
// interpolating every word; the screen position follows from the result.
int GraphicsDevice::ClipPolygonFull(TransformedVertex*** outList, TransformedVertex* polygon, std::int32_t n) {
  // The lists and clipWork are the ones ClipScreen uses, so each function overwrites the other's
  // result. Incoming outcodes are not read here; the distances alone decide.
  if (outList) *outList = clipLists[0];
  if (!polygon || n < 2 || n > kClipMaxInput) return 0;
  if (polygon != clipWork) std::memmove(clipWork, polygon, sizeof(TransformedVertex) * n);
  int used = n;
  TransformedVertex** in = clipLists[0];
  TransformedVertex** out = clipLists[1];
  int count = n;
  for (int i = 0; i < n; ++i) in[i] = &clipWork[i];
  // Signed distance to each plane, inside when >= 0.
  auto distance = [](const TransformedVertex* v, int plane) -> std::int64_t {
    switch (plane) {
      case 0: return static_cast<std::int64_t>(v->z) + v->w;
      case 1: return static_cast<std::int64_t>(v->w) + v->x;
      case 2: return static_cast<std::int64_t>(v->w) - v->x;
      case 3: return static_cast<std::int64_t>(v->w) + v->y;
      default: return static_cast<std::int64_t>(v->w) - v->y;
    }
  };
  for (int plane = 0; plane < 5; ++plane) {
    int produced = 0;
    for (int i = 0; i < count; ++i) {
      TransformedVertex* a = in[i];
      TransformedVertex* b = in[(i + 1) % count];
      std::int64_t da = distance(a, plane), db = distance(b, plane);
      if (da >= 0) {
        if (produced >= kClipCapacity) return 0;
        out[produced++] = a;
      }
      if ((da >= 0) != (db >= 0)) {
        if (used >= kClipCapacity || produced >= kClipCapacity) return 0;
        TransformedVertex* c = &clipWork[used++];
        // The signs of da and db differ, so the divisor is not zero. Distances of 3.0 and -1.0
        // give t = 0.75.
        std::int32_t t = Ratio(da, da - db);
        const std::int32_t* wa = &a->x;
        const std::int32_t* wb = &b->x;
        std::int32_t* wc = &c->x;
        // This treats the vertex as 15 consecutive 32-bit words starting at x, so reordering or
        // inserting fields in TransformedVertex changes what is interpolated.
        for (int k = 0; k < 15; ++k) wc[k] = Lerp(wa[k], wb[k], t);
        out[produced++] = c;
      }
    }
    TransformedVertex** swap = in;
    in = out;
    out = swap;
    count = produced;
    if (count == 0) return 0;
  }
  if (count > kClipMaxOutput) return 0;
  for (int i = 0; i < count; ++i) {
    TransformedVertex* v = in[i];
    if (v->w == 0) return 0;
    std::int32_t r = FixedDiv(kFixedOne, v->w);
    // The division by w waits until all planes are done, and the derived words are rebuilt from
    // the clipped x, y, z and w, replacing their interpolated values.
    v->screenX = WrapAdd(WrapMul(FixedMul(v->x, r), halfWidth), halfWidthFixed);
    v->screenY = WrapAdd(WrapMul(FixedMul(v->y, r), halfHeight), halfHeightFixed);
    v->zOverW = FixedMul(v->z, r);
    v->oneOverW = r;
    v->outcode = 0;
    clipIndices[i] = static_cast<std::uint16_t>(v - clipWork);
  }
  if (outList) *outList = in;
  return count;
}

// The generic draw path: transform the stream, clip each face and hand the
// triangles to ReservedDrawOp, which draws nothing.
int GraphicsDevice::DrawStream(std::int32_t mode, std::int32_t firstVertex, std::int32_t vertexCount,
                               std::int32_t firstIndex, std::int32_t count) {
  StreamRecord* s = currentStream;
  if (!combinedValid) UpdateTransform();
  if (!s->vertices || firstVertex < 0 || vertexCount < 0 || firstVertex + vertexCount > s->vertexCount) return 0;
  // The transformed vertices form a prefix of the stream, so the work starts at vertex 0 whatever
  // firstVertex is. After a draw that reaches vertex 120, one that ends at 50 transforms nothing.
  if (s->transformedCount < firstVertex + vertexCount) {
    TransformVertices(s->vertices, firstVertex + vertexCount, &matrices[3]);
    s->transformedCount = firstVertex + vertexCount;
  }
  // Modes 2 and 4 take four indices a face, 1 and 3 take three; other modes draw nothing.
  int corners = (mode == 2 || mode == 4) ? 4 : (mode == 1 || mode == 3) ? 3 : 0;
  if (corners == 0 || !s->indices || firstIndex < 0) return 0;
  for (int f = 0; f < count; ++f) {
    // firstIndex counts indices, not faces: with quads and firstIndex 6, face 2 starts at 14. A
    // face that would run past the end of the indices ends the loop.
    std::int64_t base = firstIndex + static_cast<std::int64_t>(f) * corners;
    if (base + corners > s->indexCount) break;
    TransformedVertex poly[4];
    bool ok = true;
    for (int k = 0; k < corners; ++k) {
      int idx = s->indices[base + k];
      if (idx >= transformedCapacity) ok = false;
      else poly[k] = transformedVertices[idx];
    }
    if (!ok) continue;
    TransformedVertex** list = nullptr;
    // poly holds copies, so clipping leaves the transformed vertices intact for other faces that
    // share them.
    int m = ClipPolygonFull(&list, poly, corners);
    // The convex result is split as a fan around corner 0: five corners give 0-1-2, 0-2-3 and
    // 0-3-4, and fewer than three give none.
    for (int k = 2; k < m; ++k) {
      const TransformedVertex* tri[3] = {list[0], list[k - 1], list[k]};
      ReservedDrawOp(tri, 3);
    }
  }
  return 0;
}
