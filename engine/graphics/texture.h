// An image in memory in one of the device's pixel formats, shared by reference
// count through the device's image cache.
#pragma once

#include <cstdint>

#include "platform/types.h"

class ByteStream;

// Pixel format codes.
constexpr std::uint16_t kFormatPaletted = 1;   // 8-bit palette index
constexpr std::uint16_t kFormatRgb565 = 4;
constexpr std::uint16_t kFormatRgb24 = 5;
constexpr std::uint16_t kFormatArgb32 = 6;     // 0xAARRGGBB
constexpr std::uint16_t kFormatKeyed565 = 7;   // RGB565, 0 transparent, black stored as 1
constexpr std::uint16_t kFormatAlpha8 = 8;     // 8-bit alpha or shade value
constexpr std::uint16_t kFormatShadeCode8 = 9; // 8-bit shade code 0-63

// Bytes per pixel of a format (any unknown code is stored as 32-bit).
int TexturePixelBytes(std::uint16_t format);

class Texture {
 public:
  Texture();
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // Neither deletes the texture; the image cache does. Both return the new count.
  int AddRef() { return ++refCount; }
  int Release() {
    if (refCount > 0) --refCount;
    return refCount;
  }

  // Reads the whole stream and decodes it by content (TGA, the paletted image
  // or JPEG) into the requested pixel format. 0 on success; -1 when the picture
  // does not decode, and the texture then holds no pixels.
  int Load(ByteStream* stream, int format);
  // Makes the pixel array from a decoded buffer of the given source kind
  // (4 RGB565, 5 blue-green-red bytes, 6 0xAARRGGBB); sourcePitch in bytes.
  void Build(int sourceKind, int format, const BYTE* source, int width, int height, int sourcePitch);
  // Turns the image a quarter turn for the rotated display when rotated is not 0.
  void RotateQuarter(int rotated);

  // True when there are pixels to draw: a texture that failed to load has none.
  bool HasPixels() const { return pixels != nullptr && width != 0 && height != 0; }
  // Bytes of the pixel array (stored width x stored height x pixel size).
  std::size_t PixelArrayBytes() const {
    return static_cast<std::size_t>(width) * height * TexturePixelBytes(format);
  }

  BYTE* pixels = nullptr;        // rows top-down, row length = the stored width
  WCHAR name[256];               // starts as "<none>"
  WCHAR folder[256];
  WCHAR archive[256];
  BYTE* palette = nullptr;       // 256 entries of 32 bits, zeroed
  std::uint16_t format = 0;
  std::uint16_t width = 0;       // stored size (exchanged by a quarter turn)
  std::uint16_t height = 0;
  std::uint16_t loadedWidth = 0; // size as loaded
  std::uint16_t loadedHeight = 0;
  std::int32_t log2Width = 0;    // row shift of the textured spans
  std::int32_t refCount = 0;
};
