/*
 * Letters text by blending glyph coverage from a strip that holds one font at one size. Measuring
 * and drawing look up the same strip and the same glyph widths, so a measured width is exactly how
 * far drawing advances. The first request for a font and size rasterises its strip, and later ones
 * reuse it. The picture versions only wrap their pixels in a target and go through the same
 * drawing loop.
 */
#include "tools/content/picture_text.h"

#include <map>
#include <utility>

#include "tools/content/font_raster.h"

namespace {

const char* FontFile(PictureFont font) {
  switch (font) {
    case PictureFont::Sans: return "DejaVuSans.ttf";
    case PictureFont::SansBold: return "DejaVuSans-Bold.ttf";
    case PictureFont::Serif: return "DejaVuSerif.ttf";
    case PictureFont::SerifBold: return "DejaVuSerif-Bold.ttf";
    case PictureFont::SansCondensed: return "DejaVuSansCondensed.ttf";
    case PictureFont::SerifCondensedBold: return "DejaVuSerifCondensed-Bold.ttf";
  }
  return "DejaVuSans.ttf";
}

// One rasterised strip per font and size, made on first use.
const FontStrip& Strip(PictureFont font, int pixelSize) {
  // References into a std::map stay valid as entries are added, so a strip already handed out
  // survives the making of another.
  static std::map<std::pair<int, int>, FontStrip> strips;
  auto key = std::make_pair(static_cast<int>(font), pixelSize);
  auto it = strips.find(key);
  if (it != strips.end()) return it->second;
  FontRecipe recipe;
  recipe.name = "lettering";
  recipe.file = std::string(kDejaVuFolder) + FontFile(font);
  recipe.pixelSize = pixelSize;
  // Leaves room below the baseline for descenders: size 28 gives a height of 34 with the baseline
  // at 26.
  recipe.height = pixelSize + pixelSize / 6 + 2;
  recipe.baseline = pixelSize - pixelSize / 12;
  return strips.emplace(key, RasteriseFont(recipe)).first->second;
}

int Glyph(char c) {
  // Plain char may be signed; without the cast, bytes from 128 up would turn negative.
  const int code = static_cast<unsigned char>(c);
  // Strips start at the space, so 'A' (65) is glyph 33. Bytes outside 32-158 fall back to the
  // space's slot, and text is read byte by byte, not as UTF-8.
  return code >= 32 && code < 159 ? code - 32 : 0;
}

void Blend(std::uint32_t& p, std::uint32_t rgb, int alpha) {
  std::uint32_t out = 0xFF000000u;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int a = (p >> shift) & 0xFF, b = (rgb >> shift) & 0xFF;
    // Adding 127 rounds to nearest; alpha 0 keeps the old channel and 255 gives the new one
    // exactly.
    out |= static_cast<std::uint32_t>((a * (255 - alpha) + b * alpha + 127) / 255) << shift;
  }
  p = out;
}

}  // namespace

int PictureTextWidth(const std::string& text, PictureFont font, int pixelSize) {
  const FontStrip& strip = Strip(font, pixelSize);
  int width = 0;
  for (char c : text) width += strip.width[Glyph(c)];
  return width;
}

int PictureTextHeight(PictureFont font, int pixelSize) { return Strip(font, pixelSize).height; }

void DrawPictureText(const PixelTarget& target, int x, int y, const std::string& text, PictureFont font,
                     int pixelSize, std::uint32_t rgb, int opacity) {
  const FontStrip& strip = Strip(font, pixelSize);
  for (char c : text) {
    const int g = Glyph(c);
    for (int row = 0; row < strip.height; ++row) {
      const int py = y + row;
      if (py < 0 || py >= target.height) continue;
      for (int col = 0; col < strip.width[g]; ++col) {
        const int px = x + col;
        if (px < 0 || px >= target.width) continue;
        // column[g] is where the glyph starts within a strip row. Coverage 200 at opacity 128
        // becomes 100.
        const int a =
            strip.coverage[static_cast<std::size_t>(row) * strip.rowBytes + strip.column[g] + col] * opacity / 255;
        if (a > 0) Blend(target.argb[static_cast<std::size_t>(py) * target.width + px], rgb, a);
      }
    }
    // x is the pen, and it moves on even when the glyph was clipped, so text starting off the left
    // edge still lines up.
    x += strip.width[g];
  }
}

void DrawPictureText(HallPicture& picture, int x, int y, const std::string& text, PictureFont font, int pixelSize,
                     std::uint32_t rgb) {
  DrawPictureText(PixelTarget{picture.width, picture.height, picture.argb.data()}, x, y, text, font, pixelSize, rgb);
}

void DrawPictureTextCentred(HallPicture& picture, int y, const std::string& text, PictureFont font, int pixelSize,
                            std::uint32_t rgb) {
  // Text wider than the picture gets a negative x and is clipped at both sides.
  DrawPictureText(picture, (picture.width - PictureTextWidth(text, font, pixelSize)) / 2, y, text, font, pixelSize,
                  rgb);
}
