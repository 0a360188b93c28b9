// The standard's tables as typed in: complete prefix-free codes that the
// lookups decode back, band tables that tile the granule, frame lengths.
#include <gtest/gtest.h>

#include <cmath>

#include "media/mp3/mp3_huffman.h"
#include "media/mp3/mp3_tables.h"

namespace {

void ExpectCompleteAndDecodable(const Mp3CodeSet& set, const Mp3HuffmanLookup& lookup, bool quad) {
  SCOPED_TRACE(testing::Message() << (quad ? "quadruple table " : "table ") << set.table);
  EXPECT_EQ(Mp3CodeSetKraftSum(set), int64_t{1} << 24) << "the code is complete";
  EXPECT_TRUE(Mp3CodeSetIsPrefixFree(set));
  for (int i = 0; i < set.size * set.size; ++i) {
    // Each code word, followed by arbitrary bits, decodes to its value and length.
    const uint32_t window = (static_cast<uint32_t>(set.codes[i]) << (32 - set.lengths[i])) |
                            (0x5A5A5A5Au >> set.lengths[i]);
    int length = 0;
    const uint32_t value = Mp3LookupCode(lookup, window, &length);
    EXPECT_EQ(length, set.lengths[i]);
    EXPECT_EQ(value, quad ? static_cast<uint32_t>(i) : static_cast<uint32_t>((i / set.size) << 4 | (i % set.size)));
  }
}

TEST(Mp3Tables, HuffmanCodesAreCompletePrefixFreeAndDecodeBack) {
  for (const Mp3CodeSet& set : kMp3PairCodeSets) ExpectCompleteAndDecodable(set, Mp3PairLookups()[set.table], false);
  for (int q = 0; q < 2; ++q) ExpectCompleteAndDecodable(kMp3QuadCodeSets[q], Mp3QuadLookups()[q], true);
  // Tables 16-23 and 24-31 share their code sets; 0, 4 and 14 decode nothing.
  for (int t = 16; t < 32; ++t)
    EXPECT_EQ(Mp3PairLookups()[t].entries, Mp3PairLookups()[t < 24 ? 16 : 24].entries);
  for (int t : {0, 4, 14}) EXPECT_EQ(Mp3PairLookups()[t].entries, nullptr);
  const uint8_t linbits[16] = {1, 2, 3, 4, 6, 8, 10, 13, 4, 5, 6, 7, 8, 9, 11, 13};
  for (int t = 16; t < 32; ++t) EXPECT_EQ(kMp3Linbits[t - 13], linbits[t - 16]);
}

TEST(Mp3Tables, BandsTileTheGranule) {
  for (int row = 0; row < 6; ++row) {
    EXPECT_EQ(kMp3LongBands[row][0], 0);
    EXPECT_EQ(kMp3LongBands[row][22], 576);
    EXPECT_EQ(kMp3ShortBands[row][0], 0);
    EXPECT_EQ(kMp3ShortBands[row][13], 192);
    for (int b = 0; b < 22; ++b) EXPECT_GT(kMp3LongBands[row][b + 1], kMp3LongBands[row][b]);
    for (int b = 0; b < 13; ++b) EXPECT_GT(kMp3ShortBands[row][b + 1], kMp3ShortBands[row][b]);
    // Mixed blocks switch from long to short bands at line 36 (short band 3).
    EXPECT_EQ(kMp3LongBands[row][row < 3 ? 6 : 8], 36);
    EXPECT_EQ(3 * kMp3ShortBands[row][3], 36);
  }
  // Lower-sampling-rate partitions: 21 long, 36 short, 6 + 27 mixed scale factors.
  for (int t = 0; t < 6; ++t) {
    const int want[3] = {21, 36, 33};
    for (int kind = 0; kind < 3; ++kind) {
      int sum = 0;
      for (int p = 0; p < 4; ++p) sum += kMp3PartitionSizes[t][kind][p];
      EXPECT_EQ(sum, want[kind]) << "table " << t << " kind " << kind;
    }
  }
  int pretabSum = 0;
  for (uint8_t v : kMp3Pretab) pretabSum += v;
  EXPECT_EQ(pretabSum, 19);
}

// Every 10-bit pattern of the count1 look-up against the code words
// themselves: the one code that starts the pattern, then one sign bit per
// non-zero value (1 negative).
TEST(Mp3Tables, SignedQuadruplesMatchTheCodeWords) {
  for (int q = 0; q < 2; ++q) {
    const Mp3CodeSet& set = kMp3QuadCodeSets[q];
    const uint16_t* lookup = Mp3SignedQuadLookup(q);
    for (uint32_t pattern = 0; pattern < 1024; ++pattern) {
      int found = -1;
      for (int v = 0; v < 16; ++v)
        if ((pattern >> (10 - set.lengths[v])) == set.codes[v]) {
          EXPECT_EQ(found, -1) << "two codes start pattern " << pattern;
          found = v;
        }
      ASSERT_GE(found, 0) << "table " << q << " pattern " << pattern;
      int used = set.lengths[found];
      const uint32_t e = lookup[pattern];
      for (int k = 0; k < 4; ++k) {
        int want = (found >> (3 - k)) & 1;
        if (want) want = ((pattern >> (9 - used++)) & 1) ? -1 : 1;
        const int got = static_cast<int32_t>(e << (30 - 2 * k)) >> 30;
        EXPECT_EQ(got, want) << "table " << q << " pattern " << pattern << " value " << k;
      }
      EXPECT_EQ(static_cast<int>(e >> 8), used) << "table " << q << " pattern " << pattern;
    }
  }
}

TEST(Mp3Tables, FrameLengths) {
  EXPECT_EQ(kMp3FrameLengths[1][0 * 15 + 9], 417);   // MPEG-1, 44,100 Hz, 128 kbit/s
  EXPECT_EQ(kMp3FrameLengths[0][0 * 15 + 1], 26);    // MPEG-2, 22,050 Hz, 8 kbit/s
  // The largest main data: MPEG-1, 32 kHz, 320 kbit/s, stereo, padded, no CRC.
  EXPECT_EQ(kMp3FrameLengths[1][2 * 15 + 14] - 4 - 32 + 1, 1405);
  for (int id = 0; id < 2; ++id)
    for (int s = 0; s < 3; ++s)
      for (int b = 0; b < 15; ++b)
        EXPECT_EQ(kMp3FrameLengths[id][s * 15 + b],
                  (id ? 144000 : 72000) * kMp3Bitrates[id][b] / kMp3SampleRates[id][s]);
}

TEST(Mp3Tables, Factors) {
  const Mp3Factors& f = Mp3GetFactors();
  const double ratios[7] = {0, 0.21132, 0.36603, 0.5, 0.63397, 0.78868, 1.0};
  for (int p = 0; p < 7; ++p) EXPECT_NEAR(f.intensityRatios[p], ratios[p], 1e-5);
  EXPECT_EQ(f.intensityRatios[6], 1.0f);
  // Whole quarter steps are exact powers of two.
  for (int n = 0; n < 512; n += 4) EXPECT_EQ(f.quarterSteps[n], std::ldexp(1.0f, -n / 4));
  EXPECT_NEAR(f.quarterSteps[2], std::sqrt(0.5), 3e-8);
  // i^(4/3), each rounded once: within half a unit of the last place.
  for (int i = 0; i <= 8206; ++i) {
    const double want = std::pow(static_cast<double>(i), 4.0 / 3.0);
    EXPECT_NEAR(f.powers43[i], want, want * 0x1p-24) << i;
  }
  EXPECT_EQ(f.powers43[8], 16.0f);
  // The synthesis window peaks at D[256] = 1.144989014; no output sample's 16
  // taps add up to more than 4 (full scale 32768 each).
  EXPECT_NEAR(kMp3SynthesisWindowHalf[256] / 65536.0, 1.144989014, 1e-9);
  for (int j = 0; j < 32; ++j) {
    double sum = 0;
    for (int t = 0; t < 16; ++t) sum += std::fabs(f.synthesisTaps[t][j][0] / 32768.0);
    EXPECT_LT(sum, 4.0);
  }
}

}  // namespace
