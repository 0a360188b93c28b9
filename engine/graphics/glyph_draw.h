// Drawing and measuring text from a bitmap font's header and coverage strip
// into a 16-bit RGB565 surface. The font classes and the device's text helpers
// are built on these.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/types.h"

constexpr int kFntHeaderBytes = 652;
constexpr int kFntNameBytes = 132;
constexpr int kFntGlyphs = 127;  // character codes 32 to 158
// Largest font a file may describe; larger headers are damaged.
constexpr int kFntMaxHeight = 255;
constexpr std::size_t kFntMaxStripBytes = 16u << 20;

// A loaded font as the drawing code sees it.
struct GlyphSource {
  const BYTE* header = nullptr;  // the 652 header bytes
  const BYTE* strip = nullptr;   // height rows of rowBytes coverage bytes, or NULL
  std::int32_t spacing = 0;      // pixels after each glyph
  std::int32_t spaceWidth = 0;   // pixels of a space

  int Height() const;
  int RowBytes() const;
};

// The surface text is drawn into: rows of stridePixels 16-bit pixels, of which
// width x height are inside the picture.
struct GlyphTarget {
  std::uint16_t* pixels = nullptr;
  std::int32_t stridePixels = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// Clip rectangle {left, top, right, bottom}, right and bottom exclusive.
struct GlyphClip {
  std::int32_t left, top, right, bottom;
};

// Glyph index of a character: its low 8 bits minus 32 as a signed 8-bit
// number; -1 when the font's table has no glyph for it (only 0..126 have one).
int GlyphIndexOf(WCHAR c);
// Column and width of glyph i; width 0 for a character without a glyph.
int GlyphColumn(const GlyphSource& font, int index);
int GlyphWidth(const GlyphSource& font, int index);

// Checks a header just read: a sane height and strip size. False for a damaged one.
bool FontHeaderSane(const BYTE* header);

// The surface font's three ways of drawing (all return 0):
// along the rows, clipped, with an optional black background behind glyphs;
int DrawGlyphsUpright(const GlyphSource& font, const GlyphTarget& target, int x, int y,
                      std::uint16_t colour, const WCHAR* text, BYTE opaque, const GlyphClip* clip);
// up the frame buffer for the rotated display: glyph column c, row r at (x + r, penY - c);
int DrawGlyphsTurned(const GlyphSource& font, const GlyphTarget& target, int x, int y,
                     std::uint16_t colour, const WCHAR* text, BYTE opaque, const GlyphClip* clip);
// upright without clip rectangle or background, only coverage above 7 drawn;
// a space is drawn from the table like any glyph.
int DrawGlyphsFast(const GlyphSource& font, const GlyphTarget& target, int x, int y,
                   std::uint16_t colour, const WCHAR* text);

// The 32-step blend of two RGB565 pixels: w = 0 gives a, w = 32 gives b.
std::uint16_t BlendPixel565(std::uint32_t a, std::uint32_t b, std::uint32_t w);
