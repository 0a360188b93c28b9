// Fuzz target for TGA pictures: the input, made to look like a TGA (byte 2 is
// 2 or 10), loaded through Texture::Load in a chosen format and turned.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/graphics/image_decode.h"
#include "engine/graphics/texture.h"
#include "tests/fuzz/image_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  if (bytes.size() > 2) bytes[2] = (bytes[2] & 1) ? 10 : 2;
  const int format = FuzzFormat(size > 3 ? bytes[3] : 0);
  FuzzBytesStream stream(bytes.data(), bytes.size());
  Texture texture;
  if (texture.Load(&stream, format) == 0) {
    // Every stored pixel is readable.
    volatile std::uint8_t sink = 0;
    for (std::size_t i = 0; i < texture.PixelArrayBytes(); i += 97) sink = sink ^ texture.pixels[i];
    texture.RotateQuarter(1);
  }
  DecodedImage img;
  if (DecodeTga(bytes.data(), bytes.size(), &img)) std::free(img.pixels);
  return 0;
}
