// Frame sync, header checks, the bit reservoir and the granule loop.
#include <cstring>

#include "media/mp3/mp3_decoder.h"
#include "media/mp3/mp3_tables.h"

// Clears what one frame hands to the next (reservoir fill, overlap, synthesis state).
// DecodeMp3Frame reads these before writing them, so this must run before the first frame. Equal
// indices make the ring empty; its old bytes stay in `data`.
int ResetMp3Decoder(Mp3DecoderState* state, Mp3InputRing* ring) {
  std::memset(state, 0, sizeof *state);
  ring->read = 0;
  ring->last = 0;
  ring->size = 65536;
  return 1;
}

// Slides a 16-bit window along until its top 12 bits are ones, then steps back two bytes onto the
// sync word's first byte: with FF FB at 10 and 11, `read` has reached 12 and returns to 10.
// Meeting `last` first leaves the ring empty.
int FindFrameSync(Mp3InputRing* ring) {
  uint32_t window = 0;
  if (ring->read == ring->last) return 0;
  for (;;) {
    const int32_t at = ring->read;
    window = ((window << 8) & 0xFFFF) | ring->data[at];
    ring->read = (at + 1) & 0xFFFF;
    if (at == ring->last) {
      ring->read = ring->last;
      return 0;
    }
    if ((window & 0xFFF0) == 0xFFF0) {
      ring->read = (ring->read - 2) & 0xFFFF;
      return 1;
    }
  }
}

int32_t ReadRing(Mp3InputRing* ring, uint8_t* destination, int32_t n) {
  const int32_t fill = RingFill(ring);
  if (fill == 0 || n <= 0) return 0;
  // Up to and including `last`, in at most two pieces (the data wraps).
  const int32_t count = n < fill ? n : fill;
  // With `read` at 65530 and 10 bytes to copy, 6 come from the end of `data` and 4 from its start.
  const int32_t first = count < 65536 - ring->read ? count : 65536 - ring->read;
  std::memcpy(destination, ring->data + ring->read, static_cast<size_t>(first));
  std::memcpy(destination + first, ring->data, static_cast<size_t>(count - first));
  // `last` is itself unread, so taking everything parks `read` on it, the mark of an empty ring;
  // one past it would count as 65,536 unread bytes.
  ring->read = count == fill ? ring->last : (ring->read + count) & 0xFFFF;
  return count;
}

int32_t RingFill(const Mp3InputRing* ring) {
  if (ring->read == ring->last) return 0;
  // The mask handles the wrap: `read` 65534 and `last` 1 give 3 + 1 = 4 bytes.
  return ((ring->last - ring->read) & 0xFFFF) + 1;
}

int32_t AppendToMp3Ring(Mp3InputRing* ring, const uint8_t* bytes, int32_t n) {
  const int32_t fill = RingFill(ring);
  const int32_t room = 65535 - fill;
  const int32_t count = n < room ? n : room;
  if (count <= 0) return 0;
  if (fill == 0) ring->read = (ring->last + 1) & 0xFFFF;
  for (int32_t i = 0; i < count; ++i) {
    ring->last = (ring->last + 1) & 0xFFFF;
    ring->data[ring->last] = bytes[i];
  }
  return count;
}

int32_t Id3v2TagLength(const uint8_t* bytes, int32_t n) {
  if (n < 10 || bytes[0] != 'I' || bytes[1] != 'D' || bytes[2] != '3' || bytes[3] == 0xFF || bytes[4] == 0xFF)
    return 0;
  int32_t size = 0;
  for (int i = 6; i < 10; ++i) {
    if (bytes[i] & 0x80) return 0;
    // Each size byte carries 7 bits: 00 00 02 01 is 2 * 128 + 1 = 257, so the tag takes 267 bytes,
    // or 277 with a footer.
    size = (size << 7) | bytes[i];
  }
  return 10 + size + ((bytes[5] & 0x10) ? 10 : 0);
}

int DecodeMp3Frame(Mp3InputRing* ring, int16_t* output, Mp3DecoderState* state) {
  // Kept so that a frame that is still incomplete can be put back whole and tried again once more
  // bytes are appended.
  const int32_t r0 = ring->read;
  if (ring->read == ring->last) return kMp3NotEnoughData;
  if (!FindFrameSync(ring)) return kMp3NoSync;
  if (ReadRing(ring, state->headerBytes, 6) < 6) {
    ring->read = r0;
    return kMp3NotEnoughData;
  }
  const uint8_t* bytes = state->headerBytes;
  Mp3FrameHeader header;
  UnpackFrameHeader(&bytes, &header);
  // Free-format frames (bitrate index 0) carry no length in their header;
  // this decoder refuses them as bad headers.
  if (header.layer != 1 || header.bitrateIndex < 1 || header.bitrateIndex > 14 || header.samplingIndex > 2) {
    return kMp3BadHeader;
  }
  state->header = header;
  const int channels = header.mode == 3 ? 1 : 2;
  const bool mpeg1 = header.id == 1;
  const int granules = mpeg1 ? 2 : 1;
  const int sideBytes = mpeg1 ? (channels == 1 ? 17 : 32) : (channels == 1 ? 9 : 17);
  state->channels = channels;
  state->valuesPerFrame = granules * 1152;
  // The six bytes already read hold the 4-byte header and either the 2-byte checksum or the first
  // two bytes of side information.
  const int32_t wanted = header.protectionBit == 0 ? sideBytes : sideBytes - 2;
  if (ReadRing(ring, state->headerBytes + 6, wanted) < wanted) {
    ring->read = r0;
    return kMp3NotEnoughData;
  }
  int32_t mainDataBegin = 0;
  int32_t privateBits = 0;
  UnpackSideInfo(&bytes, state->granuleInfo, &mainDataBegin, &privateBits, state->scfsi, header);
  int32_t length = kMp3FrameLengths[header.id][header.samplingIndex * 15 + header.bitrateIndex] - 4 - sideBytes +
                   header.padding - (header.protectionBit == 0 ? 2 : 0);
  if (length < 0) return kMp3BadHeader;
  if (RingFill(ring) < length) {
    ring->read = r0;
    return kMp3NotEnoughData;
  }
  const bool underflow = state->reservoirFill < mainDataBegin;
  if (!underflow) {
    // Only the last mainDataBegin bytes are still needed: with 600 stored and 200 wanted, bytes
    // 400..599 move to the front. The ranges may overlap, hence memmove.
    std::memmove(state->reservoir, state->reservoir + state->reservoirFill - mainDataBegin,
                 static_cast<size_t>(mainDataBegin));
    state->reservoirFill = mainDataBegin;
  }
  // Stored even on underflow, so that following frames can refer back to these bytes although this
  // one is not decoded.
  const int32_t got = ReadRing(ring, state->reservoir + state->reservoirFill, length);
  state->reservoirFill += got;
  if (underflow) return kMp3ReservoirUnderflow;

  // Every granule's data starts where the previous one's part2_3_length says,
  // whatever its decoding made of it; the reader never leaves the reservoir.
  Mp3BitPointer bits = {state->reservoir, 0, static_cast<uint32_t>(sizeof state->reservoir) * 8};
  for (int g = 0; g < granules; ++g) {
    Mp3GranuleInfo* records = state->granuleInfo + g * channels;
    for (int c = 0; c < channels; ++c) {
      Mp3GranuleInfo* record = records + c;
      const uint32_t start = bits.position;
      UnpackScaleFactors(&bits, state->scaleFactors[c], record, state->scfsi[c], header, g, c);
      // Scale factors and Huffman data share part2_3_length. The rest may be negative, which
      // DecodeHuffmanLines answers with all-zero lines.
      const int32_t budget = record->part2_3_length - static_cast<int32_t>(bits.position - start);
      DecodeHuffmanLines(&bits, state->spectrum[c], &state->nonzeroBound[c], *record, header, budget);
      bits.position = start + static_cast<uint32_t>(record->part2_3_length);
    }
    int32_t zeroed = 0;
    // Takes both channels together, so it has to wait until the loop above has decoded each of
    // them.
    RequantizeStereo(state->spectrum, state->lines, state->nonzeroBound, state->scaleFactors, records, header,
                     state->stereoWork, &zeroed);
    if (zeroed > 0) ++state->zeroedGranules;
    for (int c = 0; c < channels; ++c) {
      const Mp3GranuleInfo& record = records[c];
      InverseMdct(state->lines[c], state->imdctOut[c], state->overlap[c], state->nonzeroBound[c],
                  &state->previousSubbands[c], record.window_switching_flag ? record.block_type : 0,
                  record.window_switching_flag ? record.mixed_block_flag : 0);
      SynthesizeGranule(state->imdctOut[c], output + g * 1152 + c, &state->synthesis[c], 2);
    }
  }
  return kMp3Decoded;
}
