// Fuzz target for JPEG pictures: DecodeJpeg over the input in each output
// width, and Texture::Load of the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/graphics/jpeg_decode.h"
#include "engine/graphics/texture.h"
#include "tests/fuzz/image_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (int format : {7, 6}) {
    int w = 0, h = 0, rowBytes = 0;
    BYTE* pixels = DecodeJpeg(data, size, &w, &h, &rowBytes, format);
    if (pixels) {
      volatile std::uint8_t sink = pixels[static_cast<std::size_t>(rowBytes) * h - 1];
      (void)sink;
      std::free(pixels);
    }
  }
  if (size > 2 && data[2] != 2 && data[2] != 10) {
    FuzzBytesStream stream(data, size);
    Texture texture;
    texture.Load(&stream, 8);
  }
  return 0;
}
