// JPEG decoding against libjpeg-turbo's own djpeg as the reference, on
// fixtures made with cjpeg (subsampling, progressive, grey, restarts, odd
// sizes, a truncated file), plus the colour-key and four-channel rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "engine/graphics/image_decode.h"
#include "engine/graphics/jpeg_decode.h"
#include "tests/engine/images/jpeg_fixture.h"
#include "tests/engine/images/test_support.h"

using namespace testsupport;

namespace {

// Each reference test turns a generated picture into a JPEG with cjpeg, then has the same bytes
// decoded twice: by djpeg through Reference, and by DecodeJpeg inside ExpectMatchesReference,
// which compares them pixel by pixel in five formats. The rule tests need no external tools: they
// compress flat blocks in memory, so the expected values can be worked out by hand. Pixel buffers
// from DecodeJpeg belong to the caller and are released with std::free.
const char kCjpeg[] = "/usr/bin/cjpeg";
const char kDjpeg[] = "/usr/bin/djpeg";

std::vector<std::uint8_t> PpmFixture(int w, int h) {
  // The seed depends on the size alone, so a fixture is the same on every run.
  Lcg rng(static_cast<std::uint32_t>(w * 1000 + h));
  std::string head = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  std::vector<std::uint8_t> out(head.begin(), head.end());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The last column reaches 255, and a width of 1 divides by 1 instead of 0. At width 17, x =
      // 8 gives 8 * 255 / 16 = 127.
      std::uint8_t r = static_cast<std::uint8_t>(x * 255 / (w > 1 ? w - 1 : 1));
      std::uint8_t g = static_cast<std::uint8_t>(y * 255 / (h > 1 ? h - 1 : 1));
      std::uint8_t b = static_cast<std::uint8_t>(((x / 5 + y / 3) & 1) ? 230 : 10);  // sharp edges
      if ((x + y) % 11 == 0) r = static_cast<std::uint8_t>(rng.Next());
      // Set after the noise, which would otherwise recolour (0, 0), since 0 % 11 == 0.
      if (x < 3 && y < 3) r = g = b = 0;  // a black corner
      out.push_back(r);
      out.push_back(g);
      out.push_back(b);
    }
  return out;
}

// djpeg's decode of a file as RGB triples (grey expanded), rows top-down.
bool Reference(const std::filesystem::path& jpg, Pnm* out) {
  const auto pnm = TempFolder() / "ref.pnm";
  // The name is reused, so a leftover picture would pass the existence test below even if djpeg
  // wrote nothing.
  std::filesystem::remove(pnm);
  // djpeg exits 2 after warnings (a truncated file) but still writes the picture.
  int rc = std::system((std::string(kDjpeg) + " -pnm -outfile " + Quote(pnm) + " " + Quote(jpg) + " 2>/dev/null").c_str());
  if (!std::filesystem::exists(pnm) || (rc != 0 && WEXITSTATUS(rc) != 2)) return false;
  *out = ReadPnm(pnm);
  // Grey is tripled so that callers can index 3 * i whatever the file held.
  if (out->channels == 1) {
    std::vector<std::uint8_t> rgb;
    for (std::uint8_t v : out->data) rgb.insert(rgb.end(), {v, v, v});
    out->data = rgb;
    out->channels = 3;
  }
  return true;
}

// A failed ASSERT leaves only this function; a caller looping over cases goes on to the next one.
void ExpectMatchesReference(const std::vector<std::uint8_t>& jpg, const Pnm& ref) {
  for (int format : {6, 7, 8, 9, 4}) {
    int w = 0, h = 0, rowBytes = 0;
    BYTE* px = DecodeJpeg(jpg.data(), jpg.size(), &w, &h, &rowBytes, format);
    ASSERT_NE(px, nullptr) << "format " << format;
    ASSERT_EQ(w, ref.width);
    ASSERT_EQ(h, ref.height);
    const int bytes = (format == 4 || format == 7) ? 2 : 4;
    // Rows have no padding (17 pixels take 34 or 68 bytes), which lets the loop below address
    // pixel i directly across row ends.
    ASSERT_EQ(rowBytes, w * bytes);
    for (int i = 0; i < w * h; ++i) {
      const std::uint32_t R = ref.data[3 * i], G = ref.data[3 * i + 1], B = ref.data[3 * i + 2];
      if (bytes == 4) {
        std::uint32_t got;
        std::memcpy(&got, px + 4 * i, 4);
        ASSERT_EQ(got, 0xFF000000u | R << 16 | G << 8 | B) << "format " << format << " pixel " << i;
      } else {
        std::uint16_t got;
        std::memcpy(&got, px + 2 * i, 2);
        // 255, 128, 64 packs to 0xF800 | 0x0400 | 0x08 = 0xFC08. Dark colours such as 7, 3, 7 lose
        // all their bits here and count as black too.
        std::uint32_t expect = (R >> 3) << 11 | (G >> 2) << 5 | (B >> 3);
        if (expect == 0) expect = 1;  // black never equals the key
        ASSERT_EQ(got, expect) << "format " << format << " pixel " << i;
      }
    }
    std::free(px);
  }
}

}  // namespace

TEST(JpegAgainstDjpeg, PixelExactOnGeneratedFixtures) {
  if (!ToolPresent(kCjpeg) || !ToolPresent(kDjpeg)) GTEST_SKIP() << "libjpeg-turbo-progs not installed";
  // 17 x 13 and 33 x 20 end in partial blocks: 17 columns need three blocks, the last with 7
  // columns of padding. The grey case also goes through Reference's expansion to triples.
  struct Case {
    int w, h;
    const char* options;
  } cases[] = {{16, 16, ""},
               {17, 13, "-quality 60"},
               {176, 220, "-sample 1x1"},
               {128, 128, "-progressive"},
               {33, 20, "-grayscale"},
               {40, 24, "-restart 1 -sample 2x1"},
               {220, 176, "-quality 95 -optimize"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " " << c.options);
    const auto ppm = TempFolder() / "src.ppm";
    const auto jpg = TempFolder() / "src.jpg";
    WriteBytes(ppm, PpmFixture(c.w, c.h));
    ASSERT_TRUE(RunCommand(std::string(kCjpeg) + " " + c.options + " -outfile " + Quote(jpg) + " " + Quote(ppm)));
    Pnm ref;
    ASSERT_TRUE(Reference(jpg, &ref));
    std::vector<std::uint8_t> data = ReadBytes(jpg);
    EXPECT_EQ(DetectImageFile(data.data(), data.size()), ImageFileKind::Jpeg);
    ExpectMatchesReference(data, ref);
  }
}

TEST(JpegAgainstDjpeg, TruncatedFileMatchesTheReferenceOnTheSameBytes) {
  if (!ToolPresent(kCjpeg) || !ToolPresent(kDjpeg)) GTEST_SKIP() << "libjpeg-turbo-progs not installed";
  const auto ppm = TempFolder() / "cut.ppm";
  const auto full = TempFolder() / "full.jpg";
  WriteBytes(ppm, PpmFixture(64, 48));
  ASSERT_TRUE(RunCommand(std::string(kCjpeg) + " -outfile " + Quote(full) + " " + Quote(ppm)));
  std::vector<std::uint8_t> data = ReadBytes(full);
  // Multiplying first matters in integer arithmetic: 6 / 10 alone would be 0. A 1000-byte file
  // keeps 600 bytes.
  data.resize(data.size() * 6 / 10);
  const auto cut = TempFolder() / "cut.jpg";
  WriteBytes(cut, data);
  Pnm ref;
  ASSERT_TRUE(Reference(cut, &ref));
  ExpectMatchesReference(data, ref);
}

TEST(JpegRules, ThreeChannelBlackIsNeverTheKey) {
  // Stored as RGB without a colour transform, so the values come back exactly.
  auto pixels = FlatBlocks(16, 8, 3, {{0, 2, 4}, {8, 0, 0}});
  std::vector<std::uint8_t> jpg = CompressFlat(pixels, 16, 8, 3);
  int w, h, rb;
  BYTE* px = DecodeJpeg(jpg.data(), jpg.size(), &w, &h, &rb, 7);
  ASSERT_NE(px, nullptr);
  std::uint16_t a, b;
  std::memcpy(&a, px, 2);
  // Pixel 8 is the first of the second block. Its red 8 becomes 1 << 11 = 0x0800, while 0, 2, 4 in
  // the first block shifts down to 0 and is stored as 1.
  std::memcpy(&b, px + 2 * 8, 2);
  EXPECT_EQ(a, 0x0001);
  EXPECT_EQ(b, 0x0800);
  std::free(px);
}

TEST(JpegRules, FourthChannelBelow33IsTheColourKey) {
  // Blocks 0 and 1 differ only in the fourth channel, 32 against 33, to pin the threshold from
  // both sides.
  auto pixels = FlatBlocks(24, 8, 4, {{10, 20, 200, 32}, {10, 20, 200, 33}, {0, 0, 0, 255}});
  std::vector<std::uint8_t> jpg = CompressFlat(pixels, 24, 8, 4);
  int w, h, rb;
  BYTE* px = DecodeJpeg(jpg.data(), jpg.size(), &w, &h, &rb, 7);
  ASSERT_NE(px, nullptr);
  std::uint16_t p[3];
  for (int k = 0; k < 3; ++k) std::memcpy(&p[k], px + 2 * 8 * k, 2);
  EXPECT_EQ(p[0], 0x0000);
  // With four channels the third is red and the first blue, the reverse of the three-channel case:
  // 25 << 11 | 5 << 5 | 1 = 0xC8A1.
  EXPECT_EQ(p[1], (200 >> 3) << 11 | (20 >> 2) << 5 | (10 >> 3));
  EXPECT_EQ(p[2], 0x0001);  // all-zero colour made 1
  std::free(px);
  // In 32-bit formats the four bytes are kept in order, c3 on top.
  px = DecodeJpeg(jpg.data(), jpg.size(), &w, &h, &rb, 6);
  ASSERT_NE(px, nullptr);
  std::uint32_t q;
  std::memcpy(&q, px + 4 * 8, 4);
  EXPECT_EQ(q, 0x21C8140Au);
  std::free(px);
}

TEST(JpegRules, DamagedDataFailsWithoutPixels) {
  auto pixels = FlatBlocks(16, 16, 3, {{100, 50, 25}});
  std::vector<std::uint8_t> good = CompressFlat(pixels, 16, 16, 3);
  // Sentinels: a -1 left in w after all four calls shows that no failure stored a width.
  int w = -1, h = -1, rb = -1;
  // Not a JPEG at all, an empty buffer, a header cut short.
  const std::vector<std::uint8_t> junk = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(DecodeJpeg(junk.data(), junk.size(), &w, &h, &rb, 7), nullptr);
  EXPECT_EQ(DecodeJpeg(good.data(), 0, &w, &h, &rb, 7), nullptr);
  EXPECT_EQ(DecodeJpeg(good.data(), 40, &w, &h, &rb, 6), nullptr);
  // A second frame header after the scan fails only at the end, after the
  // output buffer exists: the buffer must be freed (the leak checker sees it).
  std::vector<std::uint8_t> twice(good.begin(), good.end() - 2);
  std::size_t sof = 0;
  // Finds the baseline frame header, FF C0. Index 0 can stand for "not found" because a JPEG
  // starts with FF D8.
  for (std::size_t i = 0; i + 1 < good.size(); ++i)
    if (good[i] == 0xFF && good[i + 1] == 0xC0) {
      sof = i;
      break;
    }
  ASSERT_NE(sof, 0u);
  // The big-endian length counts its own two bytes but not the marker, hence sof + 2 + len as the
  // end. Three components give 8 + 3 * 3 = 17, so 19 bytes are copied.
  const std::size_t len = (good[sof + 2] << 8) | good[sof + 3];
  twice.insert(twice.end(), good.begin() + static_cast<std::ptrdiff_t>(sof),
               good.begin() + static_cast<std::ptrdiff_t>(sof + 2 + len));
  // Puts back the end marker that was dropped from the copy, now behind the second header.
  twice.push_back(0xFF);
  twice.push_back(0xD9);
  EXPECT_EQ(DecodeJpeg(twice.data(), twice.size(), &w, &h, &rb, 7), nullptr);
  EXPECT_EQ(w, -1) << "sizes are reported only on success";
}
