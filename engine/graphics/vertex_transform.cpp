// Vertex buffers, the combined transform and the per-vertex transform that
// produces clip coordinates, outcodes and screen positions.
#include <cstdlib>
#include <cstring>

#include "engine/graphics/graphics_device.h"

// Returns 0 on every path, so a failed allocation shows only as a null *outBuffer. A count of zero
// or below still allocates one zeroed record, which keeps data non-null while count stays 0.
int GraphicsDevice::CreateVertexBuffer(std::int32_t count, std::int32_t, std::int32_t flags, std::int32_t,
                                       VertexBuffer** outBuffer) {
  if (outBuffer) *outBuffer = nullptr;
  if (count < 0) count = 0;
  auto* buffer = static_cast<VertexBuffer*>(std::calloc(1, sizeof(VertexBuffer)));
  if (!buffer) return 0;
  buffer->data = static_cast<TransformedVertex*>(std::calloc(count > 0 ? count : 1, sizeof(TransformedVertex)));
  if (!buffer->data) {
    std::free(buffer);
    return 0;
  }
  buffer->count = count;
  buffer->flags = flags;
  // The result goes to a temporary because a failed realloc leaves the old list valid. Only the
  // new buffer is then released, and the earlier ones stay registered.
  auto** grown = static_cast<VertexBuffer**>(std::realloc(vertexBuffers, sizeof(VertexBuffer*) * (vertexBufferCount + 1)));
  if (!grown) {
    std::free(buffer->data);
    std::free(buffer);
    return 0;
  }
  vertexBuffers = grown;
  vertexBuffers[vertexBufferCount++] = buffer;
  ForgetBufferLookups();
  if (outBuffer) *outBuffer = buffer;
  return 0;
}

// Searches the device's own list first, so a pointer it does not hold gives -1 without being
// dereferenced. A failed realloc also gives -1 and leaves the old records and count in place.
int GraphicsDevice::ResizeVertexBuffer(VertexBuffer* buffer, std::int32_t count) {
  for (int i = 0; i < vertexBufferCount; ++i) {
    if (vertexBuffers[i] != buffer) continue;
    if (count < 0) count = 0;
    auto* data = static_cast<TransformedVertex*>(
        std::realloc(buffer->data, sizeof(TransformedVertex) * (count > 0 ? count : 1)));
    if (!data) return -1;
    // realloc leaves the added tail undefined. Growing from 10 to 16 records clears records 10 to
    // 15 and keeps the first ten.
    if (count > buffer->count)
      std::memset(data + buffer->count, 0, sizeof(TransformedVertex) * (count - buffer->count));
    // Must run before buffer->data is overwritten, since the old address is what shows that the
    // device's current array is this one.
    if (transformedVertices == buffer->data) {
      transformedVertices = data;
      transformedCapacity = count;
    }
    buffer->data = data;
    buffer->count = count;
    ++buffer->transforms;
    // A remembered capacity would otherwise outlive the resize: after growing from 10 to 16,
    // TransformedCapacityOf could still answer 10 and TransformVertices would stop there.
    ForgetBufferLookups();
    return 0;
  }
  return -1;
}

int GraphicsDevice::GetVertexBufferData(VertexBuffer* buffer, std::int32_t, TransformedVertex** outArray) {
  if (outArray) *outArray = buffer ? buffer->data : nullptr;
  return 0;
}

// The source address serves as the key by which FindVertexBuffer later picks this buffer; no
// vertices are copied. If two buffers are bound to one source, the one created first is found.
int GraphicsDevice::BindVertexBuffer(VertexBuffer* buffer, const Vertex* source) {
  if (buffer) buffer->source = source;
  ForgetBufferLookups();
  return 0;
}

int GraphicsDevice::FreeVertexBuffers() {
  for (int i = 0; i < vertexBufferCount; ++i) {
    // The current array may belong to a buffer about to be freed, so it is dropped first. The
    // shared defaultTransformed array is not in this list and survives.
    if (transformedVertices == vertexBuffers[i]->data) {
      transformedVertices = nullptr;
      transformedCapacity = 0;
    }
    std::free(vertexBuffers[i]->data);
    std::free(vertexBuffers[i]);
  }
  std::free(vertexBuffers);
  vertexBuffers = nullptr;
  vertexBufferCount = 0;
  ForgetBufferLookups();
  return 0;
}

// Tries the few remembered pairs, then the whole list, then falls back to the shared array. On
// that fallback *outBuffer is not written, so the caller has to set it to null beforehand to tell
// the cases apart.
TransformedVertex* GraphicsDevice::FindVertexBuffer(const Vertex* source, VertexBuffer** outBuffer) {
  if (source) {
    for (int k = 0; k < kRememberedLookups; ++k)
      if (lastSource[k] == source) {
        if (outBuffer) *outBuffer = lastSourceBuffer[k];
        return lastSourceBuffer[k]->data;
      }
  }
  for (int i = 0; i < vertexBufferCount; ++i) {
    if (vertexBuffers[i]->source == source) {
      if (outBuffer) *outBuffer = vertexBuffers[i];
      if (source) {
        // Slots are filled in turn, so a new pair replaces the one stored longest ago. Null
        // sources are neither looked up nor stored here.
        lastSource[nextSourceSlot] = source;
        lastSourceBuffer[nextSourceSlot] = vertexBuffers[i];
        nextSourceSlot = static_cast<std::uint8_t>((nextSourceSlot + 1) % kRememberedLookups);
      }
      return vertexBuffers[i]->data;
    }
  }
  return defaultTransformed;
}

// Gives the number of records the array can hold: its buffer's count, the shared array's capacity,
// or 0 for an array the device does not know. TransformVertices clamps to this number.
std::int32_t GraphicsDevice::TransformedCapacityOf(const TransformedVertex* array) const {
  if (array) {
    for (int k = 0; k < kRememberedLookups; ++k)
      if (lastArray[k] == array) return lastArrayCapacity[k];
  }
  for (int i = 0; i < vertexBufferCount; ++i)
    if (vertexBuffers[i]->data == array) {
      if (array) {
        lastArray[nextArraySlot] = array;
        lastArrayCapacity[nextArraySlot] = vertexBuffers[i]->count;
        nextArraySlot = static_cast<std::uint8_t>((nextArraySlot + 1) % kRememberedLookups);
      }
      return vertexBuffers[i]->count;
    }
  return array == defaultTransformed ? defaultTransformedCapacity : 0;
}

// Picks the destination from the source address, makes it the current array and fills it with one
// record per vertex. Returns 1 once the loop has run and 0 when there was nothing to transform;
// the current array is switched in both cases.
int GraphicsDevice::TransformVertices(const Vertex* source, std::int32_t count, const Matrix4* m) {
  VertexBuffer* buffer = nullptr;
  TransformedVertex* dest = FindVertexBuffer(source, &buffer);
  if (buffer) ++buffer->transforms;
  std::int32_t capacity = TransformedCapacityOf(dest);
  // An array without a buffer of its own that does not fit the shared buffer
  // grows it, rather than running past its end.
  if (dest == defaultTransformed && count > capacity) {
    auto* grown = static_cast<TransformedVertex*>(std::realloc(defaultTransformed, sizeof(TransformedVertex) * count));
    if (grown) {
      std::memset(grown + capacity, 0, sizeof(TransformedVertex) * (count - capacity));
      defaultTransformed = dest = grown;
      defaultTransformedCapacity = capacity = count;
    }
  }
  transformedVertices = dest;
  transformedCapacity = capacity;
  if (count <= 0 || !source || !dest) return 0;
  // Applies to buffers of their own, which are not grown here, and to a shared array whose realloc
  // failed. 100 vertices into a buffer of 64 transform the first 64.
  if (count > capacity) count = capacity;
  const std::int32_t(*M)[4] = m->m;
  for (int i = 0; i < count; ++i) {
    const Vertex& s = source[i];
    TransformedVertex& t = dest[i];
    std::int32_t c[4];
    // The vertex is a row vector with an implied w of 1: each output column j sums x, y and z
    // times rows 0 to 2, and row 3 adds the translation.
    for (int j = 0; j < 4; ++j)
      c[j] = WrapAdd(WrapAdd(WrapAdd(FixedMul(s.x, M[0][j]), FixedMul(s.y, M[1][j])), FixedMul(s.z, M[2][j])),
                     M[3][j]);
    std::int32_t X, Y;
    // A quarter turn in clip space, done before the outcodes so that clipping and projection both
    // see device axes. (3, 5) becomes (5, -3).
    if (rotated) {
      X = c[1];
      Y = WrapNeg(c[0]);
    } else {
      X = c[0];
      Y = c[1];
    }
    std::int32_t z = c[2], w = c[3];
    std::int32_t code = 0;
    // No other bit is set with this one, and being nonzero it also keeps the division by w below
    // from running.
    if (w == 0) {
      code = kOutZeroW;
    } else {
      // Points exactly on a plane count as inside. A negative w sets opposite bits together: with
      // w = -2 and X = 0, both 0 < 2 and 0 > -2 hold, so the vertex is not projected.
      std::int32_t mw = WrapNeg(w);
      if (X < mw) code |= kOutBelowX;
      if (X > w) code |= kOutAboveX;
      if (Y < mw) code |= kOutBelowY;
      if (Y > w) code |= kOutAboveY;
      if (z < mw) code |= kOutNear;
      if (z > w) code |= kOutFar;
    }
    t.x = X;
    t.y = Y;
    t.z = z;
    t.w = w;
    t.outcode = code;
    // Vertices outside the volume are not projected; their screen position, zOverW and oneOverW
    // keep whatever the record held before, so read them only when outcode is 0.
    if (code == 0) {
      std::int32_t r = FixedDiv(kFixedOne, w);
      // One division serves all three coordinates. The 16.16 ratio is multiplied by halfWidth as a
      // plain integer and stays 16.16: with X/w = 0.5, halfWidth 160 and halfWidthFixed 160.0,
      // screenX is 80 + 160 = 240.0.
      t.screenX = WrapAdd(WrapMul(FixedMul(X, r), halfWidth), halfWidthFixed);
      t.screenY = WrapAdd(WrapMul(FixedMul(Y, r), halfHeight), halfHeightFixed);
      t.zOverW = FixedMul(z, r);
      t.oneOverW = r;
    }
    for (int k = 0; k < 4; ++k) t.attribute[k] = s.attribute[k];
    t.u = s.u;
    t.v = s.v;
  }
  return 1;
}

int GraphicsDevice::SetStreamContext(std::int32_t value) {
  currentStream->context = value;
  return 0;
}

// Keeps the pointer, not a copy, so the array must stay alive while the stream is in use.
// Resetting transformedCount stops a count from the previous array being applied to this one.
int GraphicsDevice::SetVertexStream(std::int32_t count, const Vertex* vertices, std::int32_t third) {
  currentStream->vertices = vertices;
  currentStream->vertexCount = count;
  currentStream->third = third;
  currentStream->transformedCount = 0;
  return 0;
}

int GraphicsDevice::SetIndexStream(const std::uint16_t* indices, std::int32_t count) {
  currentStream->indices = indices;
  currentStream->indexCount = count;
  currentStream->indexKind = 4;
  return 0;
}

// Clears combinedValid even when the index or pointer is refused. Slot 3 can be set, but
// UpdateTransform overwrites it with the combined matrix.
int GraphicsDevice::SetMatrix(std::int32_t index, const Matrix4* m) {
  if (index >= 0 && index < 4 && m) matrices[index] = *m;
  combinedValid = 0;
  return 0;
}

// Leaves matrices[0] x matrices[1] x matrices[2] in matrices[3]. The product of 1 and 2 is kept
// with copies of its inputs, so when only matrix 0 changes, one multiplication is done instead of
// two.
void GraphicsDevice::UpdateTransform() {
  combinedValid = 1;
  if (!viewProjectionKnown || std::memcmp(&viewProjectionFrom[0], &matrices[1], sizeof(Matrix4)) != 0 ||
      std::memcmp(&viewProjectionFrom[1], &matrices[2], sizeof(Matrix4)) != 0) {
    MultiplyMatrices(&viewProjection, &matrices[1], &matrices[2]);
    viewProjectionFrom[0] = matrices[1];
    viewProjectionFrom[1] = matrices[2];
    viewProjectionKnown = true;
  }
  temp = viewProjection;
  MultiplyMatrices(&matrices[3], &matrices[0], &temp);
}

// Returns at most one bit, unlike TransformVertices: for w = -2 and x = 0 the first test already
// answers kOutBelowX. x equal to w or -w is inside.
std::int32_t GraphicsDevice::ClipOutcodeX(const TransformedVertex* v) {
  if (v->x < WrapNeg(v->w)) return kOutBelowX;
  if (v->x > v->w) return kOutAboveX;
  return 0;
}

std::int32_t GraphicsDevice::ClipOutcodeY(const TransformedVertex* v) {
  if (v->y < WrapNeg(v->w)) return kOutBelowY;
  if (v->y > v->w) return kOutAboveY;
  return 0;
}

// The screen-space tests read the normalised position the clipper keeps in the
// screen-position words.
std::int32_t GraphicsDevice::ScreenOutcodeX(const TransformedVertex* v) {
  if (v->screenX < clipMinX) return kOutBelowX;
  if (v->screenX > clipMaxX) return kOutAboveX;
  return 0;
}

std::int32_t GraphicsDevice::ScreenOutcodeY(const TransformedVertex* v) {
  if (v->screenY < clipMinY) return kOutBelowY;
  if (v->screenY > clipMaxY) return kOutAboveY;
  return 0;
}

std::int32_t GraphicsDevice::FarOutcode(const TransformedVertex* v) { return v->zOverW > clipMaxZ ? kOutFar : 0; }

// Combines both screen axes with the depth limits. Values equal to a limit are inside, as in the
// separate tests.
std::int32_t GraphicsDevice::ScreenOutcode(const TransformedVertex* v) {
  std::int32_t code = ScreenOutcodeX(v) | ScreenOutcodeY(v);
  if (v->zOverW < clipMinZ) code |= kOutNear;
  if (v->zOverW > clipMaxZ) code |= kOutFar;
  return code;
}
