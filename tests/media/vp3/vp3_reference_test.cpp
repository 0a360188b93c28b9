// Comparison with the reference codec: the test-content encoder makes
// streams and the reference decoder's pictures; ours must match them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <unistd.h>
#include <string>
#include <vector>

#include "media/vp3/vp3_decoder.h"
#include "media/vp3/vp3_instance.h"
#include "tools/vp3dec/vp3_stream_file.h"

namespace {

// Runs an external encoder to get a stream file and the raw pictures expected from it, then
// decodes the stream in-process and compares the results. Check decodes each stream twice, with
// decoders differing only in whether filtering comes before border extension, and holds one to
// exact equality and the other to exact key frames and a PSNR floor. The two later tests feed the
// same frames to a pair of decoders with different token readers and compare their internal state
// after each frame. Inter frames build on earlier pictures, so a decoder must see its frames in
// order.
struct Config {
  int w, h;
  const char* pattern;
  int quality;
  // Keep this well below the 12 frames Encode asks for, because Check demands at least two key
  // frames.
  int keyint;
};

struct Run {
  Vp3StreamFile stream;
  std::vector<uint8_t> reference;  // planar 4:2:0, top-down
};

// Returns false when the command fails or when either output file cannot be read or parsed.
// Picture sizes are not compared here; Check does that.
bool Encode(const Config& c, Run* run) {
  const std::string dir = testing::TempDir();
  // The process id and all the settings go into the file names, so test processes running side by
  // side in one temporary directory do not overwrite each other's output.
  const std::string tag = std::to_string(getpid()) + "_" + std::to_string(c.w) + "x" + std::to_string(c.h) + "_" + c.pattern + "_" +
                          std::to_string(c.quality) + "_" + std::to_string(c.keyint);
  const std::string out = dir + "/vp3ref_" + tag + ".vp3s";
  const std::string ref = dir + "/vp3ref_" + tag + ".yuv";
  const std::string command = std::string(VP3ENC_PATH) + " --size " + std::to_string(c.w) + "x" +
                              std::to_string(c.h) + " --frames 12 --pattern " + c.pattern + " --quality " +
                              std::to_string(c.quality) + " --keyint " + std::to_string(c.keyint) + " " + out +
                              " --ref " + ref;
  if (std::system(command.c_str()) != 0) return false;
  std::vector<uint8_t> bytes;
  std::string error;
  bool ok = Vp3ReadWholeFile(out, &bytes) && Vp3ParseStream(bytes, &run->stream, &error) &&
            Vp3ReadWholeFile(ref, &run->reference);
  // Both files are already in memory or have failed to load, so they are removed in either case.
  std::remove(out.c_str());
  std::remove(ref.c_str());
  return ok;
}

// Decodes every frame; returns the pictures in the reference layout.
std::vector<std::vector<uint8_t>> Decode(const Run& run, bool filterBeforeBorder) {
  std::vector<std::vector<uint8_t>> pictures;
  Vp3Decoder* d = nullptr;
  // An empty result signals failed creation; Check notices it by comparing the picture count with
  // the frame count.
  if (!Vp3Create(&d, static_cast<int>(run.stream.width), static_cast<int>(run.stream.height))) return pictures;
  // Set before the first frame, since every later inter frame inherits the effects of the order
  // used.
  Vp3SetFilterBeforeBorder(d, filterBeforeBorder);
  const int w = static_cast<int>(run.stream.width);
  const int h = static_cast<int>(run.stream.height);
  for (const auto& frame : run.stream.frames) {
    Vp3DecodeFrame(d, frame.data(), static_cast<uint32_t>(frame.size()));
    Vp3FrameDescription pic{};
    Vp3GetFrame(d, &pic);
    std::vector<uint8_t> out;
    auto plane = [&out](const uint8_t* origin, int stride, int pw, int ph) {
      // The decoder's rows run bottom-up and the reference's top-down, so copying starts at the
      // last row. Only pw bytes per row are taken, which leaves out the border included in the
      // stride.
      for (int r = ph - 1; r >= 0; --r) out.insert(out.end(), origin + r * stride, origin + r * stride + pw);
    };
    // Plane order and sizes must match the reference file: 64x48 gives 3072 + 768 + 768 = 4608
    // bytes, the pictureBytes of Check.
    plane(pic.luma, static_cast<int>(pic.lumaStride), w, h);
    plane(pic.chromaB, static_cast<int>(pic.chromaStride), w / 2, h / 2);
    plane(pic.chromaR, static_cast<int>(pic.chromaStride), w / 2, h / 2);
    pictures.push_back(out);
  }
  Vp3Destroy(&d);
  return pictures;
}

// Decodes one frame with both decoders (b reads its tokens the plain way) and
// expects the same tokens, bit position and picture.
void DecodeBothWays(Vp3Decoder* a, Vp3Decoder* b, const std::vector<uint8_t>& frame) {
  Vp3DecodeFrame(a, frame.data(), static_cast<uint32_t>(frame.size()));
  Vp3DecodeFrame(b, frame.data(), static_cast<uint32_t>(frame.size()));
  // The counts must agree first, because the loop walks a's list for both decoders.
  ASSERT_EQ(a->codedCount, b->codedCount);
  for (int k = 0; k < a->codedCount; ++k) {
    const int f = a->codedList[k];
    ASSERT_EQ(a->tokenCount[f], b->tokenCount[f]) << "fragment " << f;
    ASSERT_EQ(a->tokenPosition[f], b->tokenPosition[f]) << "fragment " << f;
    ASSERT_EQ(std::memcmp(&a->coefficients[f * 64], &b->coefficients[f * 64], 128), 0) << "fragment " << f;
  }
  // Catches a reader that takes too many or too few bits even though the coefficients came out
  // equal.
  ASSERT_EQ(Vp3BitsTaken(&a->reader, frame.data()), Vp3BitsTaken(&b->reader, frame.data()));
  ASSERT_EQ(std::memcmp(a->lastFrame, b->lastFrame, static_cast<size_t>(a->frameBytes)), 0);
}

// Identical input returns 99 instead of dividing by zero. An error of 8 in every sample gives
// about 30.07 dB, just above the floor used in Check; an error of 9 falls below it.
double LumaPsnr(const uint8_t* a, const uint8_t* b, size_t n) {
  double se = 0;
  for (size_t i = 0; i < n; ++i) se += (a[i] - b[i]) * (a[i] - b[i]);
  return se == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 * static_cast<double>(n) / se);
}

void Check(const Config& c) {
  SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " " + c.pattern + " quality " +
               std::to_string(c.quality));
  Run run;
  ASSERT_TRUE(Encode(c, &run));
  const size_t pictureBytes = static_cast<size_t>(c.w * c.h * 3 / 2);
  // Must hold before the loop forms pointers into the reference at f * pictureBytes.
  ASSERT_EQ(run.reference.size(), pictureBytes * run.stream.frames.size());
  const auto otherOrder = Decode(run, true);
  const auto gameOrder = Decode(run, false);
  ASSERT_EQ(otherOrder.size(), run.stream.frames.size());
  ASSERT_EQ(gameOrder.size(), run.stream.frames.size());
  double worst = 99.0;
  int keyFrames = 0;
  for (size_t f = 0; f < run.stream.frames.size(); ++f) {
    const uint8_t* ref = run.reference.data() + f * pictureBytes;
    // A clear top bit in the first byte marks a key frame; an empty frame has no such byte and is
    // judged as an inter frame.
    const bool key = !run.stream.frames[f].empty() && (run.stream.frames[f][0] & 0x80) == 0;
    // Filtering before the border is extended gives the reference exactly.
    EXPECT_EQ(std::memcmp(otherOrder[f].data(), ref, pictureBytes), 0) << "frame " << f;
    if (key) {
      ++keyFrames;
      // A key frame does not predict from earlier pictures, so the order of filter and border
      // cannot change its visible part.
      EXPECT_EQ(std::memcmp(gameOrder[f].data(), ref, pictureBytes), 0) << "key frame " << f;
    } else {
      // Luma comes first in each picture, so a length of w * h confines the measure to that plane.
      double psnr = LumaPsnr(gameOrder[f].data(), ref, static_cast<size_t>(c.w * c.h));
      worst = std::min(worst, psnr);
      EXPECT_GE(psnr, 30.0) << "inter frame " << f;
    }
  }
  // Without this, a stream lacking key frames would pass with the exact comparison never made.
  EXPECT_GE(keyFrames, 2);
  std::printf("  %dx%d %s quality %d: %d key frames exact, worst inter-frame PSNR-Y %.2f dB in the game's order\n",
              c.w, c.h, c.pattern, c.quality, keyFrames, worst);
}

}  // namespace

TEST(Vp3Reference, PanningAtEverySizeAndSeveralQualities) {
  for (int quality : {5, 30, 63}) {
    Check({176, 144, "pan", quality, 6});
    Check({192, 144, "pan", quality, 6});
    Check({64, 48, "pan", quality, 6});
  }
}

TEST(Vp3Reference, MovingObjectAndNoise) {
  for (int quality : {10, 45}) {
    Check({176, 144, "moving", quality, 6});
    Check({64, 48, "noise", quality, 6});
    Check({192, 144, "noise", quality, 6});
  }
}

// The token decoding reads every position's tokens first and hands them out
// fragment by fragment; the plain pass over the open fragments per position
// must give the same coefficients, counts, bit position and pictures, for
// sound streams and for damaged ones (bytes changed, frames cut short).
TEST(Vp3Reference, TokenQueueMatchesThePassOverOpenFragments) {
  // The fixed seed makes the damage repeatable, and the shift drops the low bits, which have short
  // periods in this kind of generator.
  uint32_t state = 11;
  auto next = [&state]() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  int compared = 0;
  for (const Config& c : {Config{176, 144, "pan", 48, 4}, Config{176, 144, "moving", 63, 3},
                          Config{64, 48, "noise", 20, 2}, Config{192, 144, "noise", 60, 5}}) {
    SCOPED_TRACE(std::string(c.pattern) + " quality " + std::to_string(c.quality));
    ::Run run;
    ASSERT_TRUE(Encode(c, &run));
    // Pass 0 leaves the frames intact, pass 1 changes bytes and pass 2 shortens frames. Each pass
    // starts with new decoders, so damage does not carry over from one to the next.
    for (int damage = 0; damage < 3; ++damage) {
      Vp3Decoder* a = nullptr;
      Vp3Decoder* b = nullptr;
      ASSERT_EQ(Vp3Create(&a, c.w, c.h), 1);
      ASSERT_EQ(Vp3Create(&b, c.w, c.h), 1);
      b->kernels.decodeTokens = Vp3DecodeTokensByPass;
      for (size_t i = 0; i < run.stream.frames.size(); ++i) {
        std::vector<uint8_t> frame = run.stream.frames[i];
        if (damage == 1 && frame.size() > 8) {
          // Positions start at 2, which spares the frame type and quality index in the first byte.
          // The XOR value is 1 to 255, so no single hit leaves its byte unchanged.
          for (int k = 0; k < 6; ++k) frame[2 + next() % (frame.size() - 2)] ^= static_cast<uint8_t>(1 + next() % 255);
        } else if (damage == 2 && frame.size() > 4) {
          // The new length lies between 2 and size - 1, so at least one byte is lost: 10 bytes
          // become 2 to 9.
          frame.resize(2 + next() % (frame.size() - 2));
        }
        // A fatal assertion in the helper only returns from the helper; this wrapper ends the test
        // as well.
        ASSERT_NO_FATAL_FAILURE(DecodeBothWays(a, b, frame)) << "frame " << i;
        ++compared;
      }
      Vp3Destroy(&a);
      Vp3Destroy(&b);
    }
  }
  // Four configurations, three passes and 12 frames make 144 comparisons, so a short stream cannot
  // pass unnoticed.
  EXPECT_GE(compared, 4 * 3 * 12);
}

// Random bits after a frame header: the table choices, tokens and extra bits
// cover every code table (and, in inter frames, random block maps, modes and
// vectors); the lookup reading and the plain reading must agree.
TEST(Vp3Reference, TokenLookupMatchesThePlainReadingOnRandomBits) {
  uint32_t state = 5;
  auto next = [&state]() {
    state = state * 1103515245u + 12345u;
    return static_cast<uint8_t>(state >> 16);
  };
  for (const int size : {16, 64}) {
    Vp3Decoder* a = nullptr;
    Vp3Decoder* b = nullptr;
    ASSERT_EQ(Vp3Create(&a, size, size), 1);
    ASSERT_EQ(Vp3Create(&b, size, size), 1);
    b->kernels.decodeTokens = Vp3DecodeTokensByPass;
    for (int n = 0; n < 600; ++n) {
      // Frame 0 is a key frame, so the inter frames that follow have a picture to predict from.
      const bool key = n % 3 == 0;
      // Key header: type 0, a spare bit, quality index 40-63, 8 bits, version 1, 3 bits.
      std::vector<uint8_t> frame = key ? std::vector<uint8_t>{static_cast<uint8_t>(40 + n % 24), 0, 0x08}
                                       : std::vector<uint8_t>{static_cast<uint8_t>(0x80 | (40 + n % 24))};
      const size_t length = size == 16 ? 40 + next() % 80 : 200 + next() % 600;
      while (frame.size() < length) frame.push_back(next());
      ASSERT_NO_FATAL_FAILURE(DecodeBothWays(a, b, frame)) << "size " << size << " frame " << n;
    }
    Vp3Destroy(&a);
    Vp3Destroy(&b);
  }
}
