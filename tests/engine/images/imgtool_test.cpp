// imgtool decode: the PNG it writes, read back by ImageMagick, against djpeg's
// decode of a JPEG and against the pixels a TGA was made from, both stored
// under ".tga" names.
#include <gtest/gtest.h>

#include "tests/engine/images/test_support.h"
#include "tools/content/tga_writer.h"

using namespace testsupport;

namespace {

const char kConvert[] = "/usr/bin/convert";

std::vector<std::uint8_t> PngAsRgba(const std::filesystem::path& png) {
  const auto raw = TempFolder() / "png.rgba";
  if (!RunCommand(std::string(kConvert) + " " + Quote(png) + " -depth 8 rgba:" + Quote(raw))) return {};
  return ReadBytes(raw);
}

}  // namespace

TEST(ImgTool, WritesWhatTheLoaderDecodes) {
  if (!ToolPresent(kConvert) || !ToolPresent("/usr/bin/cjpeg") || !ToolPresent("/usr/bin/djpeg"))
    GTEST_SKIP() << "reference tools not installed";
  // A JPEG under a TGA name, format 6: exactly djpeg's colours, alpha 255.
  std::string ppm = "P6\n9 5\n255\n";
  for (int i = 0; i < 45; ++i) ppm += {static_cast<char>(i * 5), static_cast<char>(255 - i * 3), static_cast<char>(i * 11)};
  WriteBytes(TempFolder() / "pic.ppm", std::vector<std::uint8_t>(ppm.begin(), ppm.end()));
  const auto jpg = TempFolder() / "Photo.tga";
  ASSERT_TRUE(RunCommand("/usr/bin/cjpeg -outfile " + Quote(jpg) + " " + Quote(TempFolder() / "pic.ppm")));
  ASSERT_TRUE(RunCommand("/usr/bin/djpeg -pnm -outfile " + Quote(TempFolder() / "ref.ppm") + " " + Quote(jpg)));
  Pnm ref = ReadPnm(TempFolder() / "ref.ppm");
  const auto png = TempFolder() / "out.png";
  ASSERT_TRUE(RunCommand(std::string(IMGTOOL) + " decode " + Quote(jpg) + " " + Quote(png)));
  std::vector<std::uint8_t> got = PngAsRgba(png);
  ASSERT_EQ(got.size(), 45u * 4);
  for (int i = 0; i < 45; ++i) {
    for (int k = 0; k < 3; ++k) EXPECT_EQ(got[4 * i + k], ref.data[3 * i + k]) << i;
    EXPECT_EQ(got[4 * i + 3], 255);
  }
  // A 32-bit TGA in format 7: the colour key is transparent, colours are RGB565's.
  std::vector<std::uint32_t> px = {0x00FFFFFFu, 0xFF000000u, 0xFFFF8040u, 0xFF123456u};
  const auto tga = TempFolder() / "Key.tga";
  WriteBytes(tga, WriteTga(px.data(), 2, 2, 32, true));
  ASSERT_TRUE(RunCommand(std::string(IMGTOOL) + " decode " + Quote(tga) + " " + Quote(png) + " --format 7"));
  got = PngAsRgba(png);
  ASSERT_EQ(got.size(), 16u);
  EXPECT_EQ(got[3], 0) << "key";
  EXPECT_EQ(got[4 + 2], 8) << "black stored as 1 shows blue 8";
  EXPECT_EQ(got[8], 0xF8);
  EXPECT_EQ(got[9], 0x80);
  EXPECT_EQ(got[10], 0x40);
  // Bad input and bad arguments: a one-line error and a non-zero exit.
  WriteBytes(TempFolder() / "junk.tga", {1, 2, 3, 4, 5});
  EXPECT_FALSE(RunCommand(std::string(IMGTOOL) + " decode " + Quote(TempFolder() / "junk.tga") + " " + Quote(png)));
  EXPECT_FALSE(RunCommand(std::string(IMGTOOL) + " decode /nonexistent " + Quote(png)));
  EXPECT_FALSE(RunCommand(std::string(IMGTOOL) + " decode " + Quote(tga) + " " + Quote(png) + " --format x"));
  EXPECT_TRUE(RunCommand(std::string(IMGTOOL) + " --help >/dev/null"));
}
