// The frame layer on hand-built byte strings: result codes, the ring's read
// position after each, the bit reservoir, CRC and lower-sampling-rate frames.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/media/mp3/mp3_frame_builder.h"

namespace {

// Checks what the decoder reports, writes and consumes when given frames with known contents.
// AddPairs writes a granule's bits and notes their length in its record, and MonoFrame hands two
// such granules to BuildFrame. Tests that feed input in pieces or watch the ring use a Decoder,
// which starts from a reset ring and state and decodes one frame per call. Tests of whole streams
// use DecodeAll, which does its own reset. Output buffers start filled with 0x5555, so slots the
// decoder leaves alone can be told from written ones.
struct Decoder {
  std::unique_ptr<Mp3InputRing> ring = std::make_unique<Mp3InputRing>();
  std::unique_ptr<Mp3DecoderState> state = std::make_unique<Mp3DecoderState>();
  Decoder() { ResetMp3Decoder(state.get(), ring.get()); }
  void Append(const std::vector<uint8_t>& bytes) {
    AppendToMp3Ring(ring.get(), bytes.data(), static_cast<int32_t>(bytes.size()));
  }
  int Decode(std::vector<int16_t>* out = nullptr) {
    std::vector<int16_t> pcm(2304, 0x5555);
    const int r = DecodeMp3Frame(ring.get(), pcm.data(), state.get());
    // The buffer is handed over whatever the result, so after a failed call it may still hold the
    // fill value.
    if (out) *out = pcm;
    return r;
  }
};

// Main data of one granule and channel with a few table-1 pairs; fills in
// the record's lengths.
void AddPairs(BitWriter* w, Mp3GranuleInfo* r, int seed) {
  // Both granules share one writer, so the length has to be a difference and not the writer's
  // total.
  const uint32_t start = w->bits;
  // Counts pairs, not values: the four PutPair calls below cover eight spectral values.
  r->big_values = 4;
  r->global_gain = 170 + seed;
  // With the same table in all three regions, the region boundaries set below cannot change how
  // the pairs are read.
  r->table_select[0] = r->table_select[1] = r->table_select[2] = 1;
  r->region0_count = 1;
  r->region1_count = 1;
  // An odd seed flips this sign, so the two granules of MonoFrame differ in content as well as in
  // gain.
  w->PutPair(1, 1, 0, 0, 0, 0, seed & 1);
  w->PutPair(1, 0, 1);
  w->PutPair(1, 1, 1, 0, 0, 0, false, true);
  w->PutPair(1, 0, 0);
  // scalefac_compress stays 0, which means no scale factor bits, so this length covers the pairs
  // and their signs alone.
  r->part2_3_length = static_cast<int32_t>(w->bits - start);
}

// A mono MPEG-1 frame at 44.1 kHz, 128 kbit/s, with music in both granules.
std::vector<uint8_t> MonoFrame(bool crc, int mainDataBegin, bool padding = false) {
  SideInfo side;
  side.mainDataBegin = mainDataBegin;
  BitWriter w;
  AddPairs(&w, &side.records[0], 0);
  AddPairs(&w, &side.records[1], 1);
  return BuildFrame(1, 9, 0, 3, 0, crc, padding, side, w.bytes);
}

// `layer` is the raw two-bit field, where 1 means Layer III, 2 Layer II and 3 Layer I. Header(1,
// 1, 9, 0) begins FF FB 90 C0: MPEG-1, no CRC, mono.
std::vector<uint8_t> Header(int id, int layer, int bitrateIndex, int samplingIndex) {
  return {0xFF, static_cast<uint8_t>(0xF0 | id << 3 | layer << 1 | 1),
          static_cast<uint8_t>(bitrateIndex << 4 | samplingIndex << 2), 0xC0, 0, 0, 0, 0};
}

TEST(Mp3Frame, ResultCodesOnHandBuiltBytes) {
  {
    Decoder d;
    EXPECT_EQ(d.Decode(), kMp3NotEnoughData) << "empty ring";
  }
  {
    Decoder d;
    // Near misses: FF E0 has only 11 of the 12 sync bits set, and FF 00 has 8. The failed search
    // must still use up the ring.
    d.Append({1, 2, 3, 0xFF, 0xE0, 0x12, 0xFF, 0x00, 9, 9});
    EXPECT_EQ(d.Decode(), kMp3NoSync);
    EXPECT_EQ(RingFill(d.ring.get()), 0);
  }
  struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } bad[] = {
      {"layer II", Header(1, 2, 9, 0)},
      {"layer I", Header(1, 3, 9, 0)},
      {"bitrate index 15", Header(1, 1, 15, 0)},
      {"sampling index 3", Header(1, 1, 9, 3)},
      {"free format", Header(1, 1, 0, 0)},
      {"MPEG-2 free format", Header(0, 1, 0, 1)},
  };
  for (const auto& c : bad) {
    Decoder d;
    std::vector<uint8_t> bytes = {0x12, 0x34};
    bytes.insert(bytes.end(), c.bytes.begin(), c.bytes.end());
    // The zeros leave plenty of input behind the header, so the result cannot come from a shortage
    // of data.
    bytes.resize(64, 0);
    d.Append(bytes);
    const int32_t before = d.ring->read;
    EXPECT_EQ(d.Decode(), kMp3BadHeader) << c.what;
    // The mask handles positions that wrap at 65536. Since read ends beyond the rejected header,
    // the next call cannot find the same one again.
    EXPECT_EQ((d.ring->read - before) & 0xFFFF, 2 + 6) << c.what << ": read stops 6 bytes past the sync";
  }
}

TEST(Mp3Frame, HalfAFrameWaitsForTheRest) {
  const std::vector<uint8_t> frame = MonoFrame(false, 0);
  ASSERT_EQ(frame.size(), 417u);
  // Header and side information take 4 + 17 = 21 bytes, so the cuts fall inside the header, early
  // in the side information, one byte before its end, within the main data and one byte before the
  // frame's end.
  for (size_t cut : {3, 6, 20, 200, 416}) {
    Decoder d;
    d.Append(std::vector<uint8_t>(frame.begin(), frame.begin() + static_cast<long>(cut)));
    const int32_t before = d.ring->read;
    EXPECT_EQ(d.Decode(), kMp3NotEnoughData) << cut << " bytes";
    // Without this the second Decode would start in the middle of the frame and miss its sync.
    EXPECT_EQ(d.ring->read, before) << "read is restored";
    std::vector<uint8_t> rest(frame.begin() + static_cast<long>(cut), frame.end());
    rest.push_back(0);
    d.Append(rest);
    EXPECT_EQ(d.Decode(), kMp3Decoded) << cut << " bytes, then the rest";
  }
}

TEST(Mp3Frame, ReservoirUnderflowThenDecodes) {
  // The first frame points 100 bytes back: nothing to decode from; the
  // second points into the first one's main data.
  std::vector<uint8_t> stream = MonoFrame(false, 100);
  std::vector<uint8_t> second = MonoFrame(false, 50, true);
  ASSERT_EQ(second.size(), 418u);
  stream.insert(stream.end(), second.begin(), second.end());
  auto ring = std::make_unique<Mp3InputRing>();
  auto state = std::make_unique<Mp3DecoderState>();
  // The first frame holds 417 - 21 = 396 bytes of main data. They must be kept although the frame
  // itself fails, or the second would have no 50 bytes to reach back to.
  EXPECT_EQ(DecodeAll(stream, ring.get(), state.get()), (std::vector<int>{kMp3ReservoirUnderflow, kMp3Decoded}));
  // The 50 bytes reached back for plus the second frame's own 397 make 447.
  EXPECT_EQ(state->reservoirFill, 50 + 418 - 4 - 17);
}

TEST(Mp3Frame, CrcFramesDecodeAsUnprotectedOnes) {
  auto ring = std::make_unique<Mp3InputRing>();
  auto state = std::make_unique<Mp3DecoderState>();
  std::vector<std::vector<int16_t>> plain, protectedPcm;
  std::vector<uint8_t> a = MonoFrame(false, 0), b = MonoFrame(true, 0);
  a.insert(a.end(), a.begin(), a.end());
  b.insert(b.end(), b.begin(), b.end());
  EXPECT_EQ(DecodeAll(a, ring.get(), state.get(), &plain), (std::vector<int>{0, 0}));
  // Reusing ring and state works because DecodeAll resets both; leftover filter history from the
  // first run would break the comparison below.
  EXPECT_EQ(DecodeAll(b, ring.get(), state.get(), &protectedPcm), (std::vector<int>{0, 0}));
  // The marker is no real checksum, so the decoder stores the CRC without rejecting the frame over
  // it.
  EXPECT_EQ(state->header.crc, 0xBEEF);
  EXPECT_EQ(plain, protectedPcm);
  int nonzero = 0;
  // Mono output fills even slots only; counting odd ones would count the 0x5555 fill as sound.
  for (size_t i = 0; i < plain[1].size(); i += 2) nonzero += plain[1][i] != 0;
  EXPECT_GT(nonzero, 100) << "the frames carry sound";
}

TEST(Mp3Frame, Mpeg2MonoWritesOnlyTheLeftSlots) {
  // MPEG-2 at 22,050 Hz, 32 kbit/s, mono: 9 bytes of side information and
  // 1,152 values of which the 576 even ones are written.
  SideInfo side;
  BitWriter w;
  AddPairs(&w, &side.records[0], 0);
  // With id 0, BuildFrame writes a single granule, so only records[0] is needed. Side information
  // is 8 + 1 + 63 = 72 bits.
  std::vector<uint8_t> frame = BuildFrame(0, 4, 0, 3, 0, false, false, side, w.bytes);
  ASSERT_EQ(frame.size(), 104u);
  EXPECT_EQ(frame[4 + 9], w.bytes[0]) << "main data starts after 9 bytes";
  Decoder d;
  frame.push_back(0);
  d.Append(frame);
  std::vector<int16_t> pcm;
  ASSERT_EQ(d.Decode(&pcm), kMp3Decoded);
  EXPECT_EQ(d.state->valuesPerFrame, 1152);
  EXPECT_EQ(d.state->channels, 1);
  int nonzero = 0;
  for (int i = 0; i < 1152; ++i) {
    if (i & 1) {
      EXPECT_EQ(pcm[static_cast<size_t>(i)], 0x5555) << "slot " << i;
    }
    nonzero += (i & 1) == 0 && pcm[static_cast<size_t>(i)] != 0;
  }
  // A lower-rate frame has half the values, so the buffer's second half must remain untouched.
  for (size_t i = 1152; i < 2304; ++i) EXPECT_EQ(pcm[i], 0x5555);
  EXPECT_GT(nonzero, 100);
}

TEST(Mp3Frame, RingSearchAndCopyStopAtLast) {
  auto ring = std::make_unique<Mp3InputRing>();
  auto state = std::make_unique<Mp3DecoderState>();
  ResetMp3Decoder(state.get(), ring.get());
  EXPECT_EQ(ring->size, 65536);
  // Wrap around the end of the ring.
  ring->read = 65530;
  // Equal positions mean an empty ring. `last` is the slot of the newest byte, so the first
  // appended byte goes to slot 65531, and the sync pair lands in slots 0 and 1, past the wrap.
  ring->last = 65530;
  std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 0xFF, 0xFB, 7, 8, 9, 10};
  AppendToMp3Ring(ring.get(), bytes.data(), static_cast<int32_t>(bytes.size()));
  EXPECT_EQ(RingFill(ring.get()), 11);
  EXPECT_EQ(FindFrameSync(ring.get()), 1);
  // 65536 wraps to 0, the slot of the 0xFF itself: the search stops on the sync, not behind it.
  EXPECT_EQ(ring->read, (65531 + 5) & 0xFFFF);
  uint8_t out[16];
  // Sixteen bytes are asked for, but slots 0 to 5 hold only six; the copy includes the byte at
  // `last` and then stops.
  EXPECT_EQ(ReadRing(ring.get(), out, 16), 6);
  EXPECT_EQ(out[0], 0xFF);
  EXPECT_EQ(out[5], 10);
  EXPECT_EQ(ring->read, ring->last);
  EXPECT_EQ(RingFill(ring.get()), 0);
  EXPECT_EQ(FindFrameSync(ring.get()), 0);
}

}  // namespace
