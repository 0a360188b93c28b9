// Hand-built Layer III frames for the tests: a bit writer, the standard's
// code words for writing Huffman pairs, and a frame assembler.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "media/mp3/mp3_core.h"
#include "media/mp3/mp3_decoder.h"
#include "media/mp3/mp3_tables.h"

// Turns field values into the bits of an MP3 frame, then runs such frames through the decoder. Put
// appends the low n bits of a value, highest first, and starts a zero byte at each multiple of 8,
// so `bits` is the exact length while `bytes` is rounded up. PutPair writes Huffman data with it
// for the caller's main data, and BuildFrame uses a writer of its own for the header and side
// information. Lengths measured from `bits` must be in the side information before BuildFrame is
// called. DecodeAll then decodes a finished stream until input runs out.
struct BitWriter {
  std::vector<uint8_t> bytes;
  uint32_t bits = 0;
  void Put(uint32_t value, int n) {
    for (int i = n - 1; i >= 0; --i) {
      if (bits % 8 == 0) bytes.push_back(0);
      if ((value >> i) & 1) bytes.back() |= static_cast<uint8_t>(0x80 >> (bits % 8));
      ++bits;
    }
  }
  // One big-value pair (values 0..15 before linbits) of a code set.
  void PutPair(int table, int x, int y, int linbits = 0, uint32_t xExtra = 0, uint32_t yExtra = 0,
               bool xNegative = false, bool yNegative = false) {
    // Tables 16 to 23 share one code set and 24 to 31 another, differing only in linbits: table 18
    // looks up set 16.
    const int set = table >= 24 ? 24 : table >= 16 ? 16 : table;
    for (const Mp3CodeSet& s : kMp3PairCodeSets) {
      if (s.table != set) continue;
      // Codes lie row by row with x as the row. Values above 15 use the escape entry 15; the
      // excess is not derived from x or y but comes from xExtra and yExtra.
      const int i = (x > 15 ? 15 : x) * s.size + (y > 15 ? 15 : y);
      Put(s.codes[i], s.lengths[i]);
    }
    // The order is fixed: x's extra bits, x's sign, then the same for y. A value of exactly 15
    // still needs its extra bits when linbits is set, and a zero has no sign bit.
    if (linbits && x >= 15) Put(xExtra, linbits);
    if (x) Put(xNegative ? 1 : 0, 1);
    if (linbits && y >= 15) Put(yExtra, linbits);
    if (y) Put(yNegative ? 1 : 0, 1);
  }
};

// Writes side information fields in bitstream order.
struct SideInfo {
  int mainDataBegin = 0;
  int scfsi[2][4] = {};
  Mp3GranuleInfo records[4] = {};
};

// A whole frame: 4-byte header (+ CRC), side information, then `mainData`
// padded with zeros to the frame length.
inline std::vector<uint8_t> BuildFrame(int id, int bitrateIndex, int samplingIndex, int mode, int modeExtension,
                                       bool crc, bool padding, const SideInfo& side,
                                       const std::vector<uint8_t>& mainData) {
  BitWriter w;
  w.Put(0xFFF, 12);
  w.Put(static_cast<uint32_t>(id), 1);
  w.Put(1, 2);  // Layer III
  // The bit is inverted: 0 announces a CRC.
  w.Put(crc ? 0 : 1, 1);
  w.Put(static_cast<uint32_t>(bitrateIndex), 4);
  w.Put(static_cast<uint32_t>(samplingIndex), 2);
  w.Put(padding ? 1 : 0, 1);
  w.Put(0, 1);
  w.Put(static_cast<uint32_t>(mode), 2);
  w.Put(static_cast<uint32_t>(modeExtension), 2);
  w.Put(0, 4);
  // A fixed marker instead of a computed checksum, so a test can recognise it in the decoder's
  // state.
  if (crc) w.Put(0xBEEF, 16);
  const int channels = mode == 3 ? 1 : 2;
  const bool mpeg1 = id == 1;
  w.Put(static_cast<uint32_t>(side.mainDataBegin), mpeg1 ? 9 : 8);
  // Private bits, which bring the side information to whole bytes. MPEG-1 mono takes 9 + 5 + 4 + 2
  // * 59 = 136 bits, or 17 bytes; main data can therefore be appended bytewise.
  w.Put(0, mpeg1 ? (channels == 1 ? 5 : 3) : channels);
  if (mpeg1)
    for (int c = 0; c < channels; ++c)
      for (int g = 0; g < 4; ++g) w.Put(static_cast<uint32_t>(side.scfsi[c][g]), 1);
  for (int g = 0; g < (mpeg1 ? 2 : 1); ++g)
    for (int c = 0; c < channels; ++c) {
      // Records are packed by channel count: granule 1 of a mono frame is records[1], but in
      // stereo its left channel is records[2].
      const Mp3GranuleInfo& r = side.records[g * channels + c];
      w.Put(static_cast<uint32_t>(r.part2_3_length), 12);
      w.Put(static_cast<uint32_t>(r.big_values), 9);
      w.Put(static_cast<uint32_t>(r.global_gain), 8);
      w.Put(static_cast<uint32_t>(r.scalefac_compress), mpeg1 ? 4 : 9);
      w.Put(static_cast<uint32_t>(r.window_switching_flag), 1);
      // Both branches write 22 bits, so a record's size does not depend on the block type.
      if (r.window_switching_flag) {
        w.Put(static_cast<uint32_t>(r.block_type), 2);
        w.Put(static_cast<uint32_t>(r.mixed_block_flag), 1);
        w.Put(static_cast<uint32_t>(r.table_select[0]), 5);
        w.Put(static_cast<uint32_t>(r.table_select[1]), 5);
        for (int k = 0; k < 3; ++k) w.Put(static_cast<uint32_t>(r.subblock_gain[k]), 3);
      } else {
        for (int k = 0; k < 3; ++k) w.Put(static_cast<uint32_t>(r.table_select[k]), 5);
        w.Put(static_cast<uint32_t>(r.region0_count), 4);
        w.Put(static_cast<uint32_t>(r.region1_count), 3);
      }
      if (mpeg1) w.Put(static_cast<uint32_t>(r.preflag), 1);
      w.Put(static_cast<uint32_t>(r.scalefac_scale), 1);
      w.Put(static_cast<uint32_t>(r.count1table_select), 1);
    }
  std::vector<uint8_t> frame = w.bytes;
  const int length = kMp3FrameLengths[id][samplingIndex * 15 + bitrateIndex] + (padding ? 1 : 0);
  frame.insert(frame.end(), mainData.begin(), mainData.end());
  // This also cuts: main data that exceeds the frame's room loses its end.
  frame.resize(static_cast<size_t>(length), 0);
  return frame;
}

// Decodes the frames of `stream` one by one; returns the result codes.
inline std::vector<int> DecodeAll(const std::vector<uint8_t>& stream, Mp3InputRing* ring, Mp3DecoderState* state,
                                  std::vector<std::vector<int16_t>>* pcm = nullptr) {
  ResetMp3Decoder(state, ring);
  std::vector<uint8_t> padded = stream;
  // One byte follows the last frame, so that frame does not end on the newest byte in the ring.
  padded.push_back(0);
  AppendToMp3Ring(ring, padded.data(), static_cast<int32_t>(padded.size()));
  std::vector<int> results;
  // The bound ends the loop even if a decoder keeps returning codes without using up input.
  for (int guard = 0; guard < 10000; ++guard) {
    std::vector<int16_t> out(2304, 0x5555);
    const int r = DecodeMp3Frame(ring, out.data(), state);
    if (r == kMp3NotEnoughData || r == kMp3NoSync) break;
    results.push_back(r);
    // Rejected frames leave a result but no samples, so `pcm` can be shorter than the results and
    // its indexes need not match.
    if (pcm && r == kMp3Decoded) pcm->push_back(out);
  }
  return results;
}
