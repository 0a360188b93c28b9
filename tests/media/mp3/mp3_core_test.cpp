// The Layer III primitives on hand-built granules, against small
// floating-point models of the standard's formulas written here: intensity
// stereo (MPEG-1 and MPEG-2), mid/side, mixed blocks, the inverse transform
// and the synthesis filterbank, plus the edge values of each stage.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "media/mp3/mp3_core.h"
#include "media/mp3/mp3_tables.h"
#include "tests/media/mp3/mp3_frame_builder.h"

namespace {

// Each test fills a granule, record or bit stream by hand, runs one decoder stage on it and
// compares the result with an expected value, mostly from double-precision formulas. The stages
// are tested apart, so a failure points at requantization with stereo, the inverse transform, the
// synthesis, or the Huffman and scale factor reading. The transform and synthesis tests run
// several granules in a row with the same state objects, because the overlap and the filter
// history of one granule feed the next. Where a SIMD and a plain form both exist, outputs and
// carried state are compared byte for byte instead of within a tolerance.
constexpr double kPi = 3.14159265358979323846;
// Test lines and samples are made as whole numbers of 2^-26 (exact in floats
// below 2^24 of them).
constexpr float kQ26 = 67108864.0f;

// The fixed fields follow the MPEG header codes: layer 1 is Layer III and protectionBit 1 means no
// CRC. An id of 1 is MPEG-1 and 0 is MPEG-2. Callers pass mode 3 for mono and 1 for joint stereo,
// where bit 0 of modeExtension turns on intensity stereo and bit 1 mid/side.
Mp3FrameHeader Header(int id, int mode, int modeExtension, int samplingIndex = 0) {
  Mp3FrameHeader h = {};
  h.id = id;
  h.layer = 1;
  h.protectionBit = 1;
  h.bitrateIndex = 9;
  h.samplingIndex = samplingIndex;
  h.mode = mode;
  h.modeExtension = modeExtension;
  return h;
}

// The fields left at zero mean long blocks, no pre-emphasis and the smaller scale factor step, so
// tests set only what they exercise. 288 big-value pairs span all 576 lines.
Mp3GranuleInfo LongRecord(int globalGain) {
  Mp3GranuleInfo r = {};
  r.global_gain = globalGain;
  r.big_values = 288;
  return r;
}

// The requantization formula with the whole exponent gathered in quarter steps: |i|^(4/3) times
// 2^(-quarterSteps/4), with the sign put back at the end. For i = -8 and 2 quarter steps this is
// -16 x 0.7071 = -11.31. Callers add global gain, scale factors, sub-block gain and the mid/side
// factor as plain integers in this unit.
double Requantized(int i, double quarterSteps) {
  const double a = std::pow(std::fabs(static_cast<double>(i)), 4.0 / 3.0) * std::pow(2.0, -quarterSteps / 4.0);
  return i < 0 ? -a : a;
}

// Huffman values in `lines`; Run leaves the spectral lines in `out`.
struct Granule {
  // Both channels are present even in mono tests, which fill only index 0. The initializers
  // matter: scale factors, records and lines that a test doesn't set must be zero, and `zeroed`
  // must start at 0 for its count to be checked.
  int32_t lines[2][576] = {};
  int32_t bound[2] = {0, 0};
  int8_t sf[2][40] = {};
  Mp3GranuleInfo records[2] = {};
  float out[2][576] = {};
  float work[576] = {};
  int32_t zeroed = 0;
  int Run(const Mp3FrameHeader& h) { return RequantizeStereo(lines, out, bound, sf, records, h, work, &zeroed); }
};

TEST(Mp3Requantize, EdgeValues) {
  const Mp3FrameHeader mono = Header(1, 3, 0);
  struct {
    int gain, value;
    double expected;
  } cases[] = {
      {210, 1, 1.0},   // |i| = 1 at e = 0
      {206, 1, 0.5},   // e = 4
      {210, -1, -1.0},
      {210, 8, 16.0},
      {210, 8206, std::pow(8206.0, 4.0 / 3.0)},  // the largest value
      {211, 5, 0},                               // global_gain above 210: the band is zeroed
  };
  // A new Granule per case keeps the zeroed count and the output of one case out of the next.
  for (const auto& c : cases) {
    Granule g;
    g.records[0] = LongRecord(c.gain);
    g.lines[0][0] = c.value;
    g.bound[0] = 1;
    g.Run(mono);
    // The tolerance is relative, about one rounding to single precision. For the expected value 0
    // it shrinks to nothing, so a zeroed band has to be exactly 0.
    EXPECT_NEAR(g.out[0][0], c.expected, std::fabs(c.expected) * 1e-7) << "gain " << c.gain << " value " << c.value;
    EXPECT_EQ(g.zeroed, c.gain > 210 ? 1 : 0);
  }
}

// With mid = side = 1 the left output is (1 + 1) / sqrt 2 = 1.41421. The right is a difference of
// equal terms, so it is compared with exact zero.
TEST(Mp3Requantize, MidSideScalesByRootHalf) {
  Granule g;
  g.records[0] = g.records[1] = LongRecord(210);
  g.lines[0][0] = g.lines[1][0] = 1;
  g.bound[0] = g.bound[1] = 1;
  g.Run(Header(1, 1, 2));
  EXPECT_NEAR(g.out[0][0], 2.0 / std::sqrt(2.0), 2e-7);
  EXPECT_EQ(g.out[1][0], 0.0f);
}

// Long-block intensity stereo with the right channel coded up to `rightBands`.
void CheckIntensityLong(int id, int modeExtension, int intensityScale) {
  // Names the parameters in each failure message, since several tests call this helper with
  // different ones.
  SCOPED_TRACE(testing::Message() << "id " << id << " mode extension " << modeExtension);
  std::mt19937 rng(5 + id * 10 + modeExtension);
  const Mp3FrameHeader h = Header(id, 1, modeExtension);
  // The band tables are indexed with the MPEG-2 rates first, three per id, so id x 3 picks the
  // first sampling rate of that id and agrees with samplingIndex 0 in the header.
  const uint16_t* bands = kMp3LongBands[id * 3];
  const int rightBands = 5;
  Granule g;
  g.records[0] = LongRecord(190);
  g.records[1] = LongRecord(186);
  // For MPEG-2 the low bit of the right channel's scalefac_compress selects the intensity step. It
  // is set directly here because the scale factor reader, which sees the same field, takes no part
  // in this test.
  g.records[1].scalefac_compress = intensityScale;
  for (int b = 0; b < 21; ++b) {
    g.sf[0][b] = static_cast<int8_t>(rng() % 4);
    if (b < rightBands) {
      g.sf[1][b] = static_cast<int8_t>(rng() % 4);
    } else if (id == 1) {
      g.sf[1][b] = static_cast<int8_t>(b % 8);  // every position, 7 (illegal) included
    } else {
      g.sf[1][b] = static_cast<int8_t>(b % 9 == 8 ? -7 : b % 8);  // -7: the illegal position, stored negated
    }
  }
  for (int i = 0; i < 576; ++i) {
    g.lines[0][i] = static_cast<int32_t>(rng() % 31) - 15;
    if (i < bands[rightBands] - 1) g.lines[1][i] = static_cast<int32_t>(rng() % 31) - 15;
  }
  g.lines[1][bands[rightBands] - 2] = 3;  // the right channel ends inside band rightBands - 1
  g.bound[0] = 576;
  // The bound is one past the last nonzero line, which was just set at bands[5] - 2. It therefore
  // falls inside band 4: that band must still be decoded as ordinary stereo, and intensity may
  // begin only at band 5.
  g.bound[1] = bands[rightBands] - 1;
  // Expected values come from this copy, so they don't depend on anything Run may do to the
  // granule it works on.
  Granule input = g;
  ASSERT_EQ(g.Run(h), 0);

  const bool midSide = modeExtension & 2;
  for (int b = 0; b < 22; ++b) {
    // Band 21 carries no scale factor and so no position of its own; it takes that of band 20,
    // which is 4 for both ids.
    const int p = g.sf[1][b == 21 ? 20 : b];
    // A band at or above the right channel's end is still not intensity coded if its position is
    // illegal: 7 in MPEG-1, a negative value in MPEG-2. It then falls back to mid/side or plain
    // stereo. A position of +7 in MPEG-2 is legal.
    const bool intensity = b >= rightBands && (id == 1 ? p != 7 : p >= 0);
    for (int i = bands[b]; i < bands[b + 1]; ++i) {
      // The mid/side factor 1 / sqrt 2 is 2^(-2/4), hence two extra quarter steps. Intensity bands
      // don't get it, even when mid/side is on for the frame.
      const double offset = (midSide && !intensity) ? 2 : 0;
      // With scalefac_scale 0 a scale factor step is half a power of two, which is two quarter
      // steps, hence the shift by 1.
      const double l = Requantized(input.lines[0][i], 210 - 190 + (input.sf[0][b] << 1) + offset);
      const double r = Requantized(input.lines[1][i], 210 - 186 + ((b < 21 ? std::abs(input.sf[1][b]) : 0) << 1) + offset);
      double wantL = l, wantR = r;
      if (intensity) {
        if (id == 1) {
          const double ratio = std::tan(p * kPi / 12);
          // Position 3 gives ratio 1 and half the signal to each side. Position 6 would need
          // tan(pi / 2), which is infinite, so its limit is written out: everything to the left,
          // nothing to the right.
          wantL = p == 6 ? l : l * ratio / (1 + ratio);
          wantR = p == 6 ? 0 : l / (1 + ratio);
        } else {
          // Odd positions attenuate the left channel and even ones the right, by k per step of
          // two; position 0 leaves both alone. With intensityScale 1, position 5 scales the left
          // by k^3 = 2^-1.5 = 0.354.
          const double k = std::pow(2.0, -(intensityScale ? 0.5 : 0.25));
          wantL = (p & 1) ? l * std::pow(k, (p + 1) / 2) : l;
          wantR = (p & 1) ? l : l * std::pow(k, p / 2);
        }
      } else if (midSide) {
        wantL = l + r;
        wantR = l - r;
      }
      EXPECT_NEAR(g.out[0][i], wantL, 1e-6 + std::fabs(wantL) * 1e-6) << "line " << i;
      EXPECT_NEAR(g.out[1][i], wantR, 1e-6 + std::fabs(wantR) * 1e-6) << "line " << i;
    }
  }
}

// Mode extension 1 is intensity alone, 3 is intensity with mid/side in the bands that aren't
// intensity coded.
TEST(Mp3Requantize, IntensityStereoMpeg1) {
  CheckIntensityLong(1, 1, 0);
  CheckIntensityLong(1, 3, 0);
}

TEST(Mp3Requantize, IntensityStereoMpeg2) {
  CheckIntensityLong(0, 1, 0);
  CheckIntensityLong(0, 1, 1);
  CheckIntensityLong(0, 3, 1);
}

// Short-block intensity stereo: the start band is found per window.
TEST(Mp3Requantize, IntensityStereoShortBlocksPerWindow) {
  const Mp3FrameHeader h = Header(1, 1, 1);
  const uint16_t* s = kMp3ShortBands[3];
  Granule g;
  for (int c = 0; c < 2; ++c) {
    g.records[c] = LongRecord(200);
    g.records[c].window_switching_flag = 1;
    g.records[c].block_type = 2;
  }
  // The three windows end in different bands, so one start band for the whole granule would fail
  // in at least two of them.
  const int lastRightBand[3] = {2, 6, -1};  // window 2: right channel all zero
  for (int b = 0; b < 13; ++b)
    for (int w = 0; w < 3; ++w) {
      const int width = s[b + 1] - s[b];
      for (int j = 0; j < width; ++j) {
        // Before reordering, a short band holds all lines of window 0, then window 1, then window
        // 2.
        const int i = 3 * s[b] + w * width + j;
        g.lines[0][i] = 1 + (i % 3);
        if (b <= lastRightBand[w]) g.lines[1][i] = 2;
      }
      g.sf[1][3 * b + w] = 3;  // position 3: an even split
    }
  g.bound[0] = 576;
  // The bound reaches the end of band 6 because of window 1 alone. Window 0 is zero from band 3 on
  // and window 2 throughout, so their start bands can only be found by looking at the lines below
  // the bound.
  g.bound[1] = 3 * s[lastRightBand[1] + 1];
  Granule input = g;
  ASSERT_EQ(g.Run(h), 0);
  for (int b = 0; b < 13; ++b)
    for (int w = 0; w < 3; ++w) {
      const int width = s[b + 1] - s[b];
      for (int j = 0; j < width; ++j) {
        const int i = 3 * s[b] + w * width + j;
        const int f = s[b] + j;
        const int at = 18 * (f / 6) + 6 * w + f % 6;  // where the reordering puts it
        const double l = Requantized(input.lines[0][i], 10);
        const double r = Requantized(input.lines[1][i], 10 + (3 << 1));  // positions are its scale factors
        const bool intensity = b > lastRightBand[w];
        EXPECT_NEAR(g.out[0][at], intensity ? l / 2 : l, 1e-6) << "band " << b << " window " << w;
        EXPECT_NEAR(g.out[1][at], intensity ? l / 2 : r, 1e-6) << "band " << b << " window " << w;
      }
    }
}

// A mixed block: long bands with pre-emphasis below line 36, then short
// bands with sub-block gains, reordered for the transform.
TEST(Mp3Requantize, MixedBlockRequantizesAndReorders) {
  for (int id = 1; id >= 0; --id) {
    SCOPED_TRACE(testing::Message() << "id " << id);
    std::mt19937 rng(77 + id);
    const Mp3FrameHeader h = Header(id, 3, 0);
    const uint16_t* l = kMp3LongBands[id * 3];
    const uint16_t* s = kMp3ShortBands[id * 3];
    // Both counts cover the same 36 lines, but they also shift the index where the short bands'
    // scale factors begin, so MPEG-1 and MPEG-2 must each be run.
    const int longBands = id == 1 ? 8 : 6;
    Granule g;
    Mp3GranuleInfo& r = g.records[0];
    r = LongRecord(180);
    r.window_switching_flag = 1;
    r.block_type = 2;
    r.mixed_block_flag = 1;
    // Window 1 keeps gain 0, so the three windows all differ and a mix-up between them shows in
    // the result.
    r.subblock_gain[0] = 1;
    r.subblock_gain[2] = 2;
    r.preflag = 1;
    r.scalefac_scale = 1;
    for (int k = 0; k < 40; ++k) g.sf[0][k] = static_cast<int8_t>(rng() % 3);
    // The last band has no scale factors: the unpacking leaves them 0.
    for (int k = longBands + 27; k < 40; ++k) g.sf[0][k] = 0;
    for (int i = 0; i < 576; ++i) g.lines[0][i] = static_cast<int32_t>(rng() % 21) - 10;
    g.bound[0] = 576;
    Granule input = g;
    ASSERT_EQ(g.Run(h), 0);
    for (int b = 0; b < longBands; ++b)
      for (int i = l[b]; i < l[b + 1]; ++i) {
        // With scalefac_scale 1 a scale factor step is a full factor of two, four quarter steps,
        // hence the shift by 2. The 30 is 210 - 180.
        const double want = Requantized(input.lines[0][i], 30 + ((input.sf[0][b] + kMp3Pretab[b]) << 2));
        EXPECT_NEAR(g.out[0][i], want, 1e-6 + std::fabs(want) * 1e-6) << "line " << i;
      }
    for (int b = 3; b < 13; ++b)
      for (int w = 0; w < 3; ++w) {
        const int width = s[b + 1] - s[b];
        // Short scale factors follow the long ones directly, three per band starting from band 3.
        // For MPEG-1, band 4 window 1 is at 8 + 3 + 1 = 12.
        const int scale = b < 12 ? input.sf[0][longBands + 3 * (b - 3) + w] : 0;
        for (int j = 0; j < width; ++j) {
          const int f = s[b] + j;
          // One unit of sub-block gain divides by four, which is eight quarter steps. Window 2
          // with scale factor 1 adds up to 30 + 16 + 4 = 50.
          const double want =
              Requantized(input.lines[0][3 * s[b] + w * width + j], 30 + 8 * r.subblock_gain[w] + (scale << 2));
          EXPECT_NEAR(g.out[0][18 * (f / 6) + 6 * w + f % 6], want, 1e-6 + std::fabs(want) * 1e-6) << "band " << b << " window " << w;
        }
      }
  }
}

// The standard's hybrid synthesis in floating point: alias reduction, IMDCT,
// windowing, overlap-add and frequency inversion.
struct FloatImdct {
  // Second half of each subband's previous transform, indexed by subband and then slot. It
  // persists between calls, so one model object must see the granules in the same order as the
  // decoder.
  double overlap[32][18] = {};
  void Run(const double* in, double* out, int blockType, bool mixed) {
    static const double c[8] = {-0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037};
    double x[576];
    std::memcpy(x, in, sizeof x);
    // Alias reduction applies only between subbands that both use long transforms: all 31
    // boundaries for long blocks, just the one between subbands 0 and 1 in a mixed block, none for
    // pure short blocks.
    const int boundaries = blockType != 2 ? 31 : mixed ? 1 : 0;
    for (int k = 1; k <= boundaries; ++k)
      for (int i = 0; i < 8; ++i) {
        const double cs = 1 / std::sqrt(1 + c[i] * c[i]), ca = c[i] / std::sqrt(1 + c[i] * c[i]);
        const double a = x[18 * k - 1 - i], b = x[18 * k + i];
        x[18 * k - 1 - i] = a * cs - b * ca;
        x[18 * k + i] = b * cs + a * ca;
      }
    for (int k = 0; k < 32; ++k) {
      double z[36] = {};
      const bool shortHere = blockType == 2 && !(mixed && k < 2);
      // The two long subbands of a mixed block use the normal window, although the granule's block
      // type is 2.
      const int type = blockType == 2 ? 0 : blockType;
      if (!shortHere) {
        for (int i = 0; i < 36; ++i) {
          double sum = 0;
          for (int m = 0; m < 18; ++m) sum += x[18 * k + m] * std::cos(kPi / 72 * (2 * i + 19) * (2 * m + 1));
          double w = std::sin(kPi / 36 * (i + 0.5));
          // The start window keeps the long rise, stays at 1 for samples 18 to 23, falls along the
          // short window's slope to 29 and is 0 after that. Type 3 below is its mirror image in
          // time.
          if (type == 1) w = i < 18 ? w : i < 24 ? 1 : i < 30 ? std::sin(kPi / 12 * (i - 17.5)) : 0;
          if (type == 3) w = i < 6 ? 0 : i < 12 ? std::sin(kPi / 12 * (i - 5.5)) : i < 18 ? 1 : w;
          z[i] = sum * w;
        }
      } else {
        for (int win = 0; win < 3; ++win)
          for (int i = 0; i < 12; ++i) {
            double sum = 0;
            for (int m = 0; m < 6; ++m) sum += x[18 * k + 6 * win + m] * std::cos(kPi / 24 * (2 * i + 7) * (2 * m + 1));
            // The three 12-sample windows start at 6, 12 and 18 and overlap by half, so their
            // products are added. Samples 0 to 5 and 30 to 35 stay zero.
            z[6 + 6 * win + i] += sum * std::sin(kPi / 12 * (i + 0.5));
          }
      }
      for (int t = 0; t < 18; ++t) {
        double v = z[t] + overlap[k][t];
        // Frequency inversion negates odd slots of odd subbands in the output only; the overlap is
        // stored without it.
        if ((k & 1) && (t & 1)) v = -v;
        out[32 * t + k] = v;
        // Has to come after the old overlap of this slot was added above, as it replaces it.
        overlap[k][t] = z[18 + t];
      }
    }
  }
};

TEST(Mp3InverseMdct, MatchesTheStandardTransformForEveryBlockKind) {
  struct {
    int type;
    bool mixed;
  } kinds[] = {{0, false}, {1, false}, {3, false}, {2, false}, {2, true}};
  for (const auto& kind : kinds) {
    SCOPED_TRACE(testing::Message() << "block type " << kind.type << (kind.mixed ? " mixed" : ""));
    std::mt19937 rng(kind.type * 2 + kind.mixed);
    alignas(16) float overlap[576] = {};
    int32_t previous = 0;
    FloatImdct model;
    for (int granule = 0; granule < 3; ++granule) {
      alignas(16) float lines[576];
      double in[576];
      // The last granule is cut to 100 lines after two full ones, so upper subbands without new
      // input still have to deliver their stored half.
      const int bound = granule == 2 ? 100 : 576;  // fewer subbands: the overlap still comes out
      for (int i = 0; i < 576; ++i) {
        lines[i] = i < bound ? static_cast<float>(static_cast<int32_t>(rng() % (1 << 23)) - (1 << 22)) / kQ26 : 0.0f;
        // The model's input is copied before the call because InverseMdct changes `lines` in
        // place.
        in[i] = lines[i];
      }
      alignas(16) float out[kMp3SlotGroups][32][4];
      double want[576];
      ASSERT_EQ(InverseMdct(lines, out, overlap, bound, &previous, kind.type, kind.mixed ? 1 : 0), 0);
      model.Run(in, want, kind.type, kind.mixed);
      for (int i = 0; i < 576; ++i) {
        const int t = i / 32, k = i % 32;
        // The output is grouped by four slots, with the slot within its group as the innermost
        // index: slot 17 of subband 3 is at out[4][3][1].
        ASSERT_NEAR(out[t / 4][k][t % 4], want[i], 2e-6) << "granule " << granule << " sample " << i;
      }
    }
  }
}

// The SIMD and the plain form of the inverse transform are one arithmetic:
// the same subband samples and overlap, bit for bit, over every block kind,
// shrinking and growing bounds and magnitudes up to 32 times full scale.
TEST(Mp3InverseMdct, SimdAndPlainFormsGiveTheSameBits) {
  struct {
    int type;
    int mixed;
  } kinds[] = {{0, 0}, {1, 0}, {3, 0}, {2, 0}, {2, 1}};
  std::mt19937 rng(5);
  alignas(16) float overlapSimd[576] = {};
  alignas(16) float overlapPlain[576] = {};
  int32_t previousSimd = 0;
  int32_t previousPlain = 0;
  for (int granule = 0; granule < 200; ++granule) {
    // Block kinds change from granule to granule while overlap and previous bound carry on, so a
    // difference in state would also spread into later granules.
    const auto& kind = kinds[granule % 5];
    const int bound = static_cast<int>(rng() % 577);
    const int bits = 2 + granule % 30;
    alignas(16) float lines[576] = {};
    for (int i = 0; i < bound; ++i) {
      const uint32_t r = rng();
      // At 31 bits the modulus 2u << bits would wrap to 0 and divide by zero, so the raw 32-bit
      // value is used. For smaller widths the result lies in [-2^bits, 2^bits); 4 bits give -16 to
      // 15.
      const int32_t q = bits >= 31 ? static_cast<int32_t>(r) : static_cast<int32_t>(r % (2u << bits)) - (1 << bits);
      lines[i] = static_cast<float>(q) / kQ26;
    }
    alignas(16) float a[kMp3SlotGroups][32][4];
    alignas(16) float b[kMp3SlotGroups][32][4];
    alignas(16) float linesPlain[576];
    std::memcpy(linesPlain, lines, sizeof lines);  // both reduce aliasing in place
    ASSERT_EQ(InverseMdct(lines, a, overlapSimd, bound, &previousSimd, kind.type, kind.mixed), 0);
    ASSERT_EQ(InverseMdctPlain(linesPlain, b, overlapPlain, bound, &previousPlain, kind.type, kind.mixed), 0);
    ASSERT_EQ(std::memcmp(lines, linesPlain, sizeof lines), 0) << "granule " << granule;
    ASSERT_EQ(std::memcmp(a, b, sizeof a), 0) << "granule " << granule;
    ASSERT_EQ(std::memcmp(overlapSimd, overlapPlain, sizeof overlapSimd), 0) << "granule " << granule;
    ASSERT_EQ(previousSimd, previousPlain);
  }
}

// An empty granule may not skip the transform stage: the half stored by the granule before is
// still owed to the output.
TEST(Mp3InverseMdct, EmptyGranuleStillOutputsTheOverlap) {
  // The overlap of slot t and subband k is at 32 t + k.
  alignas(16) float overlap[576];
  // Every slot of subbands 0 to 4 gets a distinct whole number, so a misplaced sample is
  // recognisable by its value. Subband 3, slot 1 holds 1000 + 54 + 1 = 1055 and must come out as
  // -1055.
  for (int i = 0; i < 576; ++i) overlap[i] = i % 32 < 5 ? static_cast<float>(1000 + 18 * (i % 32) + i / 32) : 0.0f;
  alignas(16) float lines[576] = {};
  alignas(16) float out[kMp3SlotGroups][32][4];
  // Tells the transform that the last granule used five subbands, the same five that hold overlap
  // here.
  int32_t previous = 5;
  ASSERT_EQ(InverseMdct(lines, out, overlap, 0, &previous, 0, 0), 0);
  EXPECT_EQ(previous, 1);  // (0 + 26) / 18
  for (int k = 0; k < 32; ++k)
    for (int t = 0; t < 18; ++t) {
      const int value = (k & 1) && (t & 1) ? -(1000 + 18 * k + t) : 1000 + 18 * k + t;
      const float expected = k < 5 ? static_cast<float>(value) : 0.0f;
      EXPECT_EQ(out[t / 4][k][t % 4], expected) << "subband " << k << " slot " << t;
    }
  // With no new input there is nothing to store, so the old overlap must be cleared or it would be
  // played twice.
  for (int i = 0; i < 576; ++i) EXPECT_EQ(overlap[i], 0.0f);
}

// A granule's slots in the layout the synthesis reads.
void ToSlotGroups(const float (*slots)[32], float (*groups)[32][4]) {
  // 18 slots fill four groups of four and half of a fifth; the two unused places are cleared so
  // that the synthesis never gets uninitialized values.
  std::memset(groups, 0, sizeof(float) * kMp3SlotGroups * 32 * 4);
  for (int t = 0; t < 18; ++t)
    for (int k = 0; k < 32; ++k) groups[t / 4][k][t % 4] = slots[t][k];
}

// The model keeps 1024 matrixed values in `fifo`, and the decoder its own history in `state`. Both
// start from silence and run through the same 54 slots.
TEST(Mp3Synthesis, MatchesTheStandardFilterbank) {
  std::mt19937 rng(3);
  Mp3SynthesisState state = {};
  std::vector<double> fifo(1024, 0.0);
  for (int granule = 0; granule < 3; ++granule) {
    float samples[18][32];
    for (int t = 0; t < 18; ++t)
      for (int k = 0; k < 32; ++k) {
        // Loud enough now and then to clip.
        const int range = 18 * granule + t > 44 ? (1 << 28) : (1 << 24);
        samples[t][k] =
            static_cast<float>(static_cast<int32_t>(rng() % static_cast<uint32_t>(range)) - range / 2) / kQ26;
      }
    alignas(16) float groups[kMp3SlotGroups][32][4];
    ToSlotGroups(samples, groups);
    int16_t pcm[18 * 64];
    ASSERT_EQ(SynthesizeGranule(groups, pcm, &state, 2), 0);
    for (int slot = 0; slot < 18; ++slot) {
      // Runs downwards so that each value is moved before its place is overwritten.
      for (int i = 1023; i >= 64; --i) fifo[i] = fifo[i - 64];
      for (int i = 0; i < 64; ++i) {
        double sum = 0;
        for (int k = 0; k < 32; ++k) sum += std::cos((16 + i) * (2 * k + 1) * kPi / 64) * samples[slot][k];
        fifo[i] = sum;
      }
      for (int j = 0; j < 32; ++j) {
        double sum = 0;
        for (int i = 0; i < 8; ++i) {
          // Only half of the 512-point window is tabulated; the rest is mirrored around 256, and
          // the sign comes from bit 6 of the index. For n = 320 the entry is 512 - 320 = 192,
          // negated.
          auto d = [](int n) {
            const int m = n <= 256 ? n : 512 - n;
            return ((n & 64) ? -1.0 : 1.0) * kMp3SynthesisWindowHalf[m] / 65536.0;
          };
          sum += fifo[128 * i + j] * d(64 * i + j) + fifo[128 * i + 96 + j] * d(64 * i + 32 + j);
        }
        const double want = std::fmax(-32768.0, std::fmin(32767.0, sum * 32768.0));
        // Rounding to a whole sample accounts for 0.5 of the tolerance; the remaining 0.01 is left
        // for single-precision arithmetic. Stride 2 puts this channel's samples at even positions,
        // and the odd ones aren't read.
        EXPECT_NEAR(pcm[64 * slot + 2 * j], want, 0.51 + 1e-9)
            << "granule " << granule << " slot " << slot << " sample " << j;
      }
    }
  }
}

// The SIMD and the plain form of the synthesis are one arithmetic: the same
// PCM and the same history, bit for bit, from silence and faint signals to
// clipping ones, interleaved and not.
TEST(Mp3Synthesis, SimdAndPlainFormsGiveTheSameBits) {
  std::mt19937 rng(11);
  for (int stride : {1, 2}) {
    Mp3SynthesisState simd = {};
    Mp3SynthesisState plain = {};
    for (int granule = 0; granule < 30; ++granule) {
      float samples[18][32];
      for (int t = 0; t < 18; ++t) {
        const int bits = 4 + (18 * granule + t) % 28;  // magnitudes up to 2^-22 .. 2^5 of full scale
        for (int k = 0; k < 32; ++k) {
          const uint32_t r = rng();
          const int32_t q = bits >= 31 ? static_cast<int32_t>(r) : static_cast<int32_t>(r % (2u << bits)) - (1 << bits);
          samples[t][k] = static_cast<float>(q) / kQ26;
        }
      }
      alignas(16) float groups[kMp3SlotGroups][32][4];
      ToSlotGroups(samples, groups);
      // Zeroed because the comparison covers the whole arrays, while one channel writes only 576
      // of the 1152 samples at either stride.
      int16_t a[18 * 64] = {};
      int16_t b[18 * 64] = {};
      ASSERT_EQ(SynthesizeGranule(groups, a, &simd, stride), 0);
      ASSERT_EQ(SynthesizeGranulePlain(groups, b, &plain, stride), 0);
      ASSERT_EQ(std::memcmp(a, b, sizeof a), 0) << "stride " << stride << " granule " << granule;
      // Comparing the history as well catches a difference that hasn't reached the PCM yet.
      ASSERT_EQ(std::memcmp(&simd, &plain, sizeof simd), 0) << "stride " << stride << " granule " << granule;
    }
  }
}

TEST(Mp3Huffman, LinbitsSignsAndCount1) {
  // Table 24 (4 linbits): 15 with all linbits set is 30; then a count1
  // quadruple of table B.
  BitWriter w;
  w.PutPair(24, 15, 1, 4, 15, 0, false, true);
  // The codes of quadruple table B are the four value bits inverted, always four bits long, so
  // 1010 is written as 0101. Sign bits follow for the nonzero values only.
  w.Put(15 - 0b1010, 4);  // quadruple B: v = 1, w = 0, x = 1, y = 0
  w.Put(0, 1);            // v positive
  w.Put(1, 1);            // x negative
  const int used = static_cast<int>(w.bits);
  w.Put(0x3, 5);  // stuffing
  Mp3GranuleInfo r = {};
  r.big_values = 1;
  r.table_select[0] = 24;
  r.region0_count = 7;
  r.region1_count = 7;
  r.count1table_select = 1;
  r.part2_3_length = used + 5;
  Mp3BitPointer bits = {w.bytes.data(), 0, static_cast<uint32_t>(w.bytes.size() * 8)};
  int32_t lines[576];
  int32_t bound = -1;
  ASSERT_EQ(DecodeHuffmanLines(&bits, lines, &bound, r, Header(1, 3, 0), used + 5), 0);
  EXPECT_EQ(lines[0], 30);
  EXPECT_EQ(lines[1], -1);
  EXPECT_EQ(lines[2], 1);
  EXPECT_EQ(lines[3], 0);
  EXPECT_EQ(lines[4], -1);
  EXPECT_EQ(lines[5], 0);
  // One past the last nonzero line, which is 4; the zero at the end of the quadruple doesn't
  // count.
  EXPECT_EQ(bound, 5);
  EXPECT_EQ(bits.position, static_cast<uint32_t>(used + 5)) << "stuffing bits are skipped";
  for (int i = 6; i < 576; ++i) {
    ASSERT_EQ(lines[i], 0);
  }

  // A budget of zero: all lines zero, bound 0.
  bits.position = 0;
  // The record still announces one big-value pair, so the budget has to win over big_values.
  ASSERT_EQ(DecodeHuffmanLines(&bits, lines, &bound, r, Header(1, 3, 0), 0), 0);
  EXPECT_EQ(bound, 0);
  EXPECT_EQ(bits.position, 0u);
}

}  // namespace

namespace {

// Scale factors written with known widths come back in the block layout the
// stereo stage reads: MPEG-1 mixed blocks and scfsi reuse, MPEG-2 partitions
// with intensity positions (the illegal one negated).
TEST(Mp3ScaleFactors, LayoutsOfMixedBlocksScfsiAndIntensityPositions) {
  {
    // MPEG-1 mixed block, scalefac_compress 12: widths 3 and 2.
    Mp3GranuleInfo r = LongRecord(150);
    r.window_switching_flag = 1;
    r.block_type = 2;
    r.mixed_block_flag = 1;
    r.scalefac_compress = 12;
    // The bits below are written with these widths; if the table differed, this stops the test
    // before the mismatch shows up as wrong values.
    ASSERT_EQ(kMp3Slen[0][12], 3);
    ASSERT_EQ(kMp3Slen[1][12], 2);
    BitWriter w;
    for (int b = 0; b < 8; ++b) w.Put(static_cast<uint32_t>(b % 8), 3);            // long bands 0..7
    for (int k = 0; k < 9; ++k) w.Put(static_cast<uint32_t>((k + 1) % 8), 3);      // short bands 3..5
    for (int k = 0; k < 18; ++k) w.Put(static_cast<uint32_t>(k % 4), 2);           // short bands 6..11
    w.Put(0, 8);
    Mp3BitPointer bits = {w.bytes.data(), 0, static_cast<uint32_t>(w.bytes.size() * 8)};
    int8_t sf[40];
    // The filler 99 makes entries the unpacking never wrote stand out, above all the last five,
    // which must be set to 0.
    std::memset(sf, 99, sizeof sf);
    int32_t scfsi[4] = {};
    ASSERT_EQ(UnpackScaleFactors(&bits, sf, &r, scfsi, Header(1, 3, 0), 0, 0), 0);
    // 24 + 27 + 36 = 87 bits; the eight padding bits written last stay unread.
    EXPECT_EQ(bits.position, 8u * 3 + 9 * 3 + 18 * 2);
    for (int b = 0; b < 8; ++b) EXPECT_EQ(sf[b], b % 8);
    for (int k = 0; k < 9; ++k) EXPECT_EQ(sf[8 + k], (k + 1) % 8);
    for (int k = 0; k < 18; ++k) EXPECT_EQ(sf[17 + k], k % 4);
    for (int k = 35; k < 40; ++k) EXPECT_EQ(sf[k], 0) << "the last band has none";
  }
  {
    // MPEG-1 long blocks, granule 1 with scfsi set for bands 6..10 and 16..20.
    Mp3GranuleInfo r = LongRecord(150);
    r.scalefac_compress = 15;  // slen 4 and 3
    int8_t sf[40];
    // The 7s stand for granule 0's scale factors, which granule 1 must leave alone in the bands
    // that scfsi marks as reused.
    for (int b = 0; b < 40; ++b) sf[b] = static_cast<int8_t>(b < 21 ? 7 : 0);
    int32_t scfsi[4] = {0, 1, 0, 1};
    BitWriter w;
    for (int b = 0; b < 6; ++b) w.Put(3, 4);
    // Bands 6 to 10 and 16 to 20 have no bits in the stream at all, so reading them anyway would
    // shift bands 11 to 15 and the final position.
    for (int b = 11; b < 16; ++b) w.Put(5, 3);
    w.Put(0, 8);
    Mp3BitPointer bits = {w.bytes.data(), 0, static_cast<uint32_t>(w.bytes.size() * 8)};
    ASSERT_EQ(UnpackScaleFactors(&bits, sf, &r, scfsi, Header(1, 3, 0), 1, 0), 0);
    EXPECT_EQ(bits.position, 6u * 4 + 5 * 3);
    for (int b = 0; b < 21; ++b) EXPECT_EQ(sf[b], b < 6 ? 3 : (b >= 11 && b < 16) ? 5 : 7) << "band " << b;
  }
  {
    // MPEG-2 right channel of an intensity-stereo frame, long block:
    // scalefac_compress 2 x 100 + 1 (intensity_scale 1): slen (2, 4, 4), partitions 7, 7, 7.
    Mp3GranuleInfo r = LongRecord(150);
    // Dropping the low bit leaves 100, which splits into the widths as 100 / 36 = 2, then 28 / 6 =
    // 4 and 28 % 6 = 4.
    r.scalefac_compress = 2 * 100 + 1;
    BitWriter w;
    const int values[21] = {0, 1, 2, 3, 3, 0, 1, 15, 14, 0, 15, 1, 2, 3, 4, 5, 6, 7, 8, 9, 15};
    for (int k = 0; k < 21; ++k) w.Put(static_cast<uint32_t>(values[k]), k < 7 ? 2 : 4);
    w.Put(0, 8);
    Mp3BitPointer bits = {w.bytes.data(), 0, static_cast<uint32_t>(w.bytes.size() * 8)};
    int8_t sf[40];
    int32_t scfsi[4] = {};
    ASSERT_EQ(UnpackScaleFactors(&bits, sf, &r, scfsi, Header(0, 1, 1), 0, 1), 0);
    EXPECT_EQ(bits.position, 7u * 2 + 14 * 4);
    EXPECT_EQ(r.preflag, 0);
    for (int k = 0; k < 21; ++k) {
      // The illegal position is the largest value its width can hold, so it varies by partition: 3
      // in two bits, 15 in four. Hence the 3 in band 13 stays positive while those in bands 3 and
      // 4 come back as -3.
      const int illegal = k < 7 ? 3 : 15;
      EXPECT_EQ(sf[k], values[k] == illegal ? -illegal : values[k]) << "band " << k;
    }
  }
}

}  // namespace
