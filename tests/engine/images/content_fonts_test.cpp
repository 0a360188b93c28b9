// The generated fonts: found under the names the game asks for, with the
// heights and advances the screens' layouts need, anti-aliased, and the same
// bytes on every run of the generator.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/graphics/font.h"
#include "engine/graphics/graphics_device.h"
#include "platform/files.h"
#include "tests/engine/images/font_fixture.h"
#include "tests/engine/images/test_support.h"

using namespace testsupport;

namespace {

// Each test gets a new device that reads the generated content folder as its program folder, with
// a home folder under the temp folder. The tests then use the font cache or draw with a font file
// loaded directly.
struct ContentFonts : testing::Test {
  std::unique_ptr<GraphicsDevice> device;
  void SetUp() override {
    // The host folders must be set first, because ProgramFolder() is read just below to fill the
    // device's base folder.
    SetHostFolders(FELTMOOR_CONTENT_DIR, (TempFolder() / "home").string());
    device = std::make_unique<GraphicsDevice>();
    const WCHAR* base = ProgramFolder();
    // The copy stops at the terminator or after 255 characters. It has to come before Init, which
    // already loads the default font from disk.
    for (int i = 0; base[i] && i < 255; ++i) device->baseFolder[i] = base[i];
    device->Init(nullptr, 176, 220, 16, nullptr);
  }
  void TearDown() override {
    // The device is destroyed while the host folders are still set; only then are they cleared for
    // the next test.
    device.reset();
    SetHostFolders("", "");
  }
};

// Average pen advance over ordinary text, spaces at the font's space width.
double TextAdvance(GraphicsDevice& d, Font* f) {
  const char16_t text[] =
      u"Play a career: start in the first hall with a little money, beat the regulars "
      u"for their cash and earn a rating, then beat the boss to open the next hall.";
  std::int32_t w = 0, h = 0;
  d.MeasureTextPixels(f, text, &w, &h, 0);
  // The length leaves out the terminator but counts the spaces, so the result is total width over
  // all characters: 600 pixels over 150 characters would give 4.0.
  return static_cast<double>(w) / (std::char_traits<char16_t>::length(text));
}

}  // namespace

TEST_F(ContentFonts, LoadUnderTheNamesTheGameAsksFor) {
  // This is an assertion that ends the test, because the next line indexes fonts[0].
  ASSERT_EQ(device->fontCount, 1) << "the default font is in the UI folder";
  EXPECT_STREQ(device->fonts[0]->Name(), "Cornerstone10");
  // One row holds the name asked for, the name expected in the file's header and the limits.
  // Heights are inclusive. The last row asks in lower case and still expects the capitalised
  // header name.
  struct Want {
    const char16_t* name;
    const char* header;
    int minHeight, maxHeight;
    double maxAdvance;
  } wants[] = {{u"Small Fonts6", "Small Fonts6", 7, 8, 4.3},
               {u"Small Fonts7", "Small Fonts7", 8, 9, 4.3},
               {u"Cornerstone8", "Cornerstone8", 10, 11, 7.0},
               {u"cornerstone10", "Cornerstone10", 12, 13, 7.0}};
  for (const Want& w : wants) {
    SCOPED_TRACE(w.header);
    // Order matters for the count at the end: the empty folder is asked first, and the UI request
    // must then be answered from the cache.
    for (const char16_t* folder : {u"", u"UI"}) {
      Font* f = device->GetFont(w.name, folder, u"res.ark");
      ASSERT_NE(f, nullptr);
      EXPECT_STREQ(f->Name(), w.header);
      EXPECT_GE(f->Height(), w.minHeight);
      EXPECT_LE(f->Height(), w.maxHeight);
      const double advance = TextAdvance(*device, f);
      EXPECT_LE(advance, w.maxAdvance);
      // The lower bound catches a font that measures far too narrow, which the upper limit alone
      // would accept. For a limit of 4.3 the average must be above 2.58, for 7.0 above 4.2.
      EXPECT_GT(advance, w.maxAdvance * 0.6);
      // Every printable character has a glyph with ink, in shades of coverage.
      bool partial = false;
      // The glyph table starts at the space, so '!' (33) is entry 1 and '~' (126) is entry 94. The
      // space is left out because it needs no ink.
      for (int c = 33; c < 127; ++c) {
        const int i = c - 32;
        ASSERT_GT(f->GlyphWidth(i), 0) << static_cast<char>(c);
        int ink = 0;
        for (int r = 0; r < f->Height(); ++r)
          for (int x = 0; x < f->GlyphWidth(i); ++x) {
            // The strip holds one coverage byte per pixel, row after row, with all glyphs side by
            // side. With 11 bytes a row and a glyph at column 5, its first pixel in row 2 is byte
            // 2 * 11 + 5 = 27.
            const int v = f->strip[r * f->RowBytes() + f->GlyphColumn(i) + x];
            ink += v;
            // One value strictly between 0 and 255 in any glyph is enough; a font of pure on and
            // off pixels fails.
            partial |= v > 0 && v < 255;
          }
        EXPECT_GT(ink, 0) << static_cast<char>(c);
      }
      EXPECT_TRUE(partial) << "8-bit coverage";
    }
  }
  // Init brought in Cornerstone10, so the last row adds nothing and the other three rows add one
  // font each: 1 + 3 = 4.
  EXPECT_EQ(device->fontCount, 4) << "the second folder found the cached fonts";
}

TEST(ContentGenerator, SameBytesOnEveryRun) {
  const auto a = TempFolder() / "gen_a";
  const auto b = TempFolder() / "gen_b";
  ASSERT_TRUE(RunCommand(std::string(CONTENTGEN) + " --out " + Quote(a)));
  ASSERT_TRUE(RunCommand(std::string(CONTENTGEN) + " --out " + Quote(b)));
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(a)) {
    if (!entry.is_regular_file()) continue;
    // The path relative to the first output tree finds the matching file in the second.
    const auto rel = std::filesystem::relative(entry.path(), a);
    EXPECT_EQ(ReadBytes(entry.path()), ReadBytes(b / rel)) << rel;
    ++files;
  }
  // Four fonts and res.ark in each of the two folders, the six hall archives
  // and the seven movies.
  EXPECT_EQ(files, 23);
  // An unknown option must make the generator report failure.
  EXPECT_FALSE(RunCommand(std::string(CONTENTGEN) + " --bogus"));
}

// The help screens' longest texts, wrapped with the generated Small Fonts7 in
// their labels on the handset's rotated screen, are drawn to their last word.
TEST_F(ContentFonts, HelpTextsFitTheirLabels) {
  // Label sizes are in pixels of the turned screen, 220 wide and 176 high. Drawn from (2, 40), a
  // 216 by 134 label ends at (218, 174), just inside it.
  struct Page {
    const char16_t* text;
    int width, height;
  } pages[] = {
      {u"In Career Play, you start nearly broke and only have one room to play in.  As you earn more money, you "
       u"can challenge the boss of the room.  If you win, you unlock the next room.  Your ultimate goal is to get "
       u"to the Beach House and beat Tobbin in a high stakes match.\n\nEach room has players of about the same "
       u"skill. Their bets vary, but increase with their skill level.  Some players will be willing to spot you a "
       u"few games, while other may want you to spot them.  Knowing who to play and for how much is all part of "
       u"the game, so pick and choose carefully!!",
       216, 134},
      {u"Player 2: Choose Practice, Human (2 Players) or one of the computer players. In Practice Mode, you can "
       u"turn on Tracking lines and always have ball-in-hand.\n\nGame: 6,8,9 or 10 ball, Rotation or "
       u"Straight.\n\nLocation: Only rooms that are unlocked via career play are shown.  Locations are Garage, "
       u"Hawg Pen, Pit Stop, Deep Pockets, Hard Time and Beach House.\n\nMatch Length:  Select the length of the "
       u"match in games or points for Straight Pool",
       216, 134},
      {u"Rotation is a low ball first game, so the balls must be struck in numerical order. The point value on "
       u"the ball is scored. All balls pocketed without a foul are counted.\n\nRack: Fifteen balls in a triangle "
       u"with the one ball in front, the two and three balls in the corners and the fifteen ball in the "
       u"middle.\n\nSpotting Balls: All balls pocketed on fouls are spotted.\n\nPenalty for Fouls: Ball in Hand.",
       216, 120},
  };
  // The test's own buffer replaces the device's target after Init. The stride is in bytes: 176
  // pixels of 2 bytes make 352.
  std::vector<std::uint16_t> frame(176 * 220);
  device->backBuffer = reinterpret_cast<BYTE*>(frame.data());
  device->width = 176;
  device->height = 220;
  device->targetStride = 352;
  device->rotated = 1;
  // A drawing font on this device, from the generated file.
  std::unique_ptr<SurfaceFont> font(
      LoadSurfaceFont(device.get(), ReadBytes(std::filesystem::path(FELTMOOR_CONTENT_DIR) / "UI" / "Small Fonts7.fnt")));
  ASSERT_STREQ(font->Name(), "Small Fonts7");
  // Clears the frame, draws the text clipped to a label of w by h, and counts the pixels that are
  // not black. Text falling outside the label adds nothing to the count.
  auto ink = [&](const std::u16string& text, int w, int h) {
    std::fill(frame.begin(), frame.end(), 0);
    Rect clip{2, 40, 2 + w, 40 + h};
    device->DrawTextPixels(font.get(), 2, 40, text.c_str(), static_cast<std::int32_t>(text.size()), 0xFFFF, 0, 0, 0,
                           0, 0, 0, &clip, 1, 0);
    long sum = 0;
    for (std::uint16_t p : frame) sum += p != 0;
    return sum;
  };
  for (const Page& p : pages) {
    const std::u16string full(p.text);
    // Cuts the text at its last space, so "Straight Pool" ends in "Straight". If the last word
    // were clipped away, both counts would be equal and the strict comparison would fail.
    const std::u16string shorter = full.substr(0, full.find_last_of(u' '));
    EXPECT_GT(ink(full, p.width, p.height), ink(shorter, p.width, p.height))
        << "the last word is drawn: " << std::string(full.begin(), full.begin() + 20);
  }
  // The frame vector dies with this function, but the device lives until TearDown, so it must not
  // keep the pointer.
  device->backBuffer = nullptr;
}
