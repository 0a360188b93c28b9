// Picture files as the game stores them (TGA, the 8-bit paletted image and
// JPEG), recognised by content, and the conversions into the texture pixel
// formats. These work on bytes in memory; Texture::Load reads the member and
// hands its bytes here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/types.h"

// Source kinds of a decoded buffer handed to the pixel builder.
constexpr int kSourceRgb565 = 4;  // 16-bit RGB565
constexpr int kSourceBgr24 = 5;   // bytes blue, green, red
constexpr int kSourceArgb32 = 6;  // 32-bit 0xAARRGGBB

constexpr std::uint32_t kPalettedMagic = 0x0CAAD001u;
constexpr std::size_t kPalettedHeaderBytes = 1040;
constexpr std::size_t kTgaHeaderBytes = 18;

// Largest picture side the loaders accept; anything larger is a damaged file
// (the handset's screen is 176 x 220).
constexpr int kMaxImageSide = 4096;

enum class ImageFileKind { Tga, Paletted, Jpeg };

// Byte 2 of 2 or 10 is TGA, then the paletted magic, anything else JPEG.
ImageFileKind DetectImageFile(const BYTE* data, std::size_t length);

// Bytes per pixel of a texture format (unknown codes are stored as 32-bit).
int ImagePixelBytes(int format);

// A decoded picture, rows top-down, before conversion to a texture format.
struct DecodedImage {
  BYTE* pixels = nullptr;  // malloc'ed; the caller frees it
  int width = 0;
  int height = 0;
  int sourceKind = 0;  // kSourceBgr24 or kSourceArgb32 (TGA), kSourceRgb565 (JPEG)
  int pitch = 0;       // bytes per row
};

// Decodes TGA types 2 and 10 at 24 or 32 bits into rows top-down (the file's
// rows are taken bottom-up). False for anything else or a damaged file.
bool DecodeTga(const BYTE* data, std::size_t length, DecodedImage* out);

// Makes the pixel array of a texture: width x height pixels of the format's
// size from a source of the given kind. Returns a malloc'ed array or NULL.
BYTE* BuildImagePixels(int sourceKind, int format, const BYTE* source, int width, int height,
                       int sourcePitch);

// The paletted image: width and height, the palette with each group's entries
// 8-15 and 16-23 exchanged (palette must hold 1024 bytes), and a malloc'ed copy
// of the width x height indices. False when the header or data is damaged.
bool DecodePaletted(const BYTE* data, std::size_t length, int* width, int* height, BYTE* palette,
                    BYTE** indices);

// Expands palette indices into 32-bit 0xAARRGGBB pixels through the palette.
BYTE* ExpandPaletted(const BYTE* indices, const BYTE* palette, int width, int height);

// A quarter turn for the rotated display: new row i is old column
// width - 1 - i read top to bottom. Returns a malloc'ed height x width array.
BYTE* RotatePixelsQuarter(const BYTE* pixels, int width, int height, int pixelBytes);
