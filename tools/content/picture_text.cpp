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
  }
  return "DejaVuSans.ttf";
}

// One rasterised strip per font and size, made on first use.
const FontStrip& Strip(PictureFont font, int pixelSize) {
  static std::map<std::pair<int, int>, FontStrip> strips;
  auto key = std::make_pair(static_cast<int>(font), pixelSize);
  auto it = strips.find(key);
  if (it != strips.end()) return it->second;
  FontRecipe recipe;
  recipe.name = "lettering";
  recipe.file = std::string(kDejaVuFolder) + FontFile(font);
  recipe.pixelSize = pixelSize;
  recipe.height = pixelSize + pixelSize / 2;
  recipe.baseline = pixelSize;
  return strips.emplace(key, RasteriseFont(recipe)).first->second;
}

int Glyph(char c) {
  const int code = static_cast<unsigned char>(c);
  return code >= 32 && code < 159 ? code - 32 : 0;
}

}  // namespace

int PictureTextWidth(const std::string& text, PictureFont font, int pixelSize) {
  const FontStrip& strip = Strip(font, pixelSize);
  int width = 0;
  for (char c : text) width += strip.width[Glyph(c)];
  return width;
}

void DrawPictureText(HallPicture& picture, int x, int y, const std::string& text, PictureFont font, int pixelSize,
                     std::uint32_t rgb) {
  const FontStrip& strip = Strip(font, pixelSize);
  const int tr = (rgb >> 16) & 0xFF, tg = (rgb >> 8) & 0xFF, tb = rgb & 0xFF;
  for (char c : text) {
    const int g = Glyph(c);
    for (int row = 0; row < strip.height; ++row) {
      const int py = y + row;
      if (py < 0 || py >= picture.height) continue;
      for (int col = 0; col < strip.width[g]; ++col) {
        const int px = x + col;
        if (px < 0 || px >= picture.width) continue;
        const int a = strip.coverage[static_cast<std::size_t>(row) * strip.rowBytes + strip.column[g] + col];
        if (a == 0) continue;
        std::uint32_t& dst = picture.argb[static_cast<std::size_t>(py) * picture.width + px];
        const int r = (dst >> 16) & 0xFF, gg = (dst >> 8) & 0xFF, b = dst & 0xFF;
        dst = 0xFF000000u | static_cast<std::uint32_t>((r + (tr - r) * a / 255) << 16) |
              static_cast<std::uint32_t>((gg + (tg - gg) * a / 255) << 8) |
              static_cast<std::uint32_t>(b + (tb - b) * a / 255);
      }
    }
    x += strip.width[g];
  }
}

void DrawPictureTextCentred(HallPicture& picture, int y, const std::string& text, PictureFont font, int pixelSize,
                            std::uint32_t rgb) {
  DrawPictureText(picture, (picture.width - PictureTextWidth(text, font, pixelSize)) / 2, y, text, font, pixelSize,
                  rgb);
}
