// Loading a texture from a stream and building its pixel array.
#include <cstdlib>
#include <cstring>

#include "engine/graphics/fixed_point.h"
#include "engine/graphics/image_decode.h"
#include "engine/graphics/jpeg_decode.h"
#include "engine/graphics/texture.h"
#include "engine/io/byte_stream.h"

int Texture::Load(ByteStream* stream, int requestedFormat) {
  if (stream == nullptr) return -1;
  const DWORD size = stream->Size();
  BYTE* data = static_cast<BYTE*>(std::malloc(size > 0 ? size : 1));
  if (data == nullptr) return -1;
  // A member shorter than it claims decodes from what was read.
  const std::size_t length = stream->Read(data, size);
  std::free(pixels);
  pixels = nullptr;
  width = height = loadedWidth = loadedHeight = 0;

  int result = 0;
  switch (DetectImageFile(data, length)) {
    case ImageFileKind::Tga: {
      DecodedImage img;
      if (DecodeTga(data, length, &img)) {
        Build(img.sourceKind, requestedFormat, img.pixels, img.width, img.height, img.pitch);
        std::free(img.pixels);
      }
      if (pixels == nullptr) result = -1;
      break;
    }
    case ImageFileKind::Paletted: {
      int w = 0, h = 0;
      BYTE* indices = nullptr;
      if (!DecodePaletted(data, length, &w, &h, palette, &indices)) {
        result = -1;
        break;
      }
      if (requestedFormat == kFormatPaletted) {
        // Kept as indices only when indices are what was asked for.
        pixels = indices;
        format = kFormatPaletted;
        width = loadedWidth = static_cast<std::uint16_t>(w);
        height = loadedHeight = static_cast<std::uint16_t>(h);
        log2Width = FloorLog2(w);
      } else {
        // No drawing path reads palette indices: look them up now and build
        // the asked format from the palette's 0xAARRGGBB entries.
        BYTE* argb = ExpandPaletted(indices, palette, w, h);
        std::free(indices);
        if (argb != nullptr) Build(kSourceArgb32, requestedFormat, argb, w, h, w * 4);
        std::free(argb);
        if (pixels == nullptr) result = -1;
      }
      break;
    }
    case ImageFileKind::Jpeg: {
      int w = 0, h = 0, rowBytes = 0;
      BYTE* decoded = DecodeJpeg(data, length, &w, &h, &rowBytes, requestedFormat);
      if (decoded == nullptr) {
        result = -1;
        break;
      }
      Build(rowBytes / w == 2 ? kSourceRgb565 : kSourceArgb32, requestedFormat, decoded, w, h, rowBytes);
      std::free(decoded);
      if (pixels == nullptr) result = -1;
      break;
    }
  }
  std::free(data);
  return result;
}

void Texture::Build(int sourceKind, int requestedFormat, const BYTE* source, int w, int h, int sourcePitch) {
  std::free(pixels);
  pixels = BuildImagePixels(sourceKind, requestedFormat, source, w, h, sourcePitch);
  format = static_cast<std::uint16_t>(requestedFormat);
  if (pixels == nullptr) {
    width = height = loadedWidth = loadedHeight = 0;
    log2Width = 0;
    return;
  }
  width = loadedWidth = static_cast<std::uint16_t>(w);
  height = loadedHeight = static_cast<std::uint16_t>(h);
  log2Width = FloorLog2(w);
}

void Texture::RotateQuarter(int rotated) {
  if (rotated == 0 || pixels == nullptr) return;
  // Every format turns by moving whole pixels of its size.
  BYTE* turned = RotatePixelsQuarter(pixels, width, height, TexturePixelBytes(format));
  if (turned == nullptr) return;
  std::free(pixels);
  pixels = turned;
  const std::uint16_t w = width;
  width = height;
  height = w;
}
