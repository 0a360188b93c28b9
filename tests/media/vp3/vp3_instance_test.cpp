// Decoder geometry, creation limits, shared tables and the frame header.
#include <gtest/gtest.h>

#include <vector>

#include "media/vp3/vp3_instance.h"
#include "tests/media/vp3/vp3_stream_builder.h"

TEST(Vp3Geometry, CountsStridesAndOriginsForTheMovieSizes) {
  struct Case {
    int w, h;
    int lumaFragments, chromaFragments, superblocks, lumaSuperblocks, chromaSuperblocks, lumaStride, chromaStride;
  };
  const Case cases[] = {
      {192, 144, 432, 108, 48, 30, 9, 224, 112},
      {176, 144, 396, 99, 48, 30, 9, 208, 104},
      {64, 48, 48, 12, 6, 4, 1, 96, 48},
  };
  for (const Case& c : cases) {
    Vp3Decoder* d = nullptr;
    ASSERT_EQ(Vp3Create(&d, c.w, c.h), 1);
    EXPECT_EQ(d->lumaFragments, c.lumaFragments);
    EXPECT_EQ(d->chromaFragments, c.chromaFragments);
    EXPECT_EQ(d->totalFragments, c.lumaFragments + 2 * c.chromaFragments);
    EXPECT_EQ(d->totalSuperblocks, c.superblocks);
    EXPECT_EQ(d->lumaSuperblocks, c.lumaSuperblocks);
    EXPECT_EQ(d->chromaSuperblocks, c.chromaSuperblocks);
    EXPECT_EQ(d->planes[0].stride, c.lumaStride);
    EXPECT_EQ(d->planes[1].stride, c.chromaStride);
    EXPECT_EQ(d->planes[0].origin, (c.w + 33) * 16);
    EXPECT_EQ(d->lumaMacroblocks, (c.w / 16) * (c.h / 16));

    // Every fragment appears exactly once in the superblock map; the rest is -1.
    std::vector<int> seen(static_cast<size_t>(d->totalFragments), 0);
    int outside = 0;
    for (int i = 0; i < d->totalSuperblocks * 16; ++i) {
      int f = d->superblockMap[i];
      if (f < 0) {
        ++outside;
        continue;
      }
      ASSERT_LT(f, d->totalFragments);
      ++seen[static_cast<size_t>(f)];
    }
    for (int s : seen) EXPECT_EQ(s, 1);
    EXPECT_EQ(outside, d->totalSuperblocks * 16 - d->totalFragments);

    // The description points at the picture origins inside the last frame.
    Vp3FrameDescription desc{};
    Vp3GetFrame(d, &desc);
    EXPECT_EQ(desc.height, static_cast<uint32_t>(c.h));
    EXPECT_EQ(desc.lumaStride, static_cast<uint32_t>(c.lumaStride));
    EXPECT_EQ(desc.chromaStride, static_cast<uint32_t>(c.chromaStride));
    EXPECT_EQ(desc.luma, d->lastFrame + (c.w + 33) * 16);
    EXPECT_EQ(desc.chromaB - d->lastFrame, (c.h + 32) * c.lumaStride + 8 * c.chromaStride + 8);
    EXPECT_EQ(desc.chromaR - desc.chromaB, (c.h + 32) * c.lumaStride / 4);
    EXPECT_EQ(Vp3Destroy(&d), 1);
    EXPECT_EQ(d, nullptr);
  }
}

TEST(Vp3Geometry, SuperblockMapOf192x144) {
  Vp3Decoder* d = nullptr;
  ASSERT_EQ(Vp3Create(&d, 192, 144), 1);
  // Top row of luma superblocks covers fragment rows 16-17 only: the upper
  // quadrants (slots 8-15) lie outside the picture.
  const int32_t* topLeft = &d->superblockMap[(4 * 6) * 16];
  EXPECT_EQ(topLeft[0], 16 * 24 + 0);
  EXPECT_EQ(topLeft[1], 16 * 24 + 1);
  EXPECT_EQ(topLeft[2], 17 * 24 + 0);
  EXPECT_EQ(topLeft[4], 16 * 24 + 2);
  for (int slot = 8; slot < 16; ++slot) EXPECT_EQ(topLeft[slot], -1);
  // First chroma superblock: 12 x 9 fragments, so its third column exists.
  const int32_t* chroma = &d->superblockMap[30 * 16];
  EXPECT_EQ(chroma[0], 432);
  EXPECT_EQ(chroma[15], 432 + 3 * 12 + 3);
  Vp3Destroy(&d);
}

TEST(Vp3Create, RejectsSizesItCannotHold) {
  const int sizes[][2] = {{0, 16}, {16, 0}, {-16, 16}, {24, 16}, {16, 40}, {8192, 16}, {17, 17}};
  for (const auto& s : sizes) {
    Vp3Decoder* d = reinterpret_cast<Vp3Decoder*>(1);
    EXPECT_EQ(Vp3Create(&d, s[0], s[1]), 0) << s[0] << "x" << s[1];
    EXPECT_EQ(d, nullptr);
  }
  EXPECT_EQ(Vp3Create(nullptr, 16, 16), 0);
  Vp3Decoder* none = nullptr;
  EXPECT_EQ(Vp3Destroy(&none), 1);
  EXPECT_EQ(Vp3Destroy(nullptr), 1);
}

namespace {

// A 16 x 16 key frame whose first fragment carries DC value `dc` and whose
// other five fragments end at once.
std::vector<uint8_t> SmallKeyFrame(int qi, int dc) {
  Vp3StreamBuilder b;
  b.KeyHeader(qi);
  b.Put(0, 4);
  b.Put(0, 4);
  if (dc == 1) b.Token(0, 9);
  else b.Token(0, 19, static_cast<uint32_t>(dc - 13));  // 13..20
  b.Token(0, 3, 1);  // end-of-block run of 5
  b.Put(0, 8);
  b.Token(Vp3AcTable(1, 0), 0);
  return b.Bytes();
}

}  // namespace

TEST(Vp3Create, TwoLiveDecodersShareTablesSafely) {
  Vp3Decoder* first = nullptr;
  Vp3Decoder* second = nullptr;
  ASSERT_EQ(Vp3Create(&first, 16, 16), 1);
  ASSERT_EQ(Vp3Create(&second, 16, 16), 1);
  std::vector<uint8_t> frame = SmallKeyFrame(20, 15);
  Vp3DecodeFrame(first, frame.data(), static_cast<uint32_t>(frame.size()));
  Vp3Destroy(&first);
  // The second decoder still decodes with the shared code tables.
  Vp3DecodeFrame(second, frame.data(), static_cast<uint32_t>(frame.size()));
  EXPECT_EQ(second->coefficients[0], 15);
  Vp3Decoder* third = nullptr;
  ASSERT_EQ(Vp3Create(&third, 16, 16), 1);
  Vp3Destroy(&second);
  Vp3DecodeFrame(third, frame.data(), static_cast<uint32_t>(frame.size()));
  EXPECT_EQ(third->coefficients[0], 15);
  Vp3Destroy(&third);
}

TEST(Vp3Header, KeyFrameFieldsAndTableRebuilds) {
  Vp3Decoder* d = nullptr;
  ASSERT_EQ(Vp3Create(&d, 16, 16), 1);
  std::vector<uint8_t> frame = SmallKeyFrame(31, 1);
  Vp3DecodeFrame(d, frame.data(), static_cast<uint32_t>(frame.size()));
  EXPECT_EQ(d->frameType, 0);
  EXPECT_EQ(d->qualityIndex, 31);
  EXPECT_EQ(d->version, 1);
  EXPECT_EQ(d->qualityValue, kVp3AcScale[31]);
  EXPECT_EQ(d->builtQualityValue, kVp3AcScale[31]);
  // Same quality again: the tables are not rebuilt (a marker survives).
  d->dequant[0][5] = 12345;
  Vp3DecodeFrame(d, frame.data(), static_cast<uint32_t>(frame.size()));
  EXPECT_EQ(d->dequant[0][5], 12345);
  // A different quality rebuilds them.
  frame = SmallKeyFrame(32, 1);
  Vp3DecodeFrame(d, frame.data(), static_cast<uint32_t>(frame.size()));
  EXPECT_NE(d->dequant[0][5], 12345);
  EXPECT_EQ(d->builtQualityValue, kVp3AcScale[32]);
  Vp3Destroy(&d);
}
