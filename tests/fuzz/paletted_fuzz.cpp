// Fuzz target for the paletted picture: the input behind the paletted magic
// number, loaded through Texture::Load as indices and in a drawn format.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/graphics/image_decode.h"
#include "engine/graphics/texture.h"
#include "tests/fuzz/image_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  if (bytes.size() < 4) bytes.resize(4);
  bytes[0] = 0x01;
  bytes[1] = 0xD0;
  bytes[2] = 0xAA;
  bytes[3] = 0x0C;
  for (int format : {1, FuzzFormat(size > 12 ? data[12] : 0)}) {
    FuzzBytesStream stream(bytes.data(), bytes.size());
    Texture texture;
    if (texture.Load(&stream, format) == 0) texture.RotateQuarter(1);
  }
  return 0;
}
