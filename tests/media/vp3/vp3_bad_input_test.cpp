// Damaged frames: truncated and random bytes decode to some picture without
// reading or writing outside the decoder's buffers (the sanitizer build
// checks the accesses), and bytes past the end read as zero.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "media/vp3/vp3_instance.h"
#include "tests/media/vp3/vp3_stream_builder.h"

namespace {

uint32_t gState = 2024;
uint8_t Random() {
  gState = gState * 1664525u + 1013904223u;
  return static_cast<uint8_t>(gState >> 24);
}

// A 64 x 48 key frame with some texture, built from random tokens that are
// all valid.
std::vector<uint8_t> TexturedKeyFrame() {
  Vp3StreamBuilder b;
  b.KeyHeader(40);
  b.Put(0, 8);
  const int fragments = 48 + 2 * 12;
  for (int i = 0; i < fragments; ++i) b.Token(0, 17 + i % 5, static_cast<uint32_t>(i));
  b.Put(0x35, 8);
  for (int i = 0; i < fragments; ++i) b.Token(Vp3AcTable(1, i < 48 ? 3 : 5), 9 + i % 14, static_cast<uint32_t>(i & 1));
  b.Token(Vp3AcTable(2, 3), 6, 0);
  return b.Bytes();
}

std::vector<uint8_t> Picture(Vp3Decoder* d) {
  std::vector<uint8_t> out;
  Vp3FrameDescription pic{};
  Vp3GetFrame(d, &pic);
  for (int r = 0; r < d->height; ++r)
    out.insert(out.end(), pic.luma + r * static_cast<int>(pic.lumaStride), pic.luma + r * static_cast<int>(pic.lumaStride) + d->width);
  for (uint8_t* plane : {pic.chromaB, pic.chromaR})
    for (int r = 0; r < d->height / 2; ++r)
      out.insert(out.end(), plane + r * static_cast<int>(pic.chromaStride), plane + r * static_cast<int>(pic.chromaStride) + d->width / 2);
  return out;
}

}  // namespace

TEST(Vp3BadInput, TruncatedFramesDecodeAsIfZeroPadded) {
  const std::vector<uint8_t> frame = TexturedKeyFrame();
  ASSERT_GT(frame.size(), 40u);
  for (size_t keep = 0; keep <= frame.size(); keep += (keep < 24 ? 1 : 7)) {
    // The truncated frame is handed over in a buffer of exactly its size.
    std::vector<uint8_t> truncated(frame.begin(), frame.begin() + static_cast<long>(keep));
    std::vector<uint8_t> padded = truncated;
    padded.resize(frame.size() + 64, 0);
    Vp3Decoder* a = nullptr;
    Vp3Decoder* b = nullptr;
    ASSERT_EQ(Vp3Create(&a, 64, 48), 1);
    ASSERT_EQ(Vp3Create(&b, 64, 48), 1);
    EXPECT_EQ(Vp3DecodeFrame(a, truncated.empty() ? nullptr : truncated.data(), static_cast<uint32_t>(keep)), 0);
    Vp3DecodeFrame(b, padded.data(), static_cast<uint32_t>(padded.size()));
    EXPECT_EQ(Picture(a), Picture(b)) << "kept " << keep << " bytes";
    // An inter frame cut short after a key frame.
    Vp3DecodeFrame(a, frame.data(), static_cast<uint32_t>(frame.size()));
    std::vector<uint8_t> inter(truncated);
    if (!inter.empty()) inter[0] |= 0x80;
    Vp3DecodeFrame(a, inter.empty() ? nullptr : inter.data(), static_cast<uint32_t>(inter.size()));
    Vp3Destroy(&a);
    Vp3Destroy(&b);
  }
}

TEST(Vp3BadInput, RandomFramesNeverLeaveTheBuffers) {
  const int sizes[][2] = {{16, 16}, {64, 48}, {48, 80}};
  for (const auto& size : sizes) {
    Vp3Decoder* d = nullptr;
    ASSERT_EQ(Vp3Create(&d, size[0], size[1]), 1);
    for (int n = 0; n < 150; ++n) {
      std::vector<uint8_t> bytes(static_cast<size_t>(1 + Random() % 200 + (n % 10 == 0 ? 3000 : 0)));
      for (uint8_t& byte : bytes) byte = Random();
      if (n % 3 == 0) bytes[0] &= 0x7F;  // key frames too
      if (n % 7 == 0) std::memset(bytes.data() + 1, 0xFF, bytes.size() - 1);
      Vp3DecodeFrame(d, bytes.data(), static_cast<uint32_t>(bytes.size()));
      Vp3FrameDescription pic{};
      Vp3GetFrame(d, &pic);
      ASSERT_NE(pic.luma, nullptr);
    }
    Vp3DecodeFrame(d, nullptr, 0);
    Vp3DecodeFrame(d, nullptr, 100);  // no bytes behind a non-zero size
    Vp3Destroy(&d);
  }
}

TEST(Vp3BadInput, InterFrameBeforeAnyKeyFrameAndCallsWithoutInstance) {
  Vp3Decoder* d = nullptr;
  ASSERT_EQ(Vp3Create(&d, 32, 32), 1);
  const uint8_t allOnes[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                               0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  Vp3DecodeFrame(d, allOnes, sizeof(allOnes));
  Vp3Destroy(&d);
  EXPECT_EQ(Vp3DecodeFrame(nullptr, allOnes, sizeof(allOnes)), 0);
  Vp3GetFrame(nullptr, nullptr);
}
