// Bitmap fonts: loading and metrics, glyph placement and coverage blending
// upright and turned, the fast draw, clipping, characters without a glyph and
// damaged files.
#include <gtest/gtest.h>

#include <memory>

#include "engine/graphics/glyph_draw.h"
#include "tests/engine/images/font_fixture.h"

namespace {

const std::uint16_t kColour = 0xF81F;

}  // namespace

TEST(FontLoad, MetricsOfAPlainFontAndASurfaceFont) {
  const std::vector<std::uint8_t> bytes = WriteFnt(TestFontStrip());
  Font plain;
  BytesStream s1(bytes);
  EXPECT_EQ(plain.Load(&s1), 0);
  EXPECT_TRUE(s1.closed) << "the font closes its stream";
  EXPECT_EQ(plain.Height(), 12);
  EXPECT_EQ(plain.spacing, 1);
  EXPECT_EQ(plain.spaceWidth, 4);
  EXPECT_STREQ(plain.Name(), "Test Font");
  // Spacing after every character, spaces included.
  EXPECT_EQ(plain.TextWidth(u"A B"), 3 * 1 + 5 + 4 + 2);
  EXPECT_EQ(plain.Load(nullptr), -1);

  GraphicsDevice device;
  SurfaceFont surface(&device);
  BytesStream s2(bytes);
  EXPECT_EQ(surface.Load(&s2), 0);
  EXPECT_EQ(surface.spacing, 0);
  EXPECT_EQ(surface.spaceWidth, 4);
  EXPECT_EQ(surface.TextWidth(u"A B"), 5 + 4 + 2);
}

TEST(FontLoad, ShortAndDamagedFilesLoadNothingHarmful) {
  std::vector<std::uint8_t> good = WriteFnt(TestFontStrip());
  // A header cut short: an empty font, and the surface font still reports 0.
  std::vector<std::uint8_t> shortHeader(good.begin(), good.begin() + 300);
  Font f;
  BytesStream s1(shortHeader);
  EXPECT_EQ(f.Load(&s1), -1);
  EXPECT_EQ(f.Height(), 0);
  EXPECT_EQ(f.Name()[0], 0);
  GraphicsDevice device;
  SurfaceFont sf(&device);
  BytesStream s2(shortHeader);
  EXPECT_EQ(sf.Load(&s2), 0);
  EXPECT_EQ(sf.TextWidth(u"AB"), 0);
  // A strip cut short keeps the header and what was read.
  std::vector<std::uint8_t> shortStrip(good.begin(), good.end() - 20);
  Font g;
  BytesStream s3(shortStrip);
  EXPECT_EQ(g.Load(&s3), -1);
  EXPECT_EQ(g.Height(), 12);
  EXPECT_EQ(g.strip[0 * 11 + 4], 255);
  EXPECT_EQ(g.strip[11 * 11 + 10], 0);
  // A header claiming an enormous strip is refused before anything is allocated.
  std::vector<std::uint8_t> huge = good;
  huge[132] = huge[133] = 0xFF;
  huge[134] = huge[135] = 0xFF;
  Font h;
  BytesStream s4(huge);
  EXPECT_EQ(h.Load(&s4), -1);
  EXPECT_EQ(h.strip, nullptr);
}

TEST(FontDraw, CoverageBlendsTheColourOverTheBackground) {
  GuardedDevice g(176, 220, true);
  for (int y = 0; y < 220; ++y)
    for (int x = 0; x < 176; ++x) g.At(x, y) = static_cast<std::uint16_t>(x * 397 + y * 1031);
  std::unique_ptr<SurfaceFont> font(LoadSurfaceFont(&g.device, WriteFnt(TestFontStrip())));
  std::vector<std::uint16_t> before(g.memory);
  font->DrawText(20, 30, kColour, u"AB", 0, nullptr);
  const int coverage[7] = {0, 7, 8, 128, 255, 255, 255};
  for (int y = 0; y < 220; ++y)
    for (int x = 0; x < 176; ++x) {
      const std::uint16_t was = before[GuardedDevice::kGuard + y * 176 + x];
      std::uint16_t expect = was;
      if (y >= 30 && y < 42 && x >= 20 && x < 27 && (coverage[x - 20] >> 3) > 0)
        expect = ReferenceBlend(was, kColour, coverage[x - 20] >> 3);
      ASSERT_EQ(g.At(x, y), expect) << x << "," << y;
    }
  EXPECT_TRUE(g.GuardsIntact());
  // Full coverage gives 31/32 of the colour.
  EXPECT_EQ(BlendPixel565(0, 0xFFFF, 31), ReferenceBlend(0, 0xFFFF, 31));
}

TEST(FontDraw, OpaqueTurnsEmptyGlyphPixelsBlackButNotSpaces) {
  GuardedDevice g(176, 220, true, 0x7777);
  std::unique_ptr<SurfaceFont> font(LoadSurfaceFont(&g.device, WriteFnt(TestFontStrip())));
  font->DrawText(0, 0, kColour, u"A A", 0, nullptr);
  EXPECT_EQ(g.At(1, 0), 0x7777) << "coverage 7 leaves the pixel alone";
  font->DrawText(0, 20, kColour, u"A A", 1, nullptr);
  EXPECT_EQ(g.At(0, 20), 0) << "coverage 0, opaque";
  EXPECT_EQ(g.At(1, 20), 0) << "coverage 7, opaque";
  EXPECT_EQ(g.At(2, 20), ReferenceBlend(0x7777, kColour, 1));
  EXPECT_EQ(g.At(6, 20), 0x7777) << "a space draws nothing";
  EXPECT_EQ(g.At(9, 20), 0) << "second A starts after the space width";
}

TEST(FontDraw, ClipRectangleBoundsEveryPixel) {
  GuardedDevice g(176, 220, true, 0x7777);
  std::unique_ptr<SurfaceFont> font(LoadSurfaceFont(&g.device, WriteFnt(TestFontStrip())));
  const Rect clip{0, 0, 10, 10};
  font->DrawText(8, 0, kColour, u"BBBB", 1, &clip);
  for (int y = 0; y < 220; ++y)
    for (int x = 0; x < 176; ++x)
      if (x < 8 || x > 9 || y > 9) {
        ASSERT_EQ(g.At(x, y), 0x7777) << x << "," << y;
      }
  EXPECT_NE(g.At(8, 9), 0x7777);
  // Clips reaching outside the frame buffer, text far off it: nothing outside is touched.
  const Rect wild{-500, -500, 5000, 5000};
  for (int x : {-40, -3, 170, 175, 100000}) {
    font->DrawText(x, 214, kColour, u"ABABAB", 1, &wild);
    font->DrawText(x, -5, kColour, u"ABABAB", 1, nullptr);
    font->DrawTextTurned(x, 3, kColour, u"ABABAB", 1, &wild);
    font->DrawTextTurned(170, x, kColour, u"ABABAB", 1, nullptr);
    font->DrawTextFast(x, 215, kColour, u"A B A");
    font->DrawTextFast(-2, x, kColour, u"A B A");
  }
  EXPECT_TRUE(g.GuardsIntact());
}

TEST(FontDraw, TurnedTextRunsUpTheFrameBuffer) {
  GuardedDevice g(176, 220, true, 0);
  std::unique_ptr<SurfaceFont> font(LoadSurfaceFont(&g.device, WriteFnt(TestFontStrip())));
  font->DrawTextTurned(0, 219, 0xFFFF, u"AB", 0, nullptr);
  // Glyph column c lands in row 219 - c, glyph row r in column r.
  const int coverage[7] = {0, 7, 8, 128, 255, 255, 255};
  for (int c = 0; c < 7; ++c)
    for (int r = 0; r < 12; ++r) {
      const int w = coverage[c] >> 3;
      EXPECT_EQ(g.At(r, 219 - c), w > 0 ? ReferenceBlend(0, 0xFFFF, w) : 0) << c << "," << r;
    }
  EXPECT_EQ(g.At(0, 219 - 7), 0);
  EXPECT_EQ(g.At(12, 217), 0) << "nothing beyond the glyph height";
}

TEST(FontDraw, FastDrawShowsTheSpaceGlyphAndSkipsFaintCoverage) {
  GuardedDevice g(176, 220, true, 0x4321);
  std::unique_ptr<SurfaceFont> font(LoadSurfaceFont(&g.device, WriteFnt(TestFontStrip())));
  font->DrawTextFast(0, 0, kColour, u"A A");
  EXPECT_EQ(g.At(0, 0), 0x4321);
  EXPECT_EQ(g.At(1, 0), 0x4321) << "coverage 7 is not drawn";
  EXPECT_EQ(g.At(2, 0), ReferenceBlend(0x4321, kColour, 1));
  // The space is glyph 32 of the table (3 columns of 200), and the pen moves by
  // the glyph widths only.
  EXPECT_EQ(g.At(5, 0), ReferenceBlend(0x4321, kColour, 200 >> 3));
  EXPECT_EQ(g.At(7, 0), ReferenceBlend(0x4321, kColour, 200 >> 3));
  EXPECT_EQ(g.At(8, 0), 0x4321) << "second A begins at 8 with empty coverage";
  EXPECT_EQ(g.At(12, 0), ReferenceBlend(0x4321, kColour, 31));
}

TEST(FontDraw, CharactersWithoutAGlyphDrawNothingAndMeasureNothing) {
  GuardedDevice g(176, 220, true, 0x5555);
  std::unique_ptr<SurfaceFont> font(LoadSurfaceFont(&g.device, WriteFnt(TestFontStrip())));
  // Line feed, control codes, codes 159 and above, and wide characters whose
  // low byte falls outside 32..158.
  const WCHAR odd[] = {10, 31, 159, 200, 255, 0x2019, 0x0110, 1, 0};
  std::vector<std::uint16_t> before(g.memory);
  font->DrawText(50, 50, kColour, odd, 1, nullptr);
  font->DrawTextTurned(50, 150, kColour, odd, 1, nullptr);
  font->DrawTextFast(50, 100, kColour, odd);
  EXPECT_EQ(g.memory, before);
  EXPECT_EQ(font->TextWidth(odd), 0);
  for (WCHAR c : odd)
    if (c) {
      EXPECT_EQ(GlyphIndexOf(c), -1) << static_cast<int>(c);
    }
  // A wide character is looked up by its low byte.
  EXPECT_EQ(GlyphIndexOf(0x0141), 'A' - 32);
  EXPECT_EQ(GlyphIndexOf(158), 126);
}

TEST(FontDraw, GlyphTableReachingPastTheStripReadsOnlyTheStrip) {
  FontStrip bad = TestFontStrip();
  std::vector<std::uint8_t> bytes = WriteFnt(bad);
  // Glyph 'C' claims 4000 columns from column 9 of an 11-byte row.
  const int i = 'C' - 32;
  bytes[138 + 4 * i] = 9;
  bytes[140 + 4 * i] = 0xA0;
  bytes[141 + 4 * i] = 0x0F;
  GuardedDevice g(176, 220, true, 0);
  std::unique_ptr<SurfaceFont> font(LoadSurfaceFont(&g.device, bytes));
  font->DrawText(0, 0, 0xFFFF, u"C", 1, nullptr);
  EXPECT_NE(g.At(0, 0), 0) << "column 9 is inside the strip and drawn";
  EXPECT_EQ(g.At(2, 0), 0) << "columns past the strip are empty";
  font->DrawTextTurned(0, 219, 0xFFFF, u"C", 1, nullptr);
  font->DrawTextFast(0, 100, 0xFFFF, u"C");
  EXPECT_TRUE(g.GuardsIntact());
}
