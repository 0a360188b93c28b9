// The small services around the rasteriser: the per-frame scratch pool, target
// selection, saving and restoring rectangles, and points for hit tests.
#include <cstring>

#include "engine/graphics/gapi_device.h"

void* GapiDevice::ScratchAlloc(std::int32_t bytes) {
  if (!scratchBase) return nullptr;
  // The comparison is strict, so a request that would fill the pool to its last byte counts as
  // exhausted, as does a negative size. Blocks are packed with no alignment padding.
  if (bytes >= 0 && static_cast<std::int64_t>(scratchUsed) + bytes < scratchSize) {
    void* p = scratchBase + scratchUsed;
    scratchUsed += bytes;
    return p;
  }
  // An exhausted pool hands out its start again, overlapping earlier blocks.
  ++scratchExhausted;
  return scratchBase;
}

void GapiDevice::ScratchReset() {
  // Nothing is freed or cleared; the next allocation starts at the base again, so pointers handed
  // out earlier must no longer be used.
  scratchUsed = 0;
  scratchExhausted = 0;
}

// The target is either one of the two small constants or the address of a buffer. An address alone
// keeps the geometry of the previous target, and targetWidth stays as it was even with
// setGeometry. The stride is in bytes.
void GapiDevice::SelectTarget(std::intptr_t target, std::uint16_t setGeometry, std::uint16_t targetHeightValue,
                              std::uint16_t stride, std::uint16_t bits) {
  if (target == kTargetBackBuffer) {
    drawTarget = backBuffer;
    targetWidth = width;
    targetStride = width * 2;
    targetBitsPerPixel = bitsPerPixel;
    targetHeight = height;
  } else if (target == kTargetMask) {
    drawTarget = maskBuffer;
    targetWidth = width;
    targetStride = width;
    targetBitsPerPixel = 8;
    targetHeight = height;
  } else {
    drawTarget = reinterpret_cast<BYTE*>(target);
  }
  if (setGeometry != 0) {
    targetHeight = targetHeightValue;
    targetStride = stride;
    targetBitsPerPixel = bits;
  }
}

namespace {

bool CutToTarget(const GapiDevice* d, const Rect* rect, Rect* out) {
  if (!rect || !d->drawTarget || d->targetBitsPerPixel != 16) return false;
  Rect r = *rect;
  if (r.left < 0) r.left = 0;
  if (r.top < 0) r.top = 0;
  if (r.right > d->targetWidth) r.right = d->targetWidth;
  if (r.bottom > d->targetHeight) r.bottom = d->targetHeight;
  // out is written only on success, so callers must not read it after false.
  if (r.left >= r.right || r.top >= r.bottom) return false;
  *out = r;
  return true;
}

}  // namespace

// The buffer needs room for the cut rectangle, width times height in WORDs. When nothing is left
// after the cut, it stays untouched.
void SaveRect(GapiDevice* device, WORD* buffer, const Rect* rect) {
  Rect r;
  if (!device || !buffer || !CutToTarget(device, rect, &r)) return;
  std::size_t rowBytes = static_cast<std::size_t>(r.right - r.left) * 2;
  for (std::int32_t row = r.top; row < r.bottom; ++row) {
    const BYTE* src = device->drawTarget + (static_cast<std::int64_t>(row) * device->targetWidth + r.left) * 2;
    std::memcpy(buffer, src, rowBytes);
    buffer += r.right - r.left;
  }
}

// Puts back what SaveRect stored. Pass the same rectangle with the same target size, or the cut
// differs and the packed rows no longer line up.
void RestoreRect(GapiDevice* device, const WORD* buffer, const Rect* rect) {
  Rect r;
  if (!device || !buffer || !CutToTarget(device, rect, &r)) return;
  std::size_t rowBytes = static_cast<std::size_t>(r.right - r.left) * 2;
  for (std::int32_t row = r.top; row < r.bottom; ++row) {
    BYTE* dst = device->drawTarget + (static_cast<std::int64_t>(row) * device->targetWidth + r.left) * 2;
    std::memcpy(dst, buffer, rowBytes);
    buffer += r.right - r.left;
  }
}

int GapiDevice::ClipAndProject(const Vertex* vertices, std::int32_t count, std::int32_t, std::int32_t n,
                               std::int32_t* outPoints) {
  // Returns the number of points written as x, y pairs, or 0 when the polygon is rejected or the
  // input is unusable.
  if (!vertices || !outPoints || n <= 0 || n > kClipMaxInput) return 0;
  if (!combinedValid) UpdateTransform();
  TransformVertices(vertices, n, &matrices[3]);
  TransformedVertex* tv = transformedVertices;
  if (!tv || transformedCapacity < n) return 0;
  if (count > n) count = n;
  // A bit that survives the AND means the first count vertices share an outcode bit, and the
  // polygon is dropped: codes 1, 3 and 5 leave 1. With count at 0 or below, nothing is rejected
  // this way.
  std::int32_t all = count > 0 ? -1 : 0;
  std::int32_t any = 0;
  for (int i = 0; i < count; ++i) all &= tv[i].outcode;
  for (int i = 0; i < n; ++i) any |= tv[i].outcode;
  if (all != 0) return 0;
  auto put = [&](int i, const TransformedVertex& v) {
    if (rotated) {
      // Turns frame positions back into logical ones: the frame row gives x, counted from the
      // bottom, and the frame column gives y.
      outPoints[2 * i] = height - (v.screenY >> 16);
      outPoints[2 * i + 1] = v.screenX >> 16;
    } else {
      outPoints[2 * i] = v.screenX >> 16;
      outPoints[2 * i + 1] = v.screenY >> 16;
    }
  };
  // With no outcode bit set the polygon needs no clipping, and its points keep the input order.
  if (any == 0) {
    for (int i = 0; i < n; ++i) put(i, tv[i]);
    return n;
  }
  // The clipper gets a copy in clipWork and returns a list of pointers, which may hold more
  // vertices than went in.
  std::memcpy(clipWork, tv, sizeof(TransformedVertex) * n);
  TransformedVertex** list = nullptr;
  int m = ClipPolygonTextured(&list, clipWork, n);
  // The caller's array holds n + 10 points.
  if (m < 3 || m > n + 10) return 0;
  for (int i = 0; i < m; ++i) put(i, *list[i]);
  return m;
}
