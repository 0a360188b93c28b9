/*
 * Checks a font strip against its own sizes, then lays it out as a zero-filled fixed header with
 * the coverage bytes appended unchanged.
 */
#include "tools/content/fnt_writer.h"

#include <stdexcept>

namespace {

void PutWord(std::vector<std::uint8_t>& out, std::size_t at, unsigned v) {
  out[at] = static_cast<std::uint8_t>(v);
  out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

}  // namespace

std::vector<std::uint8_t> WriteFnt(const FontStrip& font) {
  // The limit leaves byte 131 zero, so the name is always terminated.
  if (font.name.size() > 131) throw std::invalid_argument("font name longer than 131 characters");
  // The sign tests come first, so the product is taken only from valid sizes.
  if (font.height < 0 || font.height > 65535 || font.rowBytes < 0 || font.rowBytes > 65535 ||
      font.coverage.size() != static_cast<std::size_t>(font.height) * font.rowBytes)
    throw std::invalid_argument("font strip size does not match its header");
  for (int i = 0; i < 127; ++i)
    if (font.column[i] + font.width[i] > font.rowBytes) throw std::invalid_argument("glyph outside the strip");
  std::vector<std::uint8_t> out(652, 0);
  for (std::size_t i = 0; i < font.name.size(); ++i) out[i] = static_cast<std::uint8_t>(font.name[i]);
  PutWord(out, 132, static_cast<unsigned>(font.height));
  PutWord(out, 134, static_cast<unsigned>(font.rowBytes));
  for (int i = 0; i < 127; ++i) {
    // Entry i describes code 32 + i: 'A' (65) is entry 33, with its column at 270 and width at
    // 272.
    PutWord(out, 138 + 4 * i, font.column[i]);
    PutWord(out, 140 + 4 * i, font.width[i]);
  }
  out.insert(out.end(), font.coverage.begin(), font.coverage.end());
  return out;
}
