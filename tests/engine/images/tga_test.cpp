// TGA pictures through the loader against ImageMagick as the independent
// reader, in both directions (our writer read by ImageMagick, ImageMagick's
// files read by the loader), and the conversion rules into each pixel format.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "engine/graphics/image_decode.h"
#include "tests/engine/images/test_support.h"
#include "tools/content/tga_writer.h"

using namespace testsupport;

namespace {

const char kConvert[] = "/usr/bin/convert";  // the real ImageMagick, not a stand-in on the path

// A picture with gradients, noise, long flat runs (for RLE) and every kind of alpha.
std::vector<std::uint32_t> Fixture(int w, int h, std::uint32_t seed) {
  Lcg rng(seed);
  std::vector<std::uint32_t> p(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint32_t v;
      if (y % 3 == 0)
        v = 0xFF000000u | (static_cast<std::uint32_t>(x * 255 / w) << 16) | (static_cast<std::uint32_t>(y * 255 / h) << 8) | 0x40;
      else if (y % 3 == 1)
        v = rng.Next() | (static_cast<std::uint32_t>(rng.Next() & 0xFF) << 24);
      else
        v = x < w / 2 ? 0x80102030u : 0x00000000u;
      p[static_cast<std::size_t>(y) * w + x] = v;
    }
  p[0] = 0xFF000000u;  // opaque black
  if (p.size() > 1) p[1] = 0x00FFFFFFu;  // transparent white
  return p;
}

// The loader's format-6 result: 0xAARRGGBB, rows top-down.
std::vector<std::uint32_t> LoadArgb(const std::vector<std::uint8_t>& file, int* w, int* h) {
  DecodedImage img;
  EXPECT_EQ(DetectImageFile(file.data(), file.size()), ImageFileKind::Tga);
  if (!DecodeTga(file.data(), file.size(), &img)) return {};
  BYTE* px = BuildImagePixels(img.sourceKind, 6, img.pixels, img.width, img.height, img.pitch);
  std::vector<std::uint32_t> out(static_cast<std::size_t>(img.width) * img.height);
  std::memcpy(out.data(), px, out.size() * 4);
  *w = img.width;
  *h = img.height;
  std::free(px);
  std::free(img.pixels);
  return out;
}

}  // namespace

TEST(TgaAgainstImageMagick, OurFilesReadTheSameByBothReaders) {
  if (!ToolPresent(kConvert)) GTEST_SKIP() << "ImageMagick not installed";
  struct Case {
    int w, h, depth;
    bool rle;
  } cases[] = {{17, 13, 24, false}, {17, 13, 24, true}, {17, 13, 32, false}, {64, 9, 32, true}, {1, 1, 32, true}, {300, 2, 24, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " depth " << c.depth << (c.rle ? " rle" : " raw"));
    std::vector<std::uint32_t> src = Fixture(c.w, c.h, static_cast<std::uint32_t>(c.w * 31 + c.depth));
    std::vector<std::uint8_t> file = WriteTga(src.data(), c.w, c.h, c.depth, c.rle);
    const auto tga = TempFolder() / "ours.tga";
    const auto raw = TempFolder() / "ours.rgba";
    WriteBytes(tga, file);
    ASSERT_TRUE(RunCommand(std::string(kConvert) + " " + Quote(tga) + " -auto-orient -depth 8 rgba:" + Quote(raw)));
    std::vector<std::uint8_t> ref = ReadBytes(raw);
    int w = 0, h = 0;
    std::vector<std::uint32_t> ours = LoadArgb(file, &w, &h);
    ASSERT_EQ(w, c.w);
    ASSERT_EQ(h, c.h);
    ASSERT_EQ(ref.size(), ours.size() * 4);
    for (std::size_t i = 0; i < ours.size(); ++i) {
      const std::uint32_t expect = (c.depth == 24 ? 0xFF000000u : static_cast<std::uint32_t>(ref[4 * i + 3]) << 24) |
                                   (ref[4 * i] << 16) | (ref[4 * i + 1] << 8) | ref[4 * i + 2];
      ASSERT_EQ(ours[i], expect) << "pixel " << i;
      ASSERT_EQ(ours[i], c.depth == 24 ? (src[i] | 0xFF000000u) : src[i]) << "pixel " << i;
    }
  }
}

TEST(TgaAgainstImageMagick, ItsFilesLoadAsItReadsThem) {
  // ImageMagick writes the rows in memory order and marks the file bottom-left,
  // so by the file's own rule its picture is the source turned upside down;
  // "-auto-orient" makes ImageMagick apply that rule when it reads the file back.
  if (!ToolPresent(kConvert)) GTEST_SKIP() << "ImageMagick not installed";
  const int w = 23, h = 11;
  std::vector<std::uint32_t> src = Fixture(w, h, 7);
  std::vector<std::uint8_t> rgba;
  for (std::uint32_t p : src) {
    rgba.push_back(static_cast<std::uint8_t>(p >> 16));
    rgba.push_back(static_cast<std::uint8_t>(p >> 8));
    rgba.push_back(static_cast<std::uint8_t>(p));
    rgba.push_back(static_cast<std::uint8_t>(p >> 24));
  }
  const auto raw = TempFolder() / "src.rgba";
  const auto back = TempFolder() / "back.rgba";
  WriteBytes(raw, rgba);
  const char* variants[][2] = {{"-compress None", "32"}, {"-compress RLE", "32"},
                               {"-alpha off -compress None", "24"}, {"-alpha off -compress RLE", "24"}};
  for (auto& v : variants) {
    SCOPED_TRACE(v[0]);
    const auto tga = TempFolder() / "im.tga";
    ASSERT_TRUE(RunCommand(std::string(kConvert) + " -size 23x11 -depth 8 rgba:" + Quote(raw) + " " + v[0] + " " + Quote(tga)));
    ASSERT_TRUE(RunCommand(std::string(kConvert) + " " + Quote(tga) + " -auto-orient -depth 8 rgba:" + Quote(back)));
    std::vector<std::uint8_t> file = ReadBytes(tga);
    std::vector<std::uint8_t> ref = ReadBytes(back);
    ASSERT_GE(file.size(), 18u);
    EXPECT_EQ(file[0], 0) << "no ID field";
    EXPECT_EQ(file[17] & 0x20, 0) << "marked bottom-up";
    EXPECT_EQ(file[16], std::atoi(v[1]));
    int lw = 0, lh = 0;
    std::vector<std::uint32_t> ours = LoadArgb(file, &lw, &lh);
    ASSERT_EQ(ours.size(), src.size());
    ASSERT_EQ(ref.size(), src.size() * 4);
    const bool opaque = file[16] == 24;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * w + x;
        const std::uint32_t expect = (opaque ? 0xFF000000u : static_cast<std::uint32_t>(ref[4 * i + 3]) << 24) |
                                     (ref[4 * i] << 16) | (ref[4 * i + 1] << 8) | ref[4 * i + 2];
        ASSERT_EQ(ours[i], expect) << "pixel " << i;
        const std::uint32_t flipped = src[static_cast<std::size_t>(h - 1 - y) * w + x];
        ASSERT_EQ(ours[i], opaque ? (flipped | 0xFF000000u) : flipped) << "pixel " << i;
      }
  }
}

TEST(TgaLoader, RunLengthAndRawGiveIdenticalPixelsInEveryFormat) {
  const int w = 40, h = 7;
  std::vector<std::uint32_t> src = Fixture(w, h, 3);
  for (int depth : {24, 32}) {
    std::vector<std::uint8_t> raw = WriteTga(src.data(), w, h, depth, false);
    std::vector<std::uint8_t> rle = WriteTga(src.data(), w, h, depth, true);
    EXPECT_LT(rle.size(), raw.size());
    DecodedImage a, b;
    ASSERT_TRUE(DecodeTga(raw.data(), raw.size(), &a));
    ASSERT_TRUE(DecodeTga(rle.data(), rle.size(), &b));
    for (int format : {4, 5, 6, 7, 8, 9}) {
      BYTE* pa = BuildImagePixels(a.sourceKind, format, a.pixels, w, h, a.pitch);
      BYTE* pb = BuildImagePixels(b.sourceKind, format, b.pixels, w, h, b.pitch);
      EXPECT_EQ(0, std::memcmp(pa, pb, static_cast<std::size_t>(w) * h * ImagePixelBytes(format)))
          << "depth " << depth << " format " << format;
      std::free(pa);
      std::free(pb);
    }
    std::free(a.pixels);
    std::free(b.pixels);
  }
}

TEST(TgaLoader, RowsAreTakenBottomUpWhateverTheOriginBit) {
  // 1 x 2: the first stored row is the bottom one.
  std::vector<std::uint8_t> f(18, 0);
  f[2] = 2;
  f[12] = 1;
  f[14] = 2;
  f[16] = 24;
  f[17] = 0x20;  // says top-down; ignored
  const std::uint8_t px[] = {1, 2, 3, 4, 5, 6};
  f.insert(f.end(), px, px + 6);
  DecodedImage img;
  ASSERT_TRUE(DecodeTga(f.data(), f.size(), &img));
  EXPECT_EQ(img.pixels[0], 4);  // top row = last stored
  EXPECT_EQ(img.pixels[3], 1);
  std::free(img.pixels);
}

// One 32-bit source pixel 0xAARRGGBB into each format, against the rules.
TEST(TextureBuild, ConversionTable) {
  struct Case {
    std::uint32_t argb;
    int format;
    std::uint32_t expect;
  } cases[] = {
      {0x00FF0000u, 7, 0x0000},   // alpha 0 is the colour key
      {0xFF000000u, 7, 0x0001},   // opaque black is stored as 1
      {0xFF070307u, 7, 0x0001},   // near black rounds to 0, then 1
      {0x01FFFFFFu, 7, 0xFFFF},
      {0xFF08040Fu, 7, 0x0821},   // (8 & F8) << 8 | (4 >> 2) << 5 | 15 >> 3
      {0x80112233u, 6, 0x80112233u},
      {0x80112233u, 8, 0x33},     // the blue byte where alpha is not 0
      {0x00112233u, 8, 0x00},
      {0xFF501050u, 9, 0x50 >> 3},                        // blue equals red: grey code
      {0x00102030u, 9, (0x30 + 2 * 0x20 + 0x10) >> 5},    // transparent: luminance code
      {0xFF102030u, 9, (0x30 >> 3) + 32},                 // opaque colour: colour level
  };
  for (const Case& c : cases) {
    BYTE* px = BuildImagePixels(kSourceArgb32, c.format, reinterpret_cast<const BYTE*>(&c.argb), 1, 1, 4);
    std::uint32_t got = 0;
    std::memcpy(&got, px, static_cast<std::size_t>(ImagePixelBytes(c.format)));
    EXPECT_EQ(got, c.expect) << std::hex << c.argb << " format " << std::dec << c.format;
    std::free(px);
  }
}

TEST(TextureBuild, TwentyFourBitPixelsAreOpaque) {
  // Blue, green, red bytes. Black becomes 1 in format 7; formats 8 and 9 read
  // the pixel as alpha 255 (the same as a 32-bit or JPEG picture of it).
  const BYTE black[3] = {0, 0, 0};
  const BYTE colour[3] = {0x30, 0x20, 0x10};
  struct Case {
    const BYTE* src;
    int format;
    std::uint32_t expect;
  } cases[] = {{black, 7, 1}, {black, 6, 0xFF000000u}, {colour, 6, 0xFF102030u}, {colour, 7, 0x1106},
               {colour, 8, 0x30}, {black, 8, 0}, {colour, 9, (0x30 >> 3) + 32}, {black, 9, 0}};
  for (const Case& c : cases) {
    BYTE* px = BuildImagePixels(kSourceBgr24, c.format, c.src, 1, 1, 3);
    std::uint32_t got = 0;
    std::memcpy(&got, px, static_cast<std::size_t>(ImagePixelBytes(c.format)));
    EXPECT_EQ(got, c.expect) << "format " << c.format;
    std::free(px);
  }
}

TEST(TextureRotate, QuarterTurnFollowsTheDisplayRule) {
  // [A B] turns into a 1 x 2 image with rows [B] then [A].
  const std::uint16_t ab[2] = {0xA, 0xB};
  BYTE* r = RotatePixelsQuarter(reinterpret_cast<const BYTE*>(ab), 2, 1, 2);
  std::uint16_t got[2];
  std::memcpy(got, r, 4);
  EXPECT_EQ(got[0], 0xB);
  EXPECT_EQ(got[1], 0xA);
  std::free(r);
  // Logical pixel (u, v) of a W x H image is stored at column v, row W - 1 - u.
  for (int bytes : {1, 2, 4}) {
    const int W = 3, H = 2;
    std::vector<BYTE> img(static_cast<std::size_t>(W) * H * bytes);
    for (std::size_t i = 0; i < img.size(); ++i) img[i] = static_cast<BYTE>(i * 7 + 1);
    BYTE* t = RotatePixelsQuarter(img.data(), W, H, bytes);
    for (int u = 0; u < W; ++u)
      for (int v = 0; v < H; ++v)
        EXPECT_EQ(0, std::memcmp(t + (static_cast<std::size_t>(W - 1 - u) * H + v) * bytes,
                                 img.data() + (static_cast<std::size_t>(v) * W + u) * bytes, bytes));
    std::free(t);
  }
}
