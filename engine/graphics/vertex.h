// Vertex records of the 3-D pipeline.
#pragma once

#include <cstdint>

// A model vertex as the table scene builds it.
struct Vertex {
  std::int32_t x, y, z;      // 16.16 model coordinates
  std::int32_t unused[3];    // not read by the transform
  std::int32_t attribute[4]; // copied to the transformed vertex; [0] is the flat colour
  std::int32_t u, v;         // 16.16 texel coordinates
};

// A vertex after the transform: clip coordinates (x and y already exchanged on
// a rotated device), attributes, screen position in 16.16 frame pixels, z/w,
// 1/w, texel coordinates and the outcode.
struct TransformedVertex {
  std::int32_t x, y, z, w;
  std::int32_t attribute[4];
  std::int32_t screenX, screenY;
  std::int32_t zOverW;
  std::int32_t oneOverW;
  std::int32_t u, v;
  std::int32_t outcode;
};

static_assert(sizeof(Vertex) == 48);
static_assert(sizeof(TransformedVertex) == 60);

// Outcode bits.
constexpr std::int32_t kOutBelowY = 1;   // y < -w
constexpr std::int32_t kOutAboveY = 2;   // y > w
constexpr std::int32_t kOutBelowX = 4;   // x < -w
constexpr std::int32_t kOutAboveX = 8;   // x > w
constexpr std::int32_t kOutNear = 16;    // z < -w
constexpr std::int32_t kOutFar = 32;     // z > w
constexpr std::int32_t kOutZeroW = 64;   // w = 0, alone

// Transformed storage that belongs to one model vertex array.
struct VertexBuffer {
  std::int32_t count;
  std::int32_t flags;
  const Vertex* source;
  TransformedVertex* data;
  // Times the device transformed vertices into data (or resized it).
  std::uint32_t transforms;
};
