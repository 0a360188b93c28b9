// Rasterises a scalable font into the game's bitmap-font strip with 8-bit
// coverage (build-time only; the game reads the finished .fnt files).
#pragma once

#include <string>

#include "tools/content/fnt_writer.h"

struct FontRecipe {
  std::string name;      // header name, exactly as the game asks for it
  std::string file;      // scalable font file
  int pixelSize = 0;     // nominal em size in pixels
  int height = 0;        // rows of the strip (glyph height)
  int baseline = 0;      // row of the baseline, counted from the top
};

// Throws std::runtime_error when the font file cannot be read.
FontStrip RasteriseFont(const FontRecipe& recipe);

// The folder of the DejaVu font files.
inline constexpr char kDejaVuFolder[] = "/usr/share/fonts/truetype/dejavu/";

// The four fonts the game opens.
const FontRecipe* GameFontRecipes(int* count);

