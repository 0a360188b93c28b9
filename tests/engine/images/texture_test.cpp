// Texture::Load: recognition by content, the paletted image against its rules
// on hand-built files, and damaged pictures of every kind.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/graphics/image_decode.h"
#include "engine/graphics/jpeg_decode.h"
#include "engine/graphics/texture.h"
#include "tests/engine/images/font_fixture.h"
#include "tests/engine/images/jpeg_fixture.h"
#include "tools/content/tga_writer.h"

using namespace testsupport;

namespace {

// Low byte goes first, so 0x01020304 is appended as 04 03 02 01 whatever the host's byte order.
void PutLe32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The paletted image: magic, width, height, an unread word, 256 stored
// entries given by entry(k), then the indices.
std::vector<std::uint8_t> Paletted(std::uint32_t w, std::uint32_t h, std::uint32_t (*entry)(int),
                                   const std::vector<std::uint8_t>& indices) {
  std::vector<std::uint8_t> b;
  PutLe32(b, kPalettedMagic);
  PutLe32(b, w);
  PutLe32(b, h);
  PutLe32(b, 0xDEADBEEF);
  // The entries fill bytes 16 to 1039, so the first index sits at offset 1040.
  for (int k = 0; k < 256; ++k) PutLe32(b, entry(k));
  b.insert(b.end(), indices.begin(), indices.end());
  return b;
}

// Each entry holds its own number, so a loaded palette slot tells which stored entry it came from.
std::uint32_t Identity(int k) { return static_cast<std::uint32_t>(k); }
// Entry 16 becomes 0xFF102030. For k = 255 the product passes 24 bits, but the carry lands in
// alpha bits that are already set, so every entry stays opaque.
std::uint32_t Colours(int k) { return 0xFF000000u | static_cast<std::uint32_t>(k) * 0x00010203u; }

std::uint32_t PaletteEntry(const Texture& t, int i) {
  std::uint32_t v;
  std::memcpy(&v, t.palette + 4 * i, 4);
  return v;
}

// Returns Load's own result, 0 for success and -1 for failure. The stream ends with this call, so
// the tests read the texture after its source is gone.
int LoadBytes(Texture* t, const std::vector<std::uint8_t>& bytes, int format) {
  BytesStream s(bytes);
  return t->Load(&s, format);
}

}  // namespace

TEST(PalettedImage, EachGroupExchangesEntries8To15With16To23) {
  Texture t;
  ASSERT_EQ(LoadBytes(&t, Paletted(2, 1, Identity, {0, 1}), 1), 0);
  for (int group = 0; group < 8; ++group)
    for (int j = 0; j < 32; ++j) {
      // Slots 0 to 7 and 24 to 31 of a group stay where they are; in group 1, slot 40 must hold
      // stored entry 48.
      int stored = j;
      if (j >= 8 && j < 16) stored = j + 8;
      if (j >= 16 && j < 24) stored = j - 8;
      ASSERT_EQ(PaletteEntry(t, group * 32 + j), static_cast<std::uint32_t>(group * 32 + stored)) << group << "," << j;
    }
  EXPECT_EQ(PaletteEntry(t, 16), 8u);
  EXPECT_EQ(PaletteEntry(t, 8), 16u);
  // Asked for as indices, it keeps them.
  EXPECT_EQ(t.format, kFormatPaletted);
  EXPECT_EQ(t.width, 2);
  EXPECT_EQ(t.height, 1);
  EXPECT_EQ(t.pixels[1], 1);
}

TEST(PalettedImage, ConvertsToTheAskedFormatThroughThePalette) {
  // 3 x 2 indices, top-down.
  const std::vector<std::uint8_t> idx = {0, 8, 16, 255, 40, 7};
  Texture t6, t7, t8;
  ASSERT_EQ(LoadBytes(&t6, Paletted(3, 2, Colours, idx), 6), 0);
  ASSERT_EQ(LoadBytes(&t7, Paletted(3, 2, Colours, idx), 7), 0);
  ASSERT_EQ(LoadBytes(&t8, Paletted(3, 2, Colours, idx), 8), 0);
  EXPECT_EQ(t6.format, kFormatArgb32);
  EXPECT_EQ(t7.format, kFormatKeyed565);
  // The logarithm is rounded down: width 3 lies between 2 and 4, so it gives 1.
  EXPECT_EQ(t6.log2Width, 1);
  // Index 8 shows stored entry 16, index 40 stored entry 48, index 7 itself.
  const int storedOf[6] = {0, 16, 8, 255, 48, 7};
  for (int i = 0; i < 6; ++i) {
    const std::uint32_t argb = Colours(storedOf[i]);
    std::uint32_t p6;
    std::memcpy(&p6, t6.pixels + 4 * i, 4);
    EXPECT_EQ(p6, argb) << i;
    std::uint16_t p7;
    std::memcpy(&p7, t7.pixels + 2 * i, 2);
    std::uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    // Red keeps 5 bits, green 6 and blue 5: stored entry 16, 0xFF102030, packs to 0x1000 | 0x100 |
    // 6 = 0x1106. Index 0 is opaque black and packs to 0, the value kept for transparent pixels,
    // so 1 is expected in its place.
    std::uint32_t e7 = ((r & 0xF8) << 8) | ((g >> 2) << 5) | (b >> 3);
    EXPECT_EQ(p7, e7 ? e7 : 1u) << i;
    EXPECT_EQ(t8.pixels[i], b) << i;
  }
}

TEST(PalettedImage, DamagedFilesFailWithoutPixels) {
  // The two oversized headers aim at size arithmetic: 0x10000 x 0x10000 wraps to 0 in 32 bits,
  // which would pass for an empty picture, and 0xFFFFFFFF is -1 when read as signed.
  std::vector<std::vector<std::uint8_t>> bad = {
      Paletted(4, 4, Identity, {1, 2, 3}),                 // indices cut short
      Paletted(1, 1, Identity, {}),                        // header only
      Paletted(0, 5, Identity, {}),                        // no width
      Paletted(0x10000, 0x10000, Identity, {1, 2, 3, 4}),  // 2^32 pixels claimed
      Paletted(0xFFFFFFFF, 2, Identity, {}),
  };
  std::vector<std::uint8_t> cut = Paletted(2, 2, Identity, {1, 2, 3, 4});
  // The whole file is 16 + 1024 + 4 = 1044 bytes; 500 leaves only 121 of the 256 entries.
  cut.resize(500);  // inside the palette
  bad.push_back(cut);
  for (std::size_t i = 0; i < bad.size(); ++i) {
    Texture t;
    EXPECT_EQ(LoadBytes(&t, bad[i], 7), -1) << i;
    EXPECT_FALSE(t.HasPixels()) << i;
  }
}

TEST(TextureLoad, RecognisesPicturesByContentWhateverTheirName) {
  // A JPEG (byte 2 is 0xFF) loads as JPEG; the formats ask for 16 or 32 bits.
  auto pixels = FlatBlocks(16, 8, 3, {{0, 0, 0}, {250, 128, 8}});
  std::vector<std::uint8_t> jpg = CompressFlat(pixels, 16, 8, 3);
  ASSERT_EQ(jpg[2], 0xFF);
  Texture t7, t6;
  EXPECT_EQ(LoadBytes(&t7, jpg, 7), 0);
  EXPECT_EQ(LoadBytes(&t6, jpg, 6), 0);
  EXPECT_EQ(t7.width, 16);
  EXPECT_EQ(t7.log2Width, 4);
  std::uint16_t black;
  std::memcpy(&black, t7.pixels, 2);
  EXPECT_EQ(black, 1);
  std::uint32_t orange;
  // Pixel 8 of the top row is the first one of the second 8 x 8 block, whose colour 250, 128, 8 is
  // FA 80 08.
  std::memcpy(&orange, t6.pixels + 4 * 8, 4);
  EXPECT_EQ(orange, 0xFFFA8008u);
  // A TGA, and its quarter turn: width and height change places, the loaded size stays.
  std::vector<std::uint32_t> argb = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0x00000000u, 0xFF000000u, 0xFFFFFFFFu};
  Texture t;
  ASSERT_EQ(LoadBytes(&t, WriteTga(argb.data(), 3, 2, 32, true), 7), 0);
  // Turn 0 must leave the picture as loaded; the next call, with 1, swaps the sides.
  t.RotateQuarter(0);
  EXPECT_EQ(t.width, 3);
  t.RotateQuarter(1);
  EXPECT_EQ(t.width, 2);
  EXPECT_EQ(t.height, 3);
  EXPECT_EQ(t.loadedWidth, 3);
  // Format 7 has two bytes a pixel and the turned rows are 2 wide, so p[4] and p[5] form the last
  // row, the old column 0.
  const std::uint16_t* p = reinterpret_cast<const std::uint16_t*>(t.pixels);
  // New row 0 is old column 2 read top to bottom: red, white.
  EXPECT_EQ(p[0], 0xF800);
  EXPECT_EQ(p[1], 0xFFFF);
  EXPECT_EQ(p[4], 0x001F);  // old column 0, top: blue
  EXPECT_EQ(p[5], 0x0000);  // transparent
  // A failed JPEG: -1 and nothing held.
  Texture broken;
  // Thirty bytes keep the opening that marks the file as a JPEG, byte 2 included, so the failure
  // comes from decoding and not from recognition.
  std::vector<std::uint8_t> junk(jpg.begin(), jpg.begin() + 30);
  EXPECT_EQ(LoadBytes(&broken, junk, 7), -1);
  EXPECT_EQ(broken.pixels, nullptr);
  EXPECT_EQ(broken.width, 0);
}

TEST(TextureLoad, DamagedTgaFilesFailWithoutPixels) {
  std::vector<std::uint32_t> argb(12 * 5);
  // The largest product, 59 * 0x10305, stays below 2^24, so alpha remains 0xFF and no two pixels
  // are equal.
  for (std::size_t i = 0; i < argb.size(); ++i) argb[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x10305);
  const std::vector<std::uint8_t> raw = WriteTga(argb.data(), 12, 5, 24, false);
  const std::vector<std::uint8_t> rle = WriteTga(argb.data(), 12, 5, 32, true);
  // The bytes are taken by value, so calls can be nested to patch several header fields while raw
  // itself stays whole. Offset 0 is the ID length, 12 and 13 the width, 14 and 15 the height, low
  // byte first, and 16 the bits per pixel.
  auto with = [](std::vector<std::uint8_t> b, std::size_t at, std::uint8_t v) {
    b[at] = v;
    return b;
  };
  // The header takes 18 bytes, so a cut at 19 leaves one packet byte with no pixel behind it.
  auto cut = [](const std::vector<std::uint8_t>& b, std::size_t n) {
    return std::vector<std::uint8_t>(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"three bytes", {0, 0, 2}},
      {"header only", cut(raw, 18)},
      {"pixels cut short", cut(raw, raw.size() - 1)},
      {"run-length data cut short", cut(rle, rle.size() - 3)},
      {"run-length packet header at the end", cut(rle, 19)},
      {"16-bit pixels", with(raw, 16, 16)},
      {"8-bit pixels", with(raw, 16, 8)},
      {"no width", with(with(raw, 12, 0), 13, 0)},
      {"65535 x 65535", with(with(with(with(raw, 12, 0xFF), 13, 0xFF), 14, 0xFF), 15, 0xFF)},
      {"ID field past the end", with(raw, 0, 255)},
  };
  for (const Case& c : cases) {
    Texture t;
    EXPECT_EQ(LoadBytes(&t, c.bytes, 7), -1) << c.what;
    EXPECT_FALSE(t.HasPixels()) << c.what;
  }
  // A packet that would run past the picture is cut at its end.
  std::vector<std::uint8_t> longRun(raw.begin(), raw.begin() + 18);
  // Type 10 is run-length true colour; the 24-bit depth is inherited from raw's header, and the
  // size becomes 3 x 1.
  longRun[2] = 10;
  longRun[12] = 3;
  longRun[13] = 0;
  longRun[14] = 1;
  longRun[15] = 0;
  // In a packet byte the high bit marks a run and the low seven bits hold the count less one, so
  // 0xFF means 128. The pixel follows as blue 1, green 2, red 3.
  longRun.insert(longRun.end(), {0xFF, 1, 2, 3});  // 128 copies for 3 pixels
  Texture t;
  EXPECT_EQ(LoadBytes(&t, longRun, 6), 0);
  std::uint32_t last;
  // Offset 8 is the third and last pixel at four bytes each.
  std::memcpy(&last, t.pixels + 8, 4);
  EXPECT_EQ(last, 0xFF030201u);
}

TEST(TextureLoad, ImageIdFieldAndColourMapAreSkipped) {
  std::vector<std::uint32_t> argb = {0xFF102030u, 0xFF405060u};
  std::vector<std::uint8_t> plain = WriteTga(argb.data(), 2, 1, 24, false);
  std::vector<std::uint8_t> tagged = plain;
  tagged[0] = 5;                                         // five bytes of image ID
  tagged[1] = 1;                                         // a colour map...
  tagged[5] = 2;                                         // ...of two entries
  tagged[7] = 24;                                        // of 24 bits
  // Five ID bytes and two map entries of three bytes go between the 18-byte header and the pixels.
  // A loader that skipped too few would take 0xAB bytes for colour, and the comparison with the
  // plain file would fail.
  tagged.insert(tagged.begin() + 18, 5 + 6, 0xAB);
  Texture a, b;
  ASSERT_EQ(LoadBytes(&a, plain, 6), 0);
  ASSERT_EQ(LoadBytes(&b, tagged, 6), 0);
  EXPECT_EQ(0, std::memcmp(a.pixels, b.pixels, 8));
}
