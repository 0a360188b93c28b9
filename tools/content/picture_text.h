// Lettering for the generated pictures: a line of text rasterised with the
// DejaVu fonts and blended into a picture (build time only).
#pragma once

#include <cstdint>
#include <string>

#include "tools/content/hall_pictures.h"

enum class PictureFont { Sans, SansBold, Serif, SerifBold };

// Width in pixels of the text at this size.
int PictureTextWidth(const std::string& text, PictureFont font, int pixelSize);
// Blends the text into the picture with its top-left corner at (x, y); pixels
// outside the picture are dropped. The picture's alpha becomes opaque where
// the text covers it.
void DrawPictureText(HallPicture& picture, int x, int y, const std::string& text, PictureFont font, int pixelSize,
                     std::uint32_t rgb);
// The same, centred across the picture on row y.
void DrawPictureTextCentred(HallPicture& picture, int y, const std::string& text, PictureFont font, int pixelSize,
                            std::uint32_t rgb);
