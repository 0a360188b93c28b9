// Damaged input: Huffman data that runs past its granule, lengths that point
// past the reservoir, garbage and truncated frames. Nothing may be read
// outside its buffer (the sanitizer build checks), nothing may hang, and one
// damaged granule must not shift the granules after it.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "tests/media/mp3/mp3_frame_builder.h"

namespace {

Mp3FrameHeader MonoHeader() {
  Mp3FrameHeader h = {};
  h.id = 1;
  h.layer = 1;
  h.bitrateIndex = 9;
  h.mode = 3;
  return h;
}

// Long codes (table 24 with linbits, all bits set) for every pair.
Mp3GranuleInfo RunawayRecord(int part2_3_length) {
  Mp3GranuleInfo r = {};
  r.part2_3_length = part2_3_length;
  r.big_values = 288;
  r.global_gain = 150;
  r.table_select[0] = r.table_select[1] = r.table_select[2] = 31;
  r.region0_count = 15;
  r.region1_count = 7;
  return r;
}

TEST(Mp3BadInput, HuffmanOverrunEndsAtTheGranuleBoundary) {
  // The big values would take far more than the 40 bits the granule has:
  // decoding stops with -2, and the pointer still moves on by exactly the
  // budget, as after a clean granule.
  std::vector<uint8_t> bytes(600, 0xFF);
  Mp3BitPointer bits = {bytes.data(), 13, static_cast<uint32_t>(bytes.size() * 8)};
  int32_t lines[576];
  int32_t bound = -1;
  EXPECT_EQ(DecodeHuffmanLines(&bits, lines, &bound, RunawayRecord(40), MonoHeader(), 40), -2);
  EXPECT_EQ(bits.position, 13u + 40u);
  EXPECT_GE(bound, 0);
  EXPECT_LE(bound, 576);
}

TEST(Mp3BadInput, ReaderNeverLeavesItsBuffer) {
  // A 16-byte buffer and a granule claiming 4,095 bits: the reads past the
  // end see zeros (the sanitizer build would report any read outside).
  auto bytes = std::make_unique<uint8_t[]>(16);
  for (int i = 0; i < 16; ++i) bytes[i] = 0xFF;
  Mp3BitPointer bits = {bytes.get(), 0, 16 * 8};
  int32_t lines[576];
  int32_t bound = 0;
  DecodeHuffmanLines(&bits, lines, &bound, RunawayRecord(4095), MonoHeader(), 4095);
  EXPECT_EQ(bits.position, 4095u);
  int8_t sf[40];
  Mp3GranuleInfo r = RunawayRecord(4095);
  r.scalefac_compress = 15;
  int32_t scfsi[4] = {0, 0, 0, 0};
  bits.position = 100;
  EXPECT_EQ(UnpackScaleFactors(&bits, sf, &r, scfsi, MonoHeader(), 0, 0), 0);
}

// A stereo frame whose first granule's left channel is garbage: the right
// channel, decoded from the granule data after it, is the same as in a frame
// whose left channel is clean.
TEST(Mp3BadInput, DamagedGranuleDoesNotShiftTheOthers) {
  auto frameWith = [](bool damaged) {
    SideInfo side;
    BitWriter w;
    for (int g = 0; g < 2; ++g)
      for (int c = 0; c < 2; ++c) {
        Mp3GranuleInfo& r = side.records[2 * g + c];
        if (g == 0 && c == 0 && damaged) {
          r = RunawayRecord(60);
          for (int i = 0; i < 60; ++i) w.Put(1, 1);
          continue;
        }
        const uint32_t start = w.bits;
        r.big_values = 3;
        r.global_gain = 160 + c;
        r.table_select[0] = r.table_select[1] = r.table_select[2] = 5;
        r.region0_count = 2;
        r.region1_count = 2;
        w.PutPair(5, 3, 1);
        w.PutPair(5, 0, 2, 0, 0, 0, false, true);
        w.PutPair(5, 1, 1);
        r.part2_3_length = static_cast<int32_t>(w.bits - start);
      }
    return BuildFrame(1, 9, 0, 0, 0, false, false, side, w.bytes);
  };
  auto ring = std::make_unique<Mp3InputRing>();
  auto state = std::make_unique<Mp3DecoderState>();
  std::vector<std::vector<int16_t>> clean, damaged;
  ASSERT_EQ(DecodeAll(frameWith(false), ring.get(), state.get(), &clean), std::vector<int>{0});
  ASSERT_EQ(DecodeAll(frameWith(true), ring.get(), state.get(), &damaged), std::vector<int>{0});
  int nonzero = 0;
  for (size_t i = 1; i < 2304; i += 2) {
    EXPECT_EQ(damaged[0][i], clean[0][i]) << "right channel, slot " << i;
    nonzero += clean[0][i] != 0;
  }
  EXPECT_GT(nonzero, 100);
}

TEST(Mp3BadInput, GarbageAndTruncatedStreamsEnd) {
  std::mt19937 rng(11);
  auto ring = std::make_unique<Mp3InputRing>();
  auto state = std::make_unique<Mp3DecoderState>();
  for (int n = 0; n < 200; ++n) {
    // Frames with every header and side-information bit random, sync kept,
    // main-data pointers and part2_3_length as large as they come.
    std::vector<uint8_t> stream;
    for (int f = 0; f < 4; ++f) {
      std::vector<uint8_t> frame(static_cast<size_t>(50 + rng() % 1500));
      for (auto& b : frame) b = static_cast<uint8_t>(rng());
      frame[0] = 0xFF;
      frame[1] = static_cast<uint8_t>(0xF2 | (rng() & 0x09));  // Layer III, either id
      if (n % 3 == 0)
        for (size_t i = 6; i < 40 && i < frame.size(); ++i) frame[i] = 0xFF;
      stream.insert(stream.end(), frame.begin(), frame.end());
    }
    stream.resize(stream.size() - rng() % 200);  // truncated anywhere
    const std::vector<int> results = DecodeAll(stream, ring.get(), state.get());
    EXPECT_LT(results.size(), 100u);
    for (int r : results) EXPECT_TRUE(r == 0 || r == 102 || r == 103) << r;
  }
}

}  // namespace
