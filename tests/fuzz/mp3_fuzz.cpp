// Fuzz target for the MP3 frame layer and decoding core. The first byte
// chooses whether the decoder state carries over from the previous input
// (reservoir, overlap and synthesis state stay as they were, as in a
// stream) and how many bytes go into the ring at a time; the rest is the
// stream, decoded frame by frame until the ring runs dry.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "media/mp3/mp3_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Mp3InputRing* ring = new Mp3InputRing();
  static Mp3DecoderState* state = new Mp3DecoderState();
  static int16_t output[2304];
  if (size < 1) return 0;
  const uint8_t options = data[0];
  ++data;
  --size;
  if (options & 1) {
    ResetMp3Decoder(state, ring);
  } else {
    ring->read = ring->last = 0;
    ring->size = 65536;
  }
  const size_t chunk = (options & 2) ? 64 + (options >> 2) * 8 : 65536;
  size_t offset = 0;
  for (int guard = 0; guard < 4096; ++guard) {
    if (offset < size && RingFill(ring) < 8192) {
      const size_t n = size - offset < chunk ? size - offset : chunk;
      offset += static_cast<size_t>(AppendToMp3Ring(ring, data + offset, static_cast<int32_t>(n)));
    }
    const int result = DecodeMp3Frame(ring, output, state);
    if ((result == kMp3NotEnoughData || result == kMp3NoSync) && offset >= size) break;
    if (result == kMp3Decoded) {
      volatile int16_t sink = output[state->valuesPerFrame - 1];
      (void)sink;
    }
  }
  return 0;
}
