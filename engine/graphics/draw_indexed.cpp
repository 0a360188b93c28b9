// The draw entry of the table scene: face loops with trivial rejection,
// back-face culling, clipping, texture gradients and filling.
#include <cstring>

#include "engine/graphics/gapi_device.h"
#include "engine/graphics/texture.h"

namespace {

// The outcode bits that send a face to the clipper; a face with none of them on any corner is
// filled directly.
constexpr std::int32_t kAnyOut = 0x7F;

// Twice the signed area in whole pixels. Callers draw only negative results: (0,0), (0,10), (10,0)
// gives -100 and is a front face. Dropping the fractions first means a sliver can come out as 0
// and be culled. The 64-bit type is needed because a product of two coordinate differences can
// pass 32 bits.
std::int64_t BackFace(const TransformedVertex& a, const TransformedVertex& b, const TransformedVertex& c) {
  std::int64_t x0 = a.screenX >> 16, y0 = a.screenY >> 16;
  std::int64_t x1 = b.screenX >> 16, y1 = b.screenY >> 16;
  std::int64_t x2 = c.screenX >> 16, y2 = c.screenY >> 16;
  return (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
}

}  // namespace

bool GapiDevice::TextureDrawable(bool eightBitTarget) const {
  const Texture* t = currentTexture;
  if (!t || !t->HasPixels()) return false;
  // The largest texel the masks can reach must lie inside the pixel array.
  std::uint64_t maxRow = static_cast<std::uint32_t>(vMask) >> 16;
  std::uint64_t maxCol = static_cast<std::uint32_t>(uMask) >> 16;
  // Bounds the shift used below; with a row number of at most 16 bits the shifted value stays far
  // inside 64 bits.
  if (t->log2Width < 0 || t->log2Width > 15) return false;
  std::uint64_t last, texelBytes;
  if (eightBitTarget) {
    // The 8-bit target reads rows of 128 texels whatever the texture's own width. Masks reaching
    // row 127 and column 127 give 16383, so 16384 bytes are needed.
    last = maxRow * 128 + maxCol;
    texelBytes = 1;
  } else {
    last = (maxRow << t->log2Width) + maxCol;
    // Shade-map texels are single bytes, others are two. With log2Width 6 and both masks reaching
    // 63, the last texel is 4095, which takes 4096 or 8192 bytes.
    texelBytes = spanMode == kSpanShadeMap ? 1 : 2;
  }
  return (last + 1) * texelBytes <= t->PixelArrayBytes();
}

void GapiDevice::DrawFlatFace(TransformedVertex* tv, const std::uint16_t* idx, int n, bool quad) {
  // Starting all at -1 sets every bit, so the loop leaves just those shared by all corners.
  std::int32_t all = -1, any = 0;
  for (int k = 0; k < n; ++k) {
    all &= tv[idx[k]].outcode;
    any |= tv[idx[k]].outcode;
  }
  // A shared bit means that every corner lies outside in the same way, so no part of the face can
  // show.
  if (all != 0) return;
  bool eight = targetBitsPerPixel == 8;
  // Flat triangles were only ever drawn on 16-bit targets; on the 8-bit mask
  // they take the 8-bit filler instead of writing 16-bit pixels into it.
  (void)quad;
  if ((any & kAnyOut) == 0) {
    // A quad is judged by its first three corners alone, so the fourth has to lie in the same
    // plane for the answer to hold for the whole face.
    if (BackFace(tv[idx[0]], tv[idx[1]], tv[idx[2]]) >= 0) return;
    if (eight) FillFlat8(tv, idx, n);
    else FillFlat16(tv, idx, n);
    return;
  }
  // A single corner with the zero-w bit drops the whole face before the clipper is called.
  if (any & kOutZeroW) return;
  // The clipper gets copies, because the vertices in tv are shared with other faces that are still
  // to be drawn.
  for (int k = 0; k < n; ++k) clipWork[k] = tv[idx[k]];
  TransformedVertex** list = nullptr;
  int m = ClipPolygon(&list, clipWork, n);
  // Fewer than three corners enclose no area.
  if (m < 3) return;
  if (eight) FillFlat8(clipWork, clipIndices, m);
  else FillFlat16(clipWork, clipIndices, m);
}

// Tries to draw two neighbouring triangles of one colour as a single quad. True means both are
// done; false means neither was drawn and the caller must draw them separately. The indices must
// already be range-checked, since they are used on tv without a test.
bool GapiDevice::DrawFlatPair(TransformedVertex* tv, const FlatTriangleFace& a, const FlatTriangleFace& b) {
  if (targetBitsPerPixel != 16) return false;
  for (int k = 0; k < 3; ++k)
    if (a.colour[k] != a.colour[0] || b.colour[k] != a.colour[0]) return false;
  // b's corners take their colour now (the one colour: a's corners keep theirs).
  for (int k = 0; k < 3; ++k) tv[b.index[k]].attribute[0] = b.colour[k];
  // a = (uA, si, sj) turned round, b = (uB, sj, si): the shared edge runs
  // both ways, so the two face the same way.
  int ua = -1;
  // Looks for the corner of a that b lacks. With a = (1, 2, 3) and b = (3, 2, 4) it is 1, so si =
  // 2 and sj = 3; the search below then finds 4 as uB and the quad is 1, 2, 4, 3.
  for (int k = 0; k < 3 && ua < 0; ++k)
    if (a.index[k] != b.index[0] && a.index[k] != b.index[1] && a.index[k] != b.index[2]) ua = k;
  if (ua < 0) return false;
  const std::uint16_t uA = a.index[ua], si = a.index[(ua + 1) % 3], sj = a.index[(ua + 2) % 3];
  if (uA == si || si == sj || sj == uA) return false;
  int ub = -1;
  for (int k = 0; k < 3; ++k)
    if (b.index[k] == sj && b.index[(k + 1) % 3] == si) ub = (k + 2) % 3;
  // No match means that the triangles share fewer than two corners, or that the common edge runs
  // the same way in both, as with b = (2, 3, 4).
  if (ub < 0) return false;
  const std::uint16_t uB = b.index[ub];
  if (uB == uA || uB == si || uB == sj) return false;
  const std::uint16_t quad[4] = {uA, si, uB, sj};
  // A corner with any outcode bit needs the rejection and clipping of DrawFlatFace, so such pairs
  // are left to it.
  for (std::uint16_t q : quad)
    if (tv[q].outcode != 0) return false;
  // Both whole and drawn, and their union convex: then one fill of the quad
  // fills exactly the pixels of the two fills.
  if (BackFace(tv[a.index[0]], tv[a.index[1]], tv[a.index[2]]) >= 0) return false;
  if (BackFace(tv[b.index[0]], tv[b.index[1]], tv[b.index[2]]) >= 0) return false;
  using Wide = __int128;
  // Turns are measured with the full 16.16 fractions, unlike BackFace, so a corner bent inward by
  // less than a pixel still stops the merge. Differences take 33 bits and their products would not
  // fit in 64.
  Wide turn[4];
  for (int k = 0; k < 4; ++k) {
    const TransformedVertex &p = tv[quad[k]], &q = tv[quad[(k + 1) % 4]], &r = tv[quad[(k + 2) % 4]];
    turn[k] = static_cast<Wide>(static_cast<std::int64_t>(q.screenX) - p.screenX) * (static_cast<std::int64_t>(r.screenY) - q.screenY) -
              static_cast<Wide>(static_cast<std::int64_t>(q.screenY) - p.screenY) * (static_cast<std::int64_t>(r.screenX) - q.screenX);
  }
  for (int k = 0; k < 4; ++k)
    if (turn[k] >= 0) return false;  // front faces turn negatively
  FillFlat16(tv, quad, 4);
  return true;
}

// Rejects, culls or clips one triangle, derives how u and v change per pixel, and passes the
// polygon to the filler for the target depth. The array p holds the three points for the
// gradients; fillVertices, order and m describe what is filled, which after clipping can have more
// corners.
void GapiDevice::DrawTexturedFace(TransformedVertex* tv, const std::uint16_t idx[3]) {
  const TransformedVertex& a = tv[idx[0]];
  const TransformedVertex& b = tv[idx[1]];
  const TransformedVertex& c = tv[idx[2]];
  std::int32_t all = a.outcode & b.outcode & c.outcode;
  std::int32_t any = a.outcode | b.outcode | c.outcode;
  if (all != 0) return;
  bool eight = targetBitsPerPixel == 8;
  if (!TextureDrawable(eight)) return;
  const TransformedVertex* p[3];
  const TransformedVertex* fillVertices;
  const std::uint16_t* order;
  int m;
  bool clipped = (any & kAnyOut) != 0;
  if (!clipped) {
    if (BackFace(a, b, c) >= 0) return;
    p[0] = &a;
    p[1] = &b;
    p[2] = &c;
    fillVertices = tv;
    order = idx;
    m = 3;
  } else {
    if (any & kOutZeroW) return;
    clipWork[0] = a;
    clipWork[1] = b;
    clipWork[2] = c;
    TransformedVertex** list = nullptr;
    m = ClipPolygonTextured(&list, clipWork, 3);
    if (m < 3) return;
    // Three corners are enough even for a longer polygon, because u and v change at a constant
    // rate over the whole triangle.
    p[0] = list[0];
    p[1] = list[1];
    p[2] = list[2];
    fillVertices = clipWork;
    order = clipIndices;
  }
  // 128-bit products: screen positions handed in directly can be any 32-bit value.
  using Wide = __int128;
  Wide dx0 = static_cast<Wide>(p[0]->screenX) - p[2]->screenX;
  Wide dx1 = static_cast<Wide>(p[1]->screenX) - p[2]->screenX;
  Wide dy0 = static_cast<Wide>(p[0]->screenY) - p[2]->screenY;
  Wide dy1 = static_cast<Wide>(p[1]->screenY) - p[2]->screenY;
  Wide du0 = static_cast<Wide>(p[0]->u) - p[2]->u;
  Wide du1 = static_cast<Wide>(p[1]->u) - p[2]->u;
  Wide dv0 = static_cast<Wide>(p[0]->v) - p[2]->v;
  Wide dv1 = static_cast<Wide>(p[1]->v) - p[2]->v;
  // Twice the signed area, rounded and brought back to 16 fraction bits.
  Wide D = (dx0 * dy1 - dx1 * dy0 + 32768) >> 16;
  Wide magnitude = D < 0 ? -D : D;
  // Zero would divide by zero below. Clipping can leave slivers whose tiny area makes the
  // gradients meaningless, so there anything below 128/65536 is dropped too.
  if (magnitude <= (clipped ? 127 : 0)) return;
  const Wide nu = du0 * dy1 - du1 * dy0 + 65536, nv = dv0 * dy1 - dv1 * dy0 + 65536;
  // The quotients in 64 bits where every operand fits (the same values).
  const Wide kFits = Wide{1} << 62;
  // Texture steps for one pixel to the right, in 16.16. For corners (0,10), (10,0), (0,0) with u =
  // 0, 20, 0, nu is about -200 and D is -100, giving 2 texels a pixel; the added 65536 leaves it
  // at 131071, one unit under 2.0.
  std::int32_t dudx, dvdx;
  if (nu < kFits && nu > -kFits && nv < kFits && nv > -kFits && D < kFits && D > -kFits) {
    dudx = static_cast<std::int32_t>(static_cast<std::int64_t>(nu) / static_cast<std::int64_t>(D));
    dvdx = static_cast<std::int32_t>(static_cast<std::int64_t>(nv) / static_cast<std::int64_t>(D));
  } else {
    dudx = static_cast<std::int32_t>(static_cast<std::int64_t>(nu / D));
    dvdx = static_cast<std::int32_t>(static_cast<std::int64_t>(nv / D));
  }
  if (eight) FillTextured8(fillVertices, order, m, dudx, dvdx);
  else FillTextured16(fillVertices, order, m, dudx, dvdx);
}

// Returns 1 unless all corners share an outside bit. This is a cautious answer: 1 can also come
// back for a face that misses the screen, while 0 with enough vertices means it cannot show.
int GapiDevice::Visible(const Vertex* vertices, std::int32_t vertexCount, int corners) {
  TransformVertices(vertices, vertexCount, &matrices[3]);
  if (vertexCount < corners || transformedCapacity < corners || !transformedVertices) return 0;
  std::int32_t all = -1;
  for (int k = 0; k < corners; ++k) all &= transformedVertices[k].outcode;
  return all == 0 ? 1 : 0;
}

// Returns 1 only from the two visibility modes; drawing and refused arguments both give 0.
// Vertices are transformed once into a buffer tied to the array, and each face then writes its own
// colours or u and v into that buffer just before it is drawn.
int GapiDevice::DrawIndexed(std::int32_t mode, std::int32_t transformed, const Vertex* vertices,
                            std::int32_t vertexCount, const void* faces, std::int32_t count,
                            std::int32_t transform) {
  if (!combinedValid) UpdateTransform();
  transformedVertices = FindVertexBuffer(vertices, nullptr);
  transformedCapacity = TransformedCapacityOf(transformedVertices);
  if (mode == kModeVisibleTriangle) return Visible(vertices, vertexCount, 3);
  if (mode == kModeVisibleQuad) return Visible(vertices, vertexCount, 4);
  if (transformed != 0 && transformed != 1) return 0;
  bool oneShot = mode == kModeFlatTriangles || mode == kModeTexturedTriangles || mode == kModeLines;
  bool quads = mode == kModeFlatQuads || mode == kModeTexturedQuads;
  if (!oneShot && !quads) return 0;
  // A transformed value of 1 reuses the buffer as it stands. The modes read transform differently:
  // a value of 2 transforms for quads but not for triangles or lines.
  if (transformed == 0 && ((oneShot && transform == 1) || (quads && transform != 0)))
    TransformVertices(vertices, vertexCount, &matrices[3]);
  TransformedVertex* tv = transformedVertices;
  if (!tv || !faces || count <= 0) return 0;
  // Faces naming a vertex beyond the array are skipped.
  std::int32_t limit = vertexCount < transformedCapacity ? vertexCount : transformedCapacity;
  // Indices are unsigned, so the upper bound is the only test needed.
  auto inRange = [limit](const std::uint16_t* idx, int n) {
    for (int k = 0; k < n; ++k)
      if (idx[k] >= limit) return false;
    return true;
  };
  switch (mode) {
    case kModeFlatTriangles: {
      const auto* f = static_cast<const FlatTriangleFace*>(faces);
      for (int i = 0; i < count; ++i) {
        if (!inRange(f[i].index, 3)) continue;
        // Shared vertices hold the colours of the latest face to name them, so each face must be
        // filled before the next one writes.
        for (int k = 0; k < 3; ++k) tv[f[i].index[k]].attribute[0] = f[i].colour[k];
        // The range test on the second face comes first because DrawFlatPair does not check
        // indices. After a merge the extra step skips the face already drawn.
        if (i + 1 < count && inRange(f[i + 1].index, 3) && DrawFlatPair(tv, f[i], f[i + 1])) {
          ++i;
          continue;
        }
        DrawFlatFace(tv, f[i].index, 3, false);
      }
      break;
    }
    case kModeFlatQuads: {
      const auto* f = static_cast<const FlatQuadFace*>(faces);
      for (int i = 0; i < count; ++i) {
        if (!inRange(f[i].index, 4)) continue;
        for (int k = 0; k < 4; ++k) tv[f[i].index[k]].attribute[0] = f[i].colour[k];
        DrawFlatFace(tv, f[i].index, 4, true);
      }
      break;
    }
    case kModeTexturedTriangles: {
      const auto* f = static_cast<const TexturedTriangleFace*>(faces);
      for (int i = 0; i < count; ++i) {
        if (!inRange(f[i].index, 3)) continue;
        for (int k = 0; k < 3; ++k) {
          tv[f[i].index[k]].u = f[i].u[k];
          tv[f[i].index[k]].v = f[i].v[k];
        }
        DrawTexturedFace(tv, f[i].index);
      }
      break;
    }
    case kModeTexturedQuads: {
      const auto* f = static_cast<const TexturedQuadFace*>(faces);
      for (int i = 0; i < count; ++i) {
        if (!inRange(f[i].index, 4)) continue;
        for (int k = 0; k < 4; ++k) {
          tv[f[i].index[k]].u = f[i].u[k];
          tv[f[i].index[k]].v = f[i].v[k];
        }
        const std::uint16_t first[3] = {f[i].index[0], f[i].index[1], f[i].index[2]};
        // Splits the quad along the diagonal from corner 0 to corner 2, keeping the winding, so
        // each half is culled, clipped and given gradients by itself.
        const std::uint16_t second[3] = {f[i].index[0], f[i].index[2], f[i].index[3]};
        DrawTexturedFace(tv, first);
        DrawTexturedFace(tv, second);
      }
      break;
    }
    case kModeLines: {
      const auto* lines = static_cast<const LineRecord*>(faces);
      for (int i = 0; i < count; ++i) {
        const LineRecord& l = lines[i];
        if (!l.indices || l.count <= 0) continue;
        bool dashed = (l.flags & kLineDashed) != 0;
        // The count is in segments, so a record with a count of 3 needs 4 indices.
        for (int k = 0; k < l.count; ++k) {
          std::uint16_t a = l.indices[k], b = l.indices[k + 1];
          if (a >= limit || b >= limit) continue;
          if (tv[a].outcode == 0 && tv[b].outcode == 0) {
            DrawLine(&tv[a], &tv[b], static_cast<std::uint32_t>(l.colour), static_cast<std::uint32_t>(l.secondColour),
                     dashed);
            continue;
          }
          if ((tv[a].outcode | tv[b].outcode) & kOutZeroW) continue;
          clipWork[0] = tv[a];
          clipWork[1] = tv[b];
          TransformedVertex** list = nullptr;
          // A segment lying fully outside can leave fewer than two points, and then nothing is
          // drawn.
          if (ClipPolygon(&list, clipWork, 2) >= 2)
            DrawLine(list[0], list[1], static_cast<std::uint32_t>(l.colour), static_cast<std::uint32_t>(l.secondColour),
                     dashed);
        }
      }
      break;
    }
    default:
      break;
  }
  return 0;
}

// The stream form: three (triangles) or four (quads) indices per face; flat
// faces take the colours the vertices carry, textured faces their u and v.
int GapiDevice::DrawStream(std::int32_t mode, std::int32_t firstVertex, std::int32_t vertexCount,
                           std::int32_t firstIndex, std::int32_t count) {
  StreamRecord* s = currentStream;
  if (!combinedValid) UpdateTransform();
  if (!s->vertices || firstVertex < 0 || vertexCount < 0 ||
      static_cast<std::int64_t>(firstVertex) + vertexCount > s->vertexCount)
    return 0;
  // The count says how far from vertex 0 the buffer is filled. After a draw ending at 24, one
  // ending at 48 transforms all 48, and later draws ending at or below 48 reuse them. It holds
  // only while the vertices and the matrix stay the same.
  if (s->transformedCount < firstVertex + vertexCount) {
    TransformVertices(s->vertices, firstVertex + vertexCount, &matrices[3]);
    s->transformedCount = firstVertex + vertexCount;
  } else {
    // Looked up again because a draw from another array may have pointed these fields elsewhere.
    transformedVertices = FindVertexBuffer(s->vertices, nullptr);
    transformedCapacity = TransformedCapacityOf(transformedVertices);
  }
  TransformedVertex* tv = transformedVertices;
  if (!tv) return 0;
  std::int32_t limit = s->transformedCount < transformedCapacity ? s->transformedCount : transformedCapacity;
  if (mode == kModeVisibleTriangle || mode == kModeVisibleQuad) {
    int corners = mode == kModeVisibleTriangle ? 3 : 4;
    if (limit < corners) return 0;
    std::int32_t all = -1;
    for (int k = 0; k < corners; ++k) all &= tv[k].outcode;
    return all == 0 ? 1 : 0;
  }
  // Zero marks a mode with no stream form, such as lines.
  int corners = (mode == kModeFlatQuads || mode == kModeTexturedQuads) ? 4
                : (mode == kModeFlatTriangles || mode == kModeTexturedTriangles) ? 3 : 0;
  if (corners == 0 || !s->indices || firstIndex < 0) return 0;
  for (int f = 0; f < count; ++f) {
    std::int64_t base = firstIndex + static_cast<std::int64_t>(f) * corners;
    // Later faces start even higher, so the first one to pass the end stops the loop; a bad vertex
    // index skips just its own face.
    if (base + corners > s->indexCount) break;
    std::uint16_t idx[4];
    bool ok = true;
    for (int k = 0; k < corners; ++k) {
      idx[k] = s->indices[base + k];
      if (idx[k] >= limit) ok = false;
    }
    if (!ok) continue;
    if (mode == kModeFlatTriangles || mode == kModeFlatQuads) {
      DrawFlatFace(tv, idx, corners, corners == 4);
    } else {
      const std::uint16_t first[3] = {idx[0], idx[1], idx[2]};
      DrawTexturedFace(tv, first);
      if (corners == 4) {
        const std::uint16_t second[3] = {idx[0], idx[2], idx[3]};
        DrawTexturedFace(tv, second);
      }
    }
  }
  return 0;
}
