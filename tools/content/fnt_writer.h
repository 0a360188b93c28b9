// Writes bitmap fonts in the game's .fnt layout: a 652-byte header (name,
// height, row bytes, a column and width for each of the 127 glyphs of codes
// 32 to 158) and a strip of 8-bit coverage, row after row.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FontStrip {
  std::string name;  // at most 131 characters; the name the game asks for
  int height = 0;    // glyph rows
  int rowBytes = 0;  // length of one strip row
  std::uint16_t column[127] = {};
  std::uint16_t width[127] = {};
  std::vector<std::uint8_t> coverage;  // height x rowBytes
};

std::vector<std::uint8_t> WriteFnt(const FontStrip& font);
