// Fuzz target for the movie video decoder: the input is split into frames
// (each preceded by a 2-byte size, the last one taking the rest) and decoded
// in turn by a 64 x 48 decoder; the first byte's low bit chooses a 32 x 16
// decoder instead, and its second bit the other filter order.
#include <cstddef>
#include <cstdint>

#include "media/vp3/vp3_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // A decoder that stays alive keeps the shared code tables built, so each
  // input does not pay for building them again.
  static Vp3Decoder* keepTablesBuilt = nullptr;
  if (!keepTablesBuilt) Vp3Create(&keepTablesBuilt, 16, 16);
  const uint8_t options = data[0];
  ++data;
  --size;
  Vp3Decoder* decoder = nullptr;
  if (!Vp3Create(&decoder, (options & 1) ? 32 : 64, (options & 1) ? 16 : 48)) return 0;
  Vp3SetFilterBeforeBorder(decoder, (options & 2) != 0);
  int frames = 0;
  while (size > 0 && frames < 16) {
    size_t length = size;
    if (size >= 2) {
      size_t wanted = static_cast<size_t>(data[0]) | static_cast<size_t>(data[1]) << 8;
      data += 2;
      size -= 2;
      length = wanted < size ? wanted : size;
    }
    Vp3DecodeFrame(decoder, length ? data : nullptr, static_cast<uint32_t>(length));
    Vp3FrameDescription picture;
    Vp3GetFrame(decoder, &picture);
    // Touch the corners of the picture so a wrong description shows up.
    volatile uint8_t sink = picture.luma[0];
    sink = picture.chromaR[(picture.height / 2 - 1) * picture.chromaStride];
    (void)sink;
    data += length;
    size -= length;
    ++frames;
  }
  Vp3Destroy(&decoder);
  return 0;
}
