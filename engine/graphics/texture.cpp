/*
 * Maps format codes to pixel sizes, and sets up and frees an image's buffers. A new texture has a
 * palette buffer but no pixels.
 */
#include "engine/graphics/texture.h"

#include <cstdlib>

int TexturePixelBytes(std::uint16_t format) {
  switch (format) {
    case kFormatPaletted:
    case kFormatAlpha8:
    case kFormatShadeCode8:
      return 1;
    case kFormatRgb565:
    case kFormatKeyed565:
      return 2;
    case kFormatRgb24:
      return 3;
    default:
      return 4;
  }
}

Texture::Texture() {
  static const char kNone[] = "<none>";
  for (int i = 0; i < 256; ++i) {
    name[i] = 0;
    folder[i] = 0;
    archive[i] = 0;
  }
  for (int i = 0; kNone[i]; ++i) name[i] = static_cast<WCHAR>(kNone[i]);
  palette = static_cast<BYTE*>(std::calloc(1024, 1));
}

Texture::~Texture() {
  // Freeing null does nothing, so a texture without pixels needs no test.
  std::free(pixels);
  std::free(palette);
}
