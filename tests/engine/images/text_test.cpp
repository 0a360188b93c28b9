// The device's text helpers: measuring, the choice of upright or turned path
// and where text lands, shadow, and the two word-wrapping walks.
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "tests/engine/images/font_fixture.h"

namespace {

const std::uint16_t kBack = 0x1111;
const std::uint16_t kInk = 0xFFFF;

struct Text {
  GuardedDevice g;
  std::unique_ptr<SurfaceFont> font;
  // rotated: the portrait 176 x 220 frame buffer; else landscape 220 x 176.
  explicit Text(bool rotated) : g(rotated ? 176 : 220, rotated ? 220 : 176, rotated, kBack) {
    font.reset(LoadSurfaceFont(&g.device, WriteFnt(TestFontStrip())));
  }
  GraphicsDevice& dev() { return g.device; }
  std::vector<std::pair<int, int>> Changed() {
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < g.device.height; ++y)
      for (int x = 0; x < g.device.width; ++x)
        if (g.At(x, y) != kBack) out.emplace_back(x, y);
    return out;
  }
  bool Lit(int x, int y) { return g.At(x, y) != kBack; }
};

}  // namespace

TEST(MeasureText, RulesForSpacesTabsAndLineEnds) {
  Text t(true);
  std::int32_t w = 0, h = 0;
  t.dev().MeasureText(t.font.get(), u"", &w, &h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, (12 << 16) / 176);
  w = 0;
  t.dev().MeasureTextPixels(t.font.get(), u"\b", &w, &h, 0);
  EXPECT_EQ(w, 16) << "character 8 is four spaces";
  w = 0;
  t.dev().MeasureTextPixels(t.font.get(), u"A B", &w, &h, 0);
  EXPECT_EQ(w, 5 + 4 + 2);
  EXPECT_EQ(h, 12);
  w = 0;
  t.dev().MeasureTextPixels(t.font.get(), u"ABAB\nA", &w, &h, 0);
  EXPECT_EQ(w, 5) << "a line feed starts the width again";
  EXPECT_EQ(h, 12);
  w = 10;  // wrap width
  t.dev().MeasureTextPixels(t.font.get(), u"ABABAB", &w, &h, 1);
  EXPECT_EQ(w, 9);
  EXPECT_EQ(h, 24);
  t.dev().MeasureText(t.font.get(), u"AB", &w, &h);
  EXPECT_EQ(w, (7 << 16) / 220);
}

TEST(DrawText, PathAndPositionForEachOrientation) {
  // One lit pixel: glyph '.' at its column 0, row 0.
  struct Case {
    bool pixels;
    int portrait, rotated, x, y;
  } cases[] = {
      {false, 0, 1, 88, 164}, {false, 0, 0, 55, 88}, {false, 1, 1, 55, 88}, {false, 1, 0, 88, 120},
      {true, 0, 1, 40, 189},  {true, 0, 0, 30, 40},  {true, 1, 1, 30, 40},  {true, 1, 0, 40, 145},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.pixels ? "pixels" : "fractions") << " portrait " << c.portrait
                                    << " rotated " << c.rotated);
    Text t(c.rotated != 0);
    if (c.pixels)
      t.dev().DrawTextPixels(t.font.get(), 30, 40, u".", 1, kInk, 0, 0, 0, 0, static_cast<BYTE>(c.portrait), 0,
                             nullptr, 0, 0);
    else
      t.dev().DrawText(t.font.get(), 0x4000, 0x8000, u".", 1, kInk, 0, 0, 0, 0, static_cast<BYTE>(c.portrait), 0,
                       nullptr, 0, 0);
    auto lit = t.Changed();
    ASSERT_EQ(lit.size(), 1u);
    EXPECT_EQ(lit[0], std::make_pair(c.x, c.y));
  }
}

TEST(DrawText, TurnedClipIsOneRowTowardTheTop) {
  // The logical pixel (30, 40) is frame (40, 189); the turned copy of a clip
  // {30, 40, 31, 41} is {40, 188, 41, 189}, which leaves it out.
  Text t(true);
  Rect clip{30, 40, 31, 41};
  t.dev().DrawTextPixels(t.font.get(), 30, 40, u".", 1, kInk, 0, 0, 0, 0, 0, 0, &clip, 0, 0);
  EXPECT_TRUE(t.Changed().empty());
  Rect wider{29, 40, 31, 41};
  t.dev().DrawTextPixels(t.font.get(), 30, 40, u".", 1, kInk, 0, 0, 0, 0, 0, 0, &wider, 0, 0);
  EXPECT_EQ(t.Changed().size(), 1u);
}

TEST(DrawText, ShadowFirstThenTheTextInsideASmallerClip) {
  Text t(false);  // upright path
  // d = 12 / 9 = 1 for pixel positions.
  Rect clip{0, 0, 12, 22};
  t.dev().DrawTextPixels(t.font.get(), 10, 10, u"B", 1, 0xF800, 0, 0x001F, 0, 1, 0, 0, &clip, 0, 0);
  EXPECT_EQ(clip.right, 11) << "the caller's rectangle loses d";
  EXPECT_EQ(clip.bottom, 21);
  EXPECT_EQ(t.g.At(10, 10), ReferenceBlend(kBack, 0xF800, 31));
  EXPECT_EQ(t.g.At(11, 11), ReferenceBlend(kBack, 0x001F, 31)) << "shadow, not covered by the text's clipped column";
  EXPECT_EQ(t.g.At(11, 10), kBack) << "the text's second column is outside the reduced clip";
  EXPECT_EQ(t.g.At(11, 21), ReferenceBlend(kBack, 0x001F, 31)) << "shadow row below the reduced clip";
  EXPECT_EQ(t.g.At(12, 12), kBack) << "shadow clipped by the caller's rectangle";
  // Fractions use d = 12 / 8 = 1 as well; the turned path keeps the clip it was given.
  Text r(true);
  Rect whole{0, 0, 176, 220};
  r.dev().DrawText(r.font.get(), 0, 0, u"B", 1, 0xF800, 0, 0x001F, 0, 1, 0, 0, &whole, 0, 0);
  EXPECT_EQ(whole.right, 175);
  EXPECT_EQ(whole.bottom, 219);
  // Text at (0, 219), shadow at (1, 220): the reduced rectangle now leaves out
  // the text's first column in row 219, and the shadow shows there instead.
  EXPECT_EQ(r.g.At(0, 218), ReferenceBlend(kBack, 0xF800, 31));
  EXPECT_EQ(r.g.At(0, 219), kBack);
  EXPECT_EQ(r.g.At(12, 219), ReferenceBlend(kBack, 0x001F, 31)) << "shadow one column right";
}

TEST(WrapUpright, CentresEachLineByItsWidthIncludingTheTrailingSpace) {
  Text t(false);
  Rect clip{10, 0, 40, 100};
  t.dev().DrawTextPixels(t.font.get(), 10, 0, u"AB AB AB AB", 100, kInk, 0, 0, 0, 0, 0, 0, &clip, 1, 1);
  // "AB" is 7 wide and lights columns 2 to 6 of itself (coverage above 7).
  // Line 0 holds three words, 33 pixels with the trailing space: offset (30 - 33) / 2 = -1.
  for (int start : {9, 20, 31}) {
    EXPECT_FALSE(t.Lit(start + 1, 0)) << start;
    EXPECT_TRUE(t.Lit(start + 2, 0)) << start;
    EXPECT_TRUE(t.Lit(start + 6, 0)) << start;
  }
  EXPECT_FALSE(t.Lit(38, 0));
  // Line 1: one word, 11 with its space: offset (30 - 11) / 2 = 9.
  EXPECT_FALSE(t.Lit(20, 12));
  EXPECT_TRUE(t.Lit(21, 12));
  EXPECT_TRUE(t.Lit(25, 12));
  EXPECT_FALSE(t.Lit(26, 12));
  // Not centred: words start at the pen.
  Text u(false);
  Rect clip2{10, 0, 40, 100};
  u.dev().DrawTextPixels(u.font.get(), 10, 0, u"AB AB AB AB", 100, kInk, 0, 0, 0, 0, 0, 0, &clip2, 1, 0);
  EXPECT_TRUE(u.Lit(12, 0));
  EXPECT_TRUE(u.Lit(12, 12));
}

TEST(WrapUpright, LinesEndedByLineFeedsShareTheNextOffset) {
  Text t(false);
  Rect clip{10, 0, 40, 100};
  t.dev().DrawTextPixels(t.font.get(), 10, 0, u"AB\nAB", 100, kInk, 0, 0, 0, 0, 0, 0, &clip, 1, 1);
  // One offset entry for both lines, from the last: (30 - 11) / 2 = 9.
  EXPECT_TRUE(t.Lit(21, 0));
  EXPECT_FALSE(t.Lit(20, 0));
  EXPECT_TRUE(t.Lit(21, 12));
}

TEST(WrapUpright, StopsAtTheBottomAndAtTheLengthLimit) {
  Text t(false);
  Rect clip{0, 0, 20, 20};
  t.dev().DrawTextPixels(t.font.get(), 0, 0, u"AB AB AB", 100, kInk, 0, 0, 0, 0, 0, 0, &clip, 1, 0);
  EXPECT_TRUE(t.Lit(2, 0));
  EXPECT_TRUE(t.Lit(13, 0));
  for (auto [x, y] : t.Changed()) EXPECT_LT(y, 12) << "the second line does not fit above 20";
  Text u(false);
  Rect clip2{0, 0, 200, 100};
  u.dev().DrawTextPixels(u.font.get(), 0, 0, u"AB AB AB", 4, kInk, 0, 0, 0, 0, 0, 0, &clip2, 1, 0);
  EXPECT_TRUE(u.Lit(2, 0));
  EXPECT_TRUE(u.Lit(13, 0)) << "\"AB \" and \"A\" make four characters";
  EXPECT_TRUE(u.Lit(15, 0));
  EXPECT_FALSE(u.Lit(16, 0)) << "the B of the second word is past the limit";
}

TEST(WrapUpright, LongWordsAndManyLinesStayInBounds) {
  Text t(false);
  std::u16string longWord(600, u'A');
  std::u16string manyLines;
  for (int i = 0; i < 300; ++i) manyLines += u"AB\n";
  Rect clip{0, 0, 220, 5000};
  t.dev().DrawTextPixels(t.font.get(), 0, 0, longWord.c_str(), 1000, kInk, 0, 0, 0, 0, 0, 0, &clip, 1, 1);
  t.dev().DrawTextPixels(t.font.get(), 0, 0, manyLines.c_str(), 100000, kInk, 0, 0, 0, 0, 0, 0, &clip, 1, 1);
  Rect clip2{0, 0, 30, 100000};
  std::u16string manyWraps;
  for (int i = 0; i < 300; ++i) manyWraps += u"AB AB AB ";
  t.dev().DrawTextPixels(t.font.get(), 0, 0, manyWraps.c_str(), 100000, kInk, 0, 0, 0, 0, 0, 0, &clip2, 1, 1);
  EXPECT_TRUE(t.g.GuardsIntact());
}

TEST(WrapTurned, RunsUpTheFrameAndStepsRightForEachLine) {
  Text t(true);
  // Logical (10, 20) is frame (20, 209); clip {10, 20, 200, 176} turns into {20, 19, 176, 209}.
  Rect clip{10, 20, 200, 176};
  t.dev().DrawTextPixels(t.font.get(), 10, 20, u"AB AB", 100, kInk, 0, 0, 0, 0, 0, 0, &clip, 1, 1);
  // First word's glyph column 2 at frame row 209 - 2; the second word starts
  // 7 + 0 + 4 = 11 rows further up.
  EXPECT_TRUE(t.Lit(20, 207));
  EXPECT_FALSE(t.Lit(20, 208));
  EXPECT_TRUE(t.Lit(20, 196));
  EXPECT_FALSE(t.Lit(20, 197));
  EXPECT_TRUE(t.Lit(31, 196)) << "glyph rows run to the right";
  // A word that no longer fits above the clip's top starts a new line one
  // font height to the right.
  Text u(true);
  Rect tight{10, 20, 30, 176};  // turned top = 220 - 30 - 1 = 189
  u.dev().DrawTextPixels(u.font.get(), 10, 20, u"AB AB", 100, kInk, 0, 0, 0, 0, 0, 0, &tight, 1, 0);
  EXPECT_TRUE(u.Lit(20, 207));
  EXPECT_TRUE(u.Lit(32, 207)) << "second line at x + 12, back at the start row";
  // A line that would pass the clip's right edge is not drawn.
  Text v(true);
  Rect narrow{10, 20, 30, 40};  // turned right = 40
  v.dev().DrawTextPixels(v.font.get(), 10, 20, u"AB AB", 100, kInk, 0, 0, 0, 0, 0, 0, &narrow, 1, 0);
  EXPECT_TRUE(v.Lit(20, 207));
  for (auto [x, y] : v.Changed()) EXPECT_LT(x, 32);
}
