/*
 * Turns an ARGB pixel array into TGA bytes: an 18-byte header, then the rows from last to first,
 * since the source is top-down and the file bottom-up. WriteTga checks its arguments before it
 * touches the pixels, and sends rows through PutPixel either raw or as packets.
 */
#include "tools/content/tga_writer.h"

#include <stdexcept>

namespace {

void PutPixel(std::vector<std::uint8_t>& out, std::uint32_t p, int bytes) {
  out.push_back(static_cast<std::uint8_t>(p));
  out.push_back(static_cast<std::uint8_t>(p >> 8));
  out.push_back(static_cast<std::uint8_t>(p >> 16));
  if (bytes == 4) out.push_back(static_cast<std::uint8_t>(p >> 24));
}

}  // namespace

std::vector<std::uint8_t> WriteTga(const std::uint32_t* argb, int width, int height, int depth, bool runLength) {
  if ((depth != 24 && depth != 32) || width <= 0 || height <= 0 || width > 65535 || height > 65535)
    throw std::invalid_argument("TGA: unsupported depth or size");
  const int bytes = depth / 8;
  std::vector<std::uint8_t> out(18, 0);
  out[2] = runLength ? 10 : 2;
  out[12] = static_cast<std::uint8_t>(width);
  out[13] = static_cast<std::uint8_t>(width >> 8);
  out[14] = static_cast<std::uint8_t>(height);
  out[15] = static_cast<std::uint8_t>(height >> 8);
  out[16] = static_cast<std::uint8_t>(depth);
  out[17] = depth == 32 ? 8 : 0;  // alpha bits; origin bottom left
  // At depth 24 alpha is not written, so pixels that differ only in alpha may share a run.
  const std::uint32_t mask = depth == 32 ? 0xFFFFFFFFu : 0x00FFFFFFu;
  for (int y = height - 1; y >= 0; --y) {
    const std::uint32_t* row = argb + static_cast<std::size_t>(y) * width;
    if (!runLength) {
      for (int x = 0; x < width; ++x) PutPixel(out, row[x], bytes);
      continue;
    }
    // Packets stay within a row: runs of equal pixels, else literal stretches.
    int x = 0;
    while (x < width) {
      int run = 1;
      while (x + run < width && run < 128 && (row[x + run] & mask) == (row[x] & mask)) ++run;
      if (run >= 2) {
        out.push_back(static_cast<std::uint8_t>(0x80 | (run - 1)));
        PutPixel(out, row[x], bytes);
        x += run;
        continue;
      }
      int lit = 1;
      // A literal stops before two equal pixels and leaves them to a run. A B C C gives a literal
      // of two (header 1), then a run of two (header 0x81).
      while (x + lit < width && lit < 128 &&
             !(x + lit + 1 < width && (row[x + lit] & mask) == (row[x + lit + 1] & mask)))
        ++lit;
      out.push_back(static_cast<std::uint8_t>(lit - 1));
      for (int i = 0; i < lit; ++i) PutPixel(out, row[x + i], bytes);
      x += lit;
    }
  }
  return out;
}
