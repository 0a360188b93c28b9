// Hand-built frames for what the reference encoder never produces: every
// token kind, end-of-block runs at their limits, zero runs that reach past
// the last coefficient, every coding mode and motion-vector form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "media/vp3/vp3_instance.h"
#include "tests/media/vp3/vp3_stream_builder.h"

namespace {

struct Decoder {
  Vp3Decoder* d = nullptr;
  Decoder(int w, int h) { EXPECT_EQ(Vp3Create(&d, w, h), 1); }
  ~Decoder() { Vp3Destroy(&d); }
  void Decode(const std::vector<uint8_t>& frame) {
    Vp3DecodeFrame(d, frame.data(), static_cast<uint32_t>(frame.size()));
  }
  // Fragment f's coefficient at coding position p (blocks hold them in block order).
  int Coefficient(int f, int p) const { return d->coefficients[f * 64 + Vp3BlockOrder(kVp3ZigZag[p])]; }
};

struct PlacedToken {
  int token;
  uint32_t extra;
  int position;  // coding position of the fragment when the token is read
};

// 16 x 16 key frame: the first fragment gets DC 1 and then `tokens`; the
// other five fragments end in the DC pass.
std::vector<uint8_t> OneFragmentFrame(const std::vector<PlacedToken>& tokens, bool closeWithEndOfBlock) {
  Vp3StreamBuilder b;
  b.KeyHeader(63);
  b.Put(0, 4);
  b.Put(0, 4);
  b.Token(0, 9);     // DC +1
  b.Token(0, 3, 1);  // run of 5 blocks
  b.Put(0, 4);
  b.Put(0, 4);
  int position = 1;
  for (const PlacedToken& t : tokens) {
    b.Token(Vp3AcTable(t.position, 0), t.token, t.extra);
    position = t.position;
  }
  if (closeWithEndOfBlock) b.Token(Vp3AcTable(position, 0), 0);
  return b.Bytes();
}

}  // namespace

TEST(Vp3Tokens, EveryTokenKindWritesItsValueAndAdvances) {
  struct Case {
    const char* name;
    std::vector<PlacedToken> tokens;
    bool close;  // an end-of-block token follows at the position reached
    int closeAt;
    std::map<int, int> values;  // coding position -> coefficient (besides DC 1)
    int count;                  // position reached after the last token
  };
  const std::vector<Case> cases = {
      {"end of block", {{0, 0, 1}}, false, 0, {}, 1},
      {"run of 2", {{1, 0, 1}}, false, 0, {}, 1},
      {"run of 3", {{2, 0, 1}}, false, 0, {}, 1},
      {"run of 7", {{3, 3, 1}}, false, 0, {}, 1},
      {"run of 15", {{4, 7, 1}}, false, 0, {}, 1},
      {"run of 31", {{5, 15, 1}}, false, 0, {}, 1},
      {"run of 4095", {{6, 4095, 1}}, false, 0, {}, 1},
      {"run of all", {{6, 0, 1}}, false, 0, {}, 1},
      {"zeros 8", {{7, 7, 1}}, true, 9, {}, 9},
      {"zeros 1", {{7, 0, 1}}, true, 2, {}, 2},
      {"zeros 64", {{8, 63, 1}}, false, 0, {}, 64},
      {"zeros 6", {{8, 5, 1}}, true, 7, {}, 7},
      {"+1", {{9, 0, 1}}, true, 2, {{1, 1}}, 2},
      {"-1", {{10, 0, 1}}, true, 2, {{1, -1}}, 2},
      {"+2", {{11, 0, 1}}, true, 2, {{1, 2}}, 2},
      {"-2", {{12, 0, 1}}, true, 2, {{1, -2}}, 2},
      {"+3", {{13, 0, 1}}, true, 2, {{1, 3}}, 2},
      {"-3", {{13, 1, 1}}, true, 2, {{1, -3}}, 2},
      {"+4", {{14, 0, 1}}, true, 2, {{1, 4}}, 2},
      {"+5", {{15, 0, 1}}, true, 2, {{1, 5}}, 2},
      {"-6", {{16, 1, 1}}, true, 2, {{1, -6}}, 2},
      {"+8", {{17, 1, 1}}, true, 2, {{1, 8}}, 2},
      {"-7", {{17, 2, 1}}, true, 2, {{1, -7}}, 2},
      {"+12", {{18, 3, 1}}, true, 2, {{1, 12}}, 2},
      {"-9", {{18, 4, 1}}, true, 2, {{1, -9}}, 2},
      {"+20", {{19, 7, 1}}, true, 2, {{1, 20}}, 2},
      {"-13", {{19, 8, 1}}, true, 2, {{1, -13}}, 2},
      {"+36", {{20, 15, 1}}, true, 2, {{1, 36}}, 2},
      {"-21", {{20, 16, 1}}, true, 2, {{1, -21}}, 2},
      {"+68", {{21, 31, 1}}, true, 2, {{1, 68}}, 2},
      {"-37", {{21, 32, 1}}, true, 2, {{1, -37}}, 2},
      {"+580", {{22, 511, 1}}, true, 2, {{1, 580}}, 2},
      {"-69", {{22, 512, 1}}, true, 2, {{1, -69}}, 2},
      {"1 zero then +1", {{23, 0, 1}}, true, 3, {{2, 1}}, 3},
      {"2 zeros then -1", {{24, 1, 1}}, true, 4, {{3, -1}}, 4},
      {"3 zeros then +1", {{25, 0, 1}}, true, 5, {{4, 1}}, 5},
      {"4 zeros then +1", {{26, 0, 1}}, true, 6, {{5, 1}}, 6},
      {"5 zeros then -1", {{27, 1, 1}}, true, 7, {{6, -1}}, 7},
      {"9 zeros then +1", {{28, 3, 1}}, true, 11, {{10, 1}}, 11},
      {"6 zeros then -1", {{28, 4, 1}}, true, 8, {{7, -1}}, 8},
      {"17 zeros then +1", {{29, 7, 1}}, true, 19, {{18, 1}}, 19},
      {"10 zeros then -1", {{29, 8, 1}}, true, 12, {{11, -1}}, 12},
      {"1 zero then +3", {{30, 1, 1}}, true, 3, {{2, 3}}, 3},
      {"1 zero then -2", {{30, 2, 1}}, true, 3, {{2, -2}}, 3},
      {"3 zeros then +3", {{31, 3, 1}}, true, 5, {{4, 3}}, 5},
      {"2 zeros then -2", {{31, 4, 1}}, true, 4, {{3, -2}}, 4},
      {"3 zeros then +2", {{31, 1, 1}}, true, 5, {{4, 2}}, 5},
      {"2 zeros then +3", {{31, 2, 1}}, true, 4, {{3, 3}}, 4},
      // Tables change with the coding position (1-5, 6-14, 15-27, 28-63).
      {"across table groups",
       {{8, 4, 1}, {9, 0, 6}, {8, 19, 7}, {11, 0, 27}, {7, 0, 28}, {12, 0, 29}},
       true, 30, {{6, 1}, {27, 2}, {29, -2}}, 30},
      {"value at the last position", {{8, 61, 1}, {9, 0, 63}}, false, 0, {{63, 1}}, 64},
  };
  for (const Case& c : cases) {
    std::vector<PlacedToken> tokens = c.tokens;
    if (c.close) tokens.push_back({0, 0, c.closeAt});
    std::vector<uint8_t> frame = OneFragmentFrame(tokens, false);
    Decoder dec(16, 16);
    dec.Decode(frame);
    EXPECT_EQ(dec.Coefficient(0, 0), 1) << c.name;
    for (int p = 1; p < 64; ++p) {
      auto it = c.values.find(p);
      EXPECT_EQ(dec.Coefficient(0, p), it == c.values.end() ? 0 : it->second) << c.name << " position " << p;
    }
    EXPECT_EQ(dec.d->tokenCount[0], c.count) << c.name;
    EXPECT_EQ(dec.d->tokenPosition[0], 64) << c.name;
  }
}

TEST(Vp3Tokens, ZeroRunPastTheLastCoefficientEndsTheBlockWithoutWriting) {
  struct Case {
    const char* name;
    std::vector<PlacedToken> tokens;  // the last one reaches past position 63
  };
  const Case cases[] = {
      {"17 zeros at 60", {{8, 58, 1}, {29, 7, 60}}},
      {"1 zero at 63", {{8, 61, 1}, {23, 0, 63}}},
      {"2 zeros at 62", {{8, 60, 1}, {31, 0, 62}}},
      {"6 zeros at 58", {{8, 56, 1}, {28, 0, 58}}},
      {"17 zeros at 47", {{8, 45, 1}, {29, 7, 47}}},
      {"1 zero then 2 at 63", {{8, 61, 1}, {30, 0, 63}}},
  };
  for (const Case& c : cases) {
    // The same block closed by an end-of-block token where the run starts.
    std::vector<PlacedToken> ended(c.tokens.begin(), c.tokens.end() - 1);
    ended.push_back({0, 0, c.tokens.back().position});
    Decoder overrun(16, 16);
    Decoder reference(16, 16);
    overrun.Decode(OneFragmentFrame(c.tokens, false));
    reference.Decode(OneFragmentFrame(ended, false));
    EXPECT_EQ(std::memcmp(overrun.d->coefficients, reference.d->coefficients,
                          sizeof(int16_t) * 64 * static_cast<size_t>(overrun.d->totalFragments)),
              0)
        << c.name;
    EXPECT_EQ(std::memcmp(overrun.d->lastFrame, reference.d->lastFrame, overrun.d->frameBytes), 0) << c.name;
    EXPECT_EQ(overrun.d->tokenPosition[0], 64) << c.name;
    EXPECT_EQ(overrun.d->tokenCount[0], 64) << c.name;
  }
  // A run that ends exactly on the last coefficient still writes it.
  Decoder fits(16, 16);
  fits.Decode(OneFragmentFrame({{8, 44, 1}, {29, 7, 46}}, false));
  EXPECT_EQ(fits.Coefficient(0, 63), 1);
  EXPECT_EQ(fits.d->tokenCount[0], 64);
}

TEST(Vp3Tokens, EndOfBlockRunsFinishExactlyTheirCount) {
  // 64 x 64: 96 fragments. In the DC pass, runs of 31, 15, 7, 3, 2 and 1
  // blocks alternate with single values; a run of "all" ends the rest.
  Decoder dec(64, 64);
  ASSERT_EQ(dec.d->totalFragments, 96);
  Vp3StreamBuilder b;
  b.KeyHeader(63);
  b.Put(0, 4);
  b.Put(0, 4);
  const struct { int token; uint32_t extra; int blocks; } runs[] = {
      {5, 15, 31}, {4, 7, 15}, {3, 3, 7}, {2, 0, 3}, {1, 0, 2}, {0, 0, 1}};
  std::vector<int> valued;  // coded-list indexes that received a value
  int index = 0;
  for (const auto& run : runs) {
    b.Token(0, run.token, run.extra);
    index += run.blocks;
    b.Token(0, 9);
    valued.push_back(index++);
  }
  b.Token(0, 6, 0);  // every remaining fragment
  b.Put(0, 4);
  b.Put(0, 4);
  b.Token(Vp3AcTable(1, 0), 6, 0);  // and every fragment still open
  dec.Decode(b.Bytes());
  ASSERT_EQ(dec.d->codedCount, 96);
  for (int i = 0; i < 96; ++i) {
    const int f = dec.d->codedList[i];
    bool hasValue = std::find(valued.begin(), valued.end(), i) != valued.end();
    EXPECT_EQ(dec.d->tokenCount[f], hasValue ? 1 : 0) << "coded index " << i;
    EXPECT_EQ(dec.d->tokenPosition[f], 64);
  }
}

TEST(Vp3Tokens, LongestExplicitRunSpans4095Blocks) {
  Decoder dec(512, 512);
  ASSERT_EQ(dec.d->totalFragments, 6144);
  Vp3StreamBuilder b;
  b.KeyHeader(63);
  b.Put(0, 4);
  b.Put(0, 4);
  b.Token(0, 6, 4095);
  b.Token(0, 9);  // coded index 4095
  b.Token(0, 6, 0);  // the rest
  b.Put(0, 4);
  b.Put(0, 4);
  b.Token(Vp3AcTable(1, 0), 0);
  dec.Decode(b.Bytes());
  for (int i = 0; i < 6144; ++i) {
    const int f = dec.d->codedList[i];
    ASSERT_EQ(dec.d->tokenCount[f], i == 4095 ? 1 : 0) << "coded index " << i;
  }
}

TEST(Vp3Tokens, FragmentsEndedInTheDcPassTakeThePredictedDc) {
  const int dc = 20;
  const int qi = 30;
  Vp3StreamBuilder b;
  b.KeyHeader(qi);
  b.Put(0, 4);
  b.Put(0, 4);
  b.Token(0, 19, static_cast<uint32_t>(dc - 13));
  b.Token(0, 3, 1);
  b.Put(0, 8);
  b.Token(Vp3AcTable(1, 0), 0);
  Decoder dec(16, 16);
  dec.Decode(b.Bytes());
  // Every luma fragment predicts 20 from its neighbours; chroma restarts at 0.
  int dcFactor = kVp3DcScale[qi] * kVp3IntraLumaBase[0] / 100 * 4;
  int luma = 128 + ((dc * dcFactor + 15) >> 5);
  Vp3FrameDescription pic{};
  Vp3GetFrame(dec.d, &pic);
  for (int r = 0; r < 16; ++r)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(pic.luma[r * static_cast<int>(pic.lumaStride) + x], luma) << r << "," << x;
  for (int r = 0; r < 8; ++r) {
    for (int x = 0; x < 8; ++x) {
      ASSERT_EQ(pic.chromaB[r * static_cast<int>(pic.chromaStride) + x], 128);
      ASSERT_EQ(pic.chromaR[r * static_cast<int>(pic.chromaStride) + x], 128);
    }
  }
  for (int f = 0; f < 4; ++f) EXPECT_EQ(dec.Coefficient(f, 0), dc) << f;
}

namespace {

// Inter frames at 32 x 32 (one superblock per plane, four macroblocks) whose
// fragments all carry no coefficients, so each picture is its prediction.
struct MacroblockPlan {
  int mode;
  std::vector<Vp3MotionVector> vectors;  // as written: 1, or 4 for mode 7
};

enum class Scheme { kLiteral, kCustom, kFixed6 };

std::vector<uint8_t> InterFrame(const std::vector<MacroblockPlan>& mbs, Scheme scheme, bool fixedVectors,
                                const std::vector<int>* lumaFlags = nullptr) {
  Vp3StreamBuilder b;
  b.InterHeader(63);
  if (!lumaFlags) {
    b.LongRunFlags({0, 0, 0});
    b.LongRunFlags({1, 1, 1});
  } else {
    b.LongRunFlags({1, 0, 0});
    b.LongRunFlags({1, 1});
    b.ShortRunFlags(*lumaFlags);
  }
  // Mode alphabets: a custom one (reverse order) or fixed alphabet 6.
  static const int kCustom[8] = {7, 6, 5, 4, 3, 2, 1, 0};  // place -> mode
  if (scheme == Scheme::kLiteral) {
    b.Put(7, 3);
  } else if (scheme == Scheme::kCustom) {
    b.Put(0, 3);
    for (int mode = 0; mode < 8; ++mode)
      for (int place = 0; place < 8; ++place)
        if (kCustom[place] == mode) b.Put(static_cast<uint32_t>(place), 3);
  } else {
    b.Put(6, 3);
  }
  for (const MacroblockPlan& mb : mbs) {
    if (scheme == Scheme::kLiteral) {
      b.Put(static_cast<uint32_t>(mb.mode), 3);
      continue;
    }
    int place = 0;
    for (int p = 0; p < 8; ++p) {
      int mode = scheme == Scheme::kCustom ? kCustom[p] : kVp3ModeAlphabets[5][p];
      if (mode == mb.mode) place = p;
    }
    for (int i = 0; i < place; ++i) b.Put(1, 1);
    if (place < 7) b.Put(0, 1);
  }
  b.Put(fixedVectors ? 1 : 0, 1);
  for (const MacroblockPlan& mb : mbs) {
    for (const Vp3MotionVector& v : mb.vectors) {
      if (fixedVectors) {
        b.FixedComponent(v.x);
        b.FixedComponent(v.y);
      } else {
        b.VariableComponent(v.x);
        b.VariableComponent(v.y);
      }
    }
  }
  b.Put(0, 8);
  b.Token(0, 6, 0);  // every fragment ends with no coefficients
  return b.Bytes();
}

uint32_t gSeed = 99;
uint8_t NextByte() {
  gSeed = gSeed * 1103515245u + 12345u;
  return static_cast<uint8_t>(gSeed >> 16);
}

// The prediction of one sample from a reference plane for a vector
// component pair given in units of 1 / (1 << shift) samples.
int Predict(const uint8_t* origin, int stride, int x, int y, Vp3MotionVector v, int shift) {
  auto split = [shift](int c, int* whole, int* second) {
    int m = c < 0 ? -c : c;
    int s = c < 0 ? -1 : 1;
    *whole = s * (m >> shift);
    *second = *whole + ((m & ((1 << shift) - 1)) ? s : 0);
  };
  int x1, x2, y1, y2;
  split(v.x, &x1, &x2);
  split(v.y, &y1, &y2);
  int a = origin[(y + y1) * stride + x + x1];
  int b = origin[(y + y2) * stride + x + x2];
  return (x1 == x2 && y1 == y2) ? a : (a + b) >> 1;
}

struct Expectation {
  int mode;
  Vp3MotionVector luma[4];  // raster order, lower row first
  Vp3MotionVector chroma;
  bool lumaCoded[4] = {true, true, true, true};
};

// Decodes `frame` over random reference frames and compares every sample with
// the prediction the expectations give.
void CheckPrediction(const std::vector<uint8_t>& frame, const Expectation (&mbs)[4]) {
  Decoder dec(32, 32);
  Vp3Decoder* d = dec.d;
  for (size_t i = 0; i < d->frameBytes; ++i) {
    d->lastFrame[i] = NextByte();
    d->goldenFrame[i] = NextByte();
  }
  std::vector<uint8_t> last(d->lastFrame, d->lastFrame + d->frameBytes);
  std::vector<uint8_t> golden(d->goldenFrame, d->goldenFrame + d->frameBytes);
  dec.Decode(frame);
  // Macroblock coding order: lower-left, upper-left, upper-right, lower-right.
  const int mbX[4] = {0, 0, 1, 1};
  const int mbY[4] = {0, 1, 1, 0};
  for (int m = 0; m < 4; ++m) {
    const Expectation& e = mbs[m];
    const bool useGolden = e.mode == kModeGoldenNoMv || e.mode == kModeGoldenMv;
    const std::vector<uint8_t>& ref = useGolden ? golden : last;
    for (int plane = 0; plane < 3; ++plane) {
      const Vp3Plane& p = d->planes[plane];
      const int blocks = plane == 0 ? 4 : 1;
      for (int i = 0; i < blocks; ++i) {
        const int bx = (plane == 0 ? mbX[m] * 16 + (i & 1) * 8 : mbX[m] * 8);
        const int by = (plane == 0 ? mbY[m] * 16 + (i >> 1) * 8 : mbY[m] * 8);
        const Vp3MotionVector v = plane == 0 ? e.luma[i] : e.chroma;
        const bool coded = plane != 0 || e.lumaCoded[i];
        for (int r = 0; r < 8; ++r) {
          for (int c = 0; c < 8; ++c) {
            const int x = bx + c;
            const int y = by + r;
            int want;
            if (!coded) {
              want = last[static_cast<size_t>(p.origin + y * p.stride + x)];
            } else if (e.mode == kModeIntra) {
              want = 128;
            } else {
              want = Predict(ref.data() + p.origin, p.stride, x, y, v, plane == 0 ? 1 : 2);
            }
            ASSERT_EQ(d->lastFrame[p.origin + y * p.stride + x], want)
                << "macroblock " << m << " plane " << plane << " block " << i << " at " << x << "," << y;
          }
        }
      }
    }
  }
}

Expectation Uniform(int mode, Vp3MotionVector v) { return {mode, {v, v, v, v}, v}; }

}  // namespace

TEST(Vp3Prediction, NewLastAndPriorLastVectorsWithLiteralModes) {
  const Vp3MotionVector v1{5, -3}, v2{-7, 12};
  auto frame = InterFrame({{kModeInterMv, {v1}}, {kModeInterMv, {v2}}, {kModeInterPriorLastMv, {}},
                           {kModeInterLastMv, {}}},
                          Scheme::kLiteral, false);
  const Expectation e[4] = {Uniform(kModeInterMv, v1), Uniform(kModeInterMv, v2),
                            Uniform(kModeInterPriorLastMv, v1), Uniform(kModeInterLastMv, v1)};
  CheckPrediction(frame, e);
}

TEST(Vp3Prediction, GoldenVectorFourVectorsAndSwapsWithCustomAlphabet) {
  const Vp3MotionVector g{31, -31};
  const Vp3MotionVector four[4] = {{1, -1}, {2, -2}, {3, -3}, {4, -4}};
  auto frame = InterFrame({{kModeGoldenMv, {g}},
                           {kModeInterFourMv, {four[0], four[1], four[2], four[3]}},
                           {kModeInterLastMv, {}},
                           {kModeInterPriorLastMv, {}}},
                          Scheme::kCustom, true);
  // The golden vector leaves last and prior-last alone; four vectors make
  // the fourth the last one; chroma takes the rounded mean (2.5 -> 3).
  const Expectation e[4] = {Uniform(kModeGoldenMv, g),
                            {kModeInterFourMv, {four[0], four[1], four[2], four[3]}, {3, -3}},
                            Uniform(kModeInterLastMv, four[3]),
                            Uniform(kModeInterPriorLastMv, {0, 0})};
  CheckPrediction(frame, e);
}

TEST(Vp3Prediction, CopiesIntraAndLongVectorsWithFixedAlphabet) {
  const Vp3MotionVector v{-16, 17};
  auto frame = InterFrame({{kModeInterNoMv, {}}, {kModeIntra, {}}, {kModeGoldenNoMv, {}}, {kModeInterMv, {v}}},
                          Scheme::kFixed6, false);
  const Expectation e[4] = {Uniform(kModeInterNoMv, {0, 0}), Uniform(kModeIntra, {0, 0}),
                            Uniform(kModeGoldenNoMv, {0, 0}), Uniform(kModeInterMv, v)};
  CheckPrediction(frame, e);
}

TEST(Vp3Prediction, EveryVariableLengthVectorForm) {
  const Vp3MotionVector four[4] = {{0, 1}, {-1, 2}, {-2, 3}, {-3, 31}};
  const Vp3MotionVector more[4] = {{-4, 7}, {8, -15}, {-29, 16}, {6, -5}};
  auto frame = InterFrame({{kModeInterFourMv, {four[0], four[1], four[2], four[3]}},
                           {kModeInterFourMv, {more[0], more[1], more[2], more[3]}},
                           {kModeInterNoMv, {}},
                           {kModeInterPriorLastMv, {}}},
                          Scheme::kLiteral, false);
  // Means: (-6 -> -2, 37 -> 9) and (-19 -> -5, 3 -> 1); the last macroblock
  // takes the prior-last vector, the first macroblock's fourth vector.
  const Expectation e[4] = {{kModeInterFourMv, {four[0], four[1], four[2], four[3]}, {-2, 9}},
                            {kModeInterFourMv, {more[0], more[1], more[2], more[3]}, {-5, 1}},
                            Uniform(kModeInterNoMv, {0, 0}),
                            Uniform(kModeInterPriorLastMv, four[3])};
  CheckPrediction(frame, e);
}

TEST(Vp3Prediction, FourVectorsAreReadForAnUncodedLumaFragment) {
  const Vp3MotionVector four[4] = {{1, 3}, {5, 7}, {-9, 2}, {5, -2}};
  // Luma flags in coding order: the lower-right fragment of the first
  // macroblock is not coded.
  std::vector<int> flags(16, 1);
  flags[1] = 0;
  auto frame = InterFrame({{kModeInterFourMv, {four[0], four[1], four[2], four[3]}},
                           {kModeInterNoMv, {}},
                           {kModeInterNoMv, {}},
                           {kModeInterNoMv, {}}},
                          Scheme::kLiteral, false, &flags);
  Expectation first{kModeInterFourMv, {four[0], four[1], four[2], four[3]}, {1, 3}};
  first.lumaCoded[1] = false;
  const Expectation e[4] = {first, Uniform(kModeInterNoMv, {0, 0}), Uniform(kModeInterNoMv, {0, 0}),
                            Uniform(kModeInterNoMv, {0, 0})};
  CheckPrediction(frame, e);
}

TEST(Vp3Frames, EmptyInterFrameLeavesThePictureAndGoldenFrame) {
  Decoder dec(32, 32);
  Vp3StreamBuilder key;
  key.KeyHeader(10);
  key.Put(0, 8);
  for (int i = 0; i < 24; ++i) key.Token(0, 19, static_cast<uint32_t>(i % 8));  // DC 13..20
  key.Put(0, 8);
  key.Token(Vp3AcTable(1, 0), 6, 0);
  dec.Decode(key.Bytes());
  std::vector<uint8_t> last(dec.d->lastFrame, dec.d->lastFrame + dec.d->frameBytes);
  std::vector<uint8_t> golden(dec.d->goldenFrame, dec.d->goldenFrame + dec.d->frameBytes);
  Vp3StreamBuilder empty;
  empty.InterHeader(10);
  empty.LongRunFlags({0, 0, 0});
  empty.LongRunFlags({0, 0, 0});
  empty.Put(7, 3);
  empty.Put(1, 1);
  empty.Put(0, 8);
  dec.Decode(empty.Bytes());
  EXPECT_EQ(dec.d->codedCount, 0);
  // The picture is unchanged; only the border is extended again, now from
  // the loop-filtered edge samples.
  for (const Vp3Plane& p : dec.d->planes)
    for (int r = 0; r < p.height; ++r)
      ASSERT_EQ(std::memcmp(dec.d->lastFrame + p.origin + r * p.stride, last.data() + p.origin + r * p.stride,
                            static_cast<size_t>(p.width)),
                0);
  EXPECT_EQ(std::memcmp(dec.d->goldenFrame, golden.data(), golden.size()), 0);
  // The golden frame's border was extended from the filtered picture.
  const Vp3Plane& y = dec.d->planes[0];
  EXPECT_EQ(dec.d->lastFrame[y.origin - 1], dec.d->goldenFrame[y.origin - 1]);
}

TEST(Vp3Frames, KeyFrameRefreshesGoldenAndStaleModesDoNotSurvive) {
  // A key frame exchanges buffers and copies into the golden frame; the next
  // inter frame codes only chroma, whose macroblock has no coded luma, so it
  // must be predicted as "inter, no vector" from the last frame.
  Decoder dec(32, 32);
  Vp3StreamBuilder key;
  key.KeyHeader(63);
  key.Put(0, 8);
  for (int i = 0; i < 24; ++i) key.Token(0, 19, static_cast<uint32_t>(i % 8));
  key.Put(0, 8);
  key.Token(Vp3AcTable(1, 0), 6, 0);
  uint8_t* before = dec.d->lastFrame;
  dec.Decode(key.Bytes());
  EXPECT_NE(dec.d->lastFrame, before);
  Vp3FrameDescription pic{};
  Vp3GetFrame(dec.d, &pic);
  const int lumaOrigin = dec.d->planes[0].origin;
  for (int r = 0; r < 32; ++r)
    for (int x = 0; x < 32; ++x)
      ASSERT_EQ(dec.d->goldenFrame[lumaOrigin + r * 64 + x], pic.luma[r * 64 + x]);
  // Give every fragment a stale golden mode, as an earlier frame might have.
  for (int f = 0; f < dec.d->totalFragments; ++f) dec.d->mode[f] = kModeGoldenNoMv;
  for (size_t i = 0; i < dec.d->frameBytes; ++i) dec.d->goldenFrame[i] = 0;
  std::vector<uint8_t> last(dec.d->lastFrame, dec.d->lastFrame + dec.d->frameBytes);
  Vp3StreamBuilder inter;
  inter.InterHeader(63);
  inter.LongRunFlags({0, 1, 1});  // luma superblock uncoded, chroma partly
  inter.LongRunFlags({0});
  inter.ShortRunFlags({1, 0, 0, 0, 1, 0, 0, 0});  // first chroma fragment of each plane
  inter.Put(7, 3);
  inter.Put(1, 1);
  inter.Put(0, 8);
  inter.Token(0, 6, 0);
  dec.Decode(inter.Bytes());
  EXPECT_EQ(dec.d->codedCount, 2);
  EXPECT_EQ(std::memcmp(dec.d->lastFrame, last.data(), last.size()), 0);
}

TEST(Vp3Frames, QualityIndexes48AndAboveAreNotLoopFiltered) {
  // Flat blocks of nearby levels: the loop filter softens their edges unless
  // the frame's quality index is 48 or more.
  auto decodeAndCountRoughBlocks = [](int qi) {
    Decoder dec(32, 32);
    Vp3StreamBuilder key;
    key.KeyHeader(qi);
    key.Put(0, 8);
    for (int i = 0; i < 24; ++i) key.Token(0, 13 + (i * 5) % 4, static_cast<uint32_t>(i & 1));  // DC +-3..6
    key.Put(0, 8);
    key.Token(Vp3AcTable(1, 0), 6, 0);
    dec.Decode(key.Bytes());
    Vp3FrameDescription pic{};
    Vp3GetFrame(dec.d, &pic);
    int rough = 0;
    for (int by = 0; by < 32; by += 8) {
      for (int bx = 0; bx < 32; bx += 8) {
        const uint8_t* block = pic.luma + by * static_cast<int>(pic.lumaStride) + bx;
        bool flat = true;
        for (int r = 0; r < 8; ++r)
          for (int c = 0; c < 8; ++c) flat &= block[r * static_cast<int>(pic.lumaStride) + c] == block[0];
        rough += !flat;
      }
    }
    return rough;
  };
  EXPECT_GT(decodeAndCountRoughBlocks(20), 0);
  EXPECT_GT(decodeAndCountRoughBlocks(47), 0);
  EXPECT_EQ(decodeAndCountRoughBlocks(48), 0);
  EXPECT_EQ(decodeAndCountRoughBlocks(63), 0);
}

TEST(Vp3Frames, GoldenFrameTakesTheBorderOfTheFinalPicture) {
  // After a key frame the golden frame is the last frame's picture with its
  // border extended from that picture: extended again where the loop filter
  // ran after the border (quality index 10), the last frame's own bytes where
  // it did not (63).
  for (const int qi : {10, 63}) {
    Decoder dec(32, 32);
    Vp3StreamBuilder key;
    key.KeyHeader(qi);
    key.Put(0, 8);
    for (int i = 0; i < 24; ++i) key.Token(0, 19, static_cast<uint32_t>((i * 3) % 8));
    key.Put(0, 8);
    key.Token(Vp3AcTable(1, 0), 6, 0);
    dec.Decode(key.Bytes());
    std::vector<uint8_t> want(dec.d->lastFrame, dec.d->lastFrame + dec.d->frameBytes);
    for (const Vp3Plane& p : dec.d->planes)
      Vp3ExtendPlaneReference(want.data() + p.origin, p.stride, p.width, p.height, p.border);
    EXPECT_EQ(std::memcmp(dec.d->goldenFrame, want.data(), want.size()), 0) << "quality index " << qi;
    if (qi == 63) {
      EXPECT_EQ(std::memcmp(dec.d->goldenFrame, dec.d->lastFrame, want.size()), 0);
    }
  }
}
