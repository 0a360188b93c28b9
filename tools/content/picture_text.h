// Lettering for the generated pictures and movie frames: a line of text
// rasterised with the DejaVu fonts and blended into 0xAARRGGBB pixels (build
// time only).
#pragma once

#include <cstdint>
#include <string>

#include "tools/content/hall_pictures.h"

enum class PictureFont { Sans, SansBold, Serif, SerifBold, SansCondensed, SerifCondensedBold };

// Pixels rows top-down, width x height.
struct PixelTarget {
  int width, height;
  std::uint32_t* argb;
};

// Width in pixels of the text at this size.
int PictureTextWidth(const std::string& text, PictureFont font, int pixelSize);
// Rows a line of text takes at this size.
int PictureTextHeight(PictureFont font, int pixelSize);
// Blends the text into the pixels with its top-left corner at (x, y), its
// coverage scaled by opacity (0-255); pixels outside are dropped and the ones
// it covers become opaque.
void DrawPictureText(const PixelTarget& target, int x, int y, const std::string& text, PictureFont font,
                     int pixelSize, std::uint32_t rgb, int opacity = 255);
void DrawPictureText(HallPicture& picture, int x, int y, const std::string& text, PictureFont font, int pixelSize,
                     std::uint32_t rgb);
// The same, centred across the picture on row y.
void DrawPictureTextCentred(HallPicture& picture, int y, const std::string& text, PictureFont font, int pixelSize,
                            std::uint32_t rgb);
