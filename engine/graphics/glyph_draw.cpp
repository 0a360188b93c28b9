/*
 * Draws bitmap-font text into a 16-bit surface, one character at a time. The drawing loops turn a
 * character into a table index, look up its column and width in the header, read its coverage from
 * the strip that holds the glyphs side by side, and blend the colour in by that coverage.
 * Positions are limited to the surface before a pixel address is formed, because the plotting step
 * checks nothing itself.
 */
#include "engine/graphics/glyph_draw.h"

#include <algorithm>

namespace {

int Word(const BYTE* header, int offset) { return header[offset] | (header[offset + 1] << 8); }

// The caller's clip (or the whole surface) limited to the surface.
GlyphClip Bounds(const GlyphTarget& target, const GlyphClip* clip) {
  GlyphClip c{0, 0, target.width, target.height};
  if (clip != nullptr) {
    // A clip that misses the surface leaves left >= right or top >= bottom, and the callers' loops
    // then run zero times.
    c.left = std::max(clip->left, 0);
    c.top = std::max(clip->top, 0);
    c.right = std::min(clip->right, target.width);
    c.bottom = std::min(clip->bottom, target.height);
  }
  return c;
}

// Coverage of glyph pixel (column c, row r); columns outside the strip are empty.
inline int Coverage(const GlyphSource& font, int rowBytes, int column, int c, int r) {
  // Only the right edge is checked, so the caller must keep c at 0 or more and r below the font's
  // height.
  const int at = column + c;
  if (font.strip == nullptr || at >= rowBytes) return 0;
  return font.strip[static_cast<std::size_t>(r) * rowBytes + at];
}

// Weight w is coverage >> 3, so it runs from 0 to 31: full coverage 255 still leaves 1/32 of the
// old pixel.
inline void Plot(const GlyphTarget& target, int X, int Y, int w, std::uint16_t colour, BYTE opaque) {
  std::uint16_t* p = target.pixels + static_cast<std::ptrdiff_t>(Y) * target.stridePixels + X;
  if (w > 0)
    *p = BlendPixel565(*p, colour, static_cast<std::uint32_t>(w));
  else if (opaque)
    *p = 0;
}

}  // namespace

int GlyphSource::Height() const { return header ? Word(header, 132) : 0; }
int GlyphSource::RowBytes() const { return header ? Word(header, 134) : 0; }

std::uint16_t BlendPixel565(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
  // Moving green up to bits 21 to 26 leaves five or more free bits above each colour field, so one
  // multiplication by up to 32 scales all three. Black blended with red 0xF800 at w = 16 gives
  // 0xF8000, shifted to 0x7C00 and masked to 0x7800, red 15 of 31.
  const std::uint32_t sa = (a & 0x07E0F81Fu) | ((a & 0x07E0u) << 16);
  const std::uint32_t sb = (b & 0x07E0F81Fu) | ((b & 0x07E0u) << 16);
  const std::uint32_t r = (sa + (((sb - sa) * w) >> 5)) & 0x07E0F81Fu;
  return static_cast<std::uint16_t>((r & 0xFFFFu) | (r >> 16));
}

int GlyphIndexOf(WCHAR c) {
  // Character 158 gives 126, the last glyph; 159 gives 127 and is refused; 160 gives 128, which
  // wraps to -128.
  const int index = static_cast<std::int8_t>(static_cast<std::uint8_t>((c & 0xFF) - 32));
  return (index >= 0 && index < kFntGlyphs) ? index : -1;
}

int GlyphColumn(const GlyphSource& font, int index) {
  if (index < 0 || index >= kFntGlyphs || font.header == nullptr) return 0;
  // Entries are four bytes, column then width: glyph 33 has its column at 270 and its width at
  // 272.
  return Word(font.header, 138 + 4 * index);
}

int GlyphWidth(const GlyphSource& font, int index) {
  if (index < 0 || index >= kFntGlyphs || font.header == nullptr) return 0;
  return Word(font.header, 140 + 4 * index);
}

bool FontHeaderSane(const BYTE* header) {
  const int height = Word(header, 132);
  const int rowBytes = Word(header, 134);
  return height <= kFntMaxHeight &&
         static_cast<std::size_t>(height) * static_cast<std::size_t>(rowBytes) <= kFntMaxStripBytes;
}

int DrawGlyphsUpright(const GlyphSource& font, const GlyphTarget& target, int x, int y,
                      std::uint16_t colour, const WCHAR* text, BYTE opaque, const GlyphClip* clip) {
  if (text == nullptr || target.pixels == nullptr) return 0;
  const GlyphClip box = Bounds(target, clip);
  const int height = font.Height();
  const int rowBytes = font.RowBytes();
  long long pen = x;  // wide: a long text may walk far past the surface
  for (const WCHAR* t = text; *t; ++t) {
    const int index = GlyphIndexOf(*t);
    // A space only moves the pen, so even opaque text leaves the surface behind it unpainted. A
    // character without a glyph has width 0 yet still advances by the spacing.
    if (index == 0) {
      pen += font.spaceWidth;
      continue;
    }
    const int column = GlyphColumn(font, index);
    const int width = GlyphWidth(font, index);
    const long long x0 = std::max<long long>(pen, box.left);
    const long long x1 = std::min<long long>(pen + width, box.right);
    const int y0 = std::max(y, box.top);
    const int y1 = static_cast<int>(std::min<long long>(static_cast<long long>(y) + height, box.bottom));
    for (int Y = y0; Y < y1; ++Y)
      for (long long X = x0; X < x1; ++X)
        Plot(target, static_cast<int>(X), Y,
             Coverage(font, rowBytes, column, static_cast<int>(X - pen), Y - y) >> 3, colour, opaque);
    if (opaque) {  // the spacing columns after the glyph turn black
      const long long s0 = std::max<long long>(pen + width, box.left);
      const long long s1 = std::min<long long>(pen + width + font.spacing, box.right);
      for (int Y = y0; Y < y1; ++Y)
        for (long long X = s0; X < s1; ++X) Plot(target, static_cast<int>(X), Y, 0, colour, 1);
    }
    // With pen 10, width 6 and spacing 1 the glyph fills columns 10 to 15, column 16 is spacing
    // and the next glyph starts at 17.
    pen += width + font.spacing;
  }
  return 0;
}

int DrawGlyphsTurned(const GlyphSource& font, const GlyphTarget& target, int x, int y,
                     std::uint16_t colour, const WCHAR* text, BYTE opaque, const GlyphClip* clip) {
  if (text == nullptr || target.pixels == nullptr) return 0;
  const GlyphClip box = Bounds(target, clip);
  const int height = font.Height();
  const int rowBytes = font.RowBytes();
  long long penY = y;
  // Glyph row r is frame column x + r; glyph column c is frame row penY - c.
  const int x0 = std::max(x, box.left);
  const int x1 = static_cast<int>(std::min<long long>(static_cast<long long>(x) + height, box.right));
  for (const WCHAR* t = text; *t; ++t) {
    const int index = GlyphIndexOf(*t);
    if (index == 0) {
      penY -= font.spaceWidth;
      continue;
    }
    const int column = GlyphColumn(font, index);
    const int width = GlyphWidth(font, index);
    // Spacing is walked only for opaque text, where c >= width gives weight 0 and so black. With
    // penY 100, width 6 and spacing 1 the glyph takes rows 100 down to 95, row 94 turns black and
    // the next glyph starts at 93.
    for (int c = 0; c < width + (opaque ? font.spacing : 0); ++c) {
      const long long Y = penY - c;
      if (Y < box.top || Y >= box.bottom) continue;
      for (int X = x0; X < x1; ++X) {
        const int w = c < width ? Coverage(font, rowBytes, column, c, X - x) >> 3 : 0;
        Plot(target, X, static_cast<int>(Y), w, colour, opaque);
      }
    }
    penY -= width + font.spacing;
  }
  return 0;
}

int DrawGlyphsFast(const GlyphSource& font, const GlyphTarget& target, int x, int y,
                   std::uint16_t colour, const WCHAR* text) {
  if (text == nullptr || target.pixels == nullptr) return 0;
  const int height = font.Height();
  const int rowBytes = font.RowBytes();
  long long pen = x;
  for (const WCHAR* t = text; *t; ++t) {
    const int index = GlyphIndexOf(*t);
    const int column = GlyphColumn(font, index);
    const int width = GlyphWidth(font, index);
    for (int r = 0; r < height; ++r) {
      const long long Y = static_cast<long long>(y) + r;
      if (Y < 0 || Y >= target.height) continue;
      for (int c = 0; c < width; ++c) {
        const long long X = pen + c;
        if (X < 0 || X >= target.width) continue;
        const int coverage = Coverage(font, rowBytes, column, c, r);
        // Coverage 8 is the least that still gives a weight of 1 after the shift.
        if (coverage > 7) Plot(target, static_cast<int>(X), static_cast<int>(Y), coverage >> 3, colour, 0);
      }
    }
    // Neither spacing nor spaceWidth has an effect here; the pen moves by the table width alone.
    pen += width;
  }
  return 0;
}
