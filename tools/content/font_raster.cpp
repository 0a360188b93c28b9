/*
 * Turns a scalable font into one wide strip of glyphs through FreeType. The work takes two passes:
 * the first renders each glyph into its own cell, the second places the cells side by side once
 * their widths, and so the strip's row length, are known. The resulting columns, widths and
 * coverage size agree with each other as WriteFnt demands. Codes without a glyph stay in the
 * tables with width 0.
 */
#include "tools/content/font_raster.h"

#include <algorithm>
#include <stdexcept>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

const char* const kDejaVu = kDejaVuFolder;

// Codes 128 to 158 take the handset code page's punctuation where it has one.
char32_t CodeToUnicode(int code) {
  static const char32_t kHigh[31] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                     0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E};
  // Valid input is 32 to 158, the range RasteriseFont passes; beyond that the table would be
  // overrun. A result of 0 means the code has no character.
  if (code < 127) return static_cast<char32_t>(code);
  if (code == 127) return 0;
  return kHigh[code - 128];
}

struct Library {
  FT_Library handle = nullptr;
  Library() {
    if (FT_Init_FreeType(&handle) != 0) throw std::runtime_error("FreeType did not start");
  }
  ~Library() { FT_Done_FreeType(handle); }
};

}  // namespace

// The array is built on the first call and lives until the program ends, so the caller must not
// free it.
const FontRecipe* GameFontRecipes(int* count) {
  static const FontRecipe kFonts[] = {
      {"Small Fonts6", std::string(kDejaVu) + "DejaVuSansCondensed.ttf", 7, 8, 6},
      {"Small Fonts7", std::string(kDejaVu) + "DejaVuSansCondensed.ttf", 8, 9, 7},
      {"Cornerstone8", std::string(kDejaVu) + "DejaVuSerifCondensed-Bold.ttf", 9, 11, 8},
      {"Cornerstone10", std::string(kDejaVu) + "DejaVuSerifCondensed-Bold.ttf", 11, 13, 10},
  };
  *count = 4;
  return kFonts;
}

FontStrip RasteriseFont(const FontRecipe& recipe) {
  Library library;
  FT_Face face = nullptr;
  if (FT_New_Face(library.handle, recipe.file.c_str(), 0, &face) != 0)
    throw std::runtime_error("cannot open font file " + recipe.file);
  // Declared after library, so it is destroyed first: the face is released before the FreeType
  // instance that owns it, also when a later step throws.
  struct FaceCloser {
    FT_Face f;
    ~FaceCloser() { FT_Done_Face(f); }
  } closer{face};
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(recipe.pixelSize)) != 0)
    throw std::runtime_error("font size not available");

  FontStrip strip;
  strip.name = recipe.name;
  strip.height = recipe.height;
  struct Cell {
    int width = 0, left = 0, top = 0, rows = 0, cols = 0, pitch = 0;
    std::vector<std::uint8_t> bits;
  };
  std::vector<Cell> cells(127);
  for (int i = 0; i < 127; ++i) {
    const char32_t u = CodeToUnicode(32 + i);
    if (u == 0) continue;  // no glyph: width 0
    const FT_UInt glyph = FT_Get_Char_Index(face, u);
    // Glyph 0 is the font's missing-character box, which is left out. The space goes on
    // regardless, since its advance is needed.
    if (glyph == 0 && u != 32) continue;
    if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) != 0 ||
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
      throw std::runtime_error("glyph did not render");
    const FT_GlyphSlot slot = face->glyph;
    Cell& cell = cells[i];
    // The advance is in 1/64 pixel and is rounded to the nearest whole one: 480 (7.5 pixels) gives
    // 512 >> 6 = 8.
    const int advance = static_cast<int>((slot->advance.x + 32) >> 6);
    // A glyph reaching left of its origin is moved right to column 0, so it cannot spill into its
    // neighbour's cell.
    cell.left = std::max(slot->bitmap_left, 0);
    cell.top = slot->bitmap_top;
    cell.rows = static_cast<int>(slot->bitmap.rows);
    cell.cols = static_cast<int>(slot->bitmap.width);
    cell.pitch = slot->bitmap.pitch;
    // Widened where the ink reaches past the advance, so no column is cut off.
    cell.width = std::max(advance, cell.left + cell.cols);
    if (cell.pitch < 0) throw std::runtime_error("unexpected bitmap layout");
    // Copied because the slot's bitmap is overwritten by the next glyph loaded.
    cell.bits.assign(slot->bitmap.buffer, slot->bitmap.buffer + static_cast<std::size_t>(cell.pitch) * cell.rows);
  }
  int column = 0;
  for (int i = 0; i < 127; ++i) {
    strip.column[i] = static_cast<std::uint16_t>(column);
    strip.width[i] = static_cast<std::uint16_t>(cells[i].width);
    column += cells[i].width;
  }
  strip.rowBytes = column;
  strip.coverage.assign(static_cast<std::size_t>(strip.rowBytes) * strip.height, 0);
  for (int i = 0; i < 127; ++i) {
    const Cell& cell = cells[i];
    for (int r = 0; r < cell.rows; ++r) {
      // top counts rows from the baseline up to the bitmap's first row: with baseline 8 and top 7
      // the glyph starts in row 1. Rows outside the strip are dropped.
      const int row = recipe.baseline - cell.top + r;
      if (row < 0 || row >= strip.height) continue;
      for (int c = 0; c < cell.cols; ++c) {
        const int x = cell.left + c;
        if (x >= cell.width) continue;
        std::uint8_t v = cell.bits[static_cast<std::size_t>(r) * cell.pitch + c];
        std::uint8_t& dst = strip.coverage[static_cast<std::size_t>(row) * strip.rowBytes + strip.column[i] + x];
        dst = std::max(dst, v);
      }
    }
  }
  return strip;
}
