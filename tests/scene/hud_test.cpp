// The in-game overlay: its messages, the panel and banner boxes, and which
// prompt lines and icons it draws, with the generated fonts and icons.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/graphics/sprite_sheet.h"
#include "platform/backend.h"
#include "platform/display_panel.h"
#include "platform/files.h"
#include "platform/strings.h"
#include "scene/hud.h"
#include "scene/scene_inputs.h"
#include "simulation/ball_table.h"
#include "simulation/computer_turn.h"
#include "simulation/match_setup.h"
#include "simulation/match_state.h"
#include "tests/scene/recording_device.h"

namespace {

// Each test sets the global match, mode and ball state that the overlay reads, draws it with
// DrawHud, then checks either the rectangles recorded in device.fills or the pixels of two frames
// against each other. SetUp resets those globals to a nine-ball game against the computer before
// each fixture test, so a test changes only what it is about. The message test skips drawing and
// reads HudMessage directly.
struct HudFixture : ::testing::Test {
  RecordingDevice device;
  void SetUp() override {
    SetHostFolders(FELTMOOR_CONTENT_DIR, "");
    SelectPlatformBackend(PlatformBackend::Headless);
    PanelSetLayout(PanelLayout::Portrait);
    const WCHAR* base = ProgramFolder();
    for (int i = 0; base[i] && i < 255; ++i) device.baseFolder[i] = base[i];
    device.Init(nullptr, 176, 220, 16, nullptr);
    hudDevice = &device;
    smallFont6 = device.GetFont(u"Small Fonts6", u"", u"res.ark");
    smallFont7 = device.GetFont(u"Small Fonts7", u"", u"res.ark");
    LoadHudBallIcons();
    match = MatchState{};
    matchSetup = MatchSetup{};
    matchSetup.playerRow = 160;
    playMode = PlayVsComputer;
    gameType = GameNineBall;
    controlMode = 2;
    candidatesLeft = batchLeft = 0;
    for (int n = 0; n < 16; ++n) tableBalls[n].state = 1;
  }
  // The device is a member of the fixture and dies with it, so the global pointers to it and its
  // fonts must be cleared here.
  void TearDown() override {
    FreeHudBallIcons();
    hudDevice = nullptr;
    smallFont6 = smallFont7 = nullptr;
    SetHostFolders("", "");
  }
  std::vector<WORD> Frame() {
    device.BeginDraw();
    // Every pixel starts as 0x4141, so two frames can differ only where DrawHud drew differently.
    // Clearing the fills makes their indices count from this frame's first box.
    std::memset(device.backBuffer, 0x41, static_cast<std::size_t>(device.width) * device.height * 2);
    device.fills.clear();
    DrawHud();
    std::vector<WORD> out(reinterpret_cast<WORD*>(device.backBuffer),
                          reinterpret_cast<WORD*>(device.backBuffer) + device.width * device.height);
    device.EndDraw();
    return out;
  }
  // Pixels of a logical rectangle differ between two frames.
  bool Differ(const std::vector<WORD>& a, const std::vector<WORD>& b, int l, int t, int r, int bottom) {
    // The logical picture is 220 wide and 176 high, but the buffer holds 220 rows of 176. Logical
    // (0, 0) is index 219 * 176 = 38544 and logical (219, 8) is index 8. Nothing clips here, so
    // callers must keep x below 220 and y below 176.
    for (int y = t; y < bottom; ++y)
      for (int x = l; x < r; ++x) {
        const std::size_t i = static_cast<std::size_t>(219 - x) * 176 + y;  // rotated panel
        if (a[i] != b[i]) return true;
      }
    return false;
  }
};

std::u16string Message() {
  WCHAR text[128];
  HudMessage(text, 128);
  return std::u16string(text);
}

TEST_F(HudFixture, Messages) {
  // A zero verdict gives an empty message even though a reason is set.
  match.verdict = 0;
  match.reason = 3;
  EXPECT_EQ(Message(), u"");
  match.verdict = 1;
  EXPECT_EQ(Message(), u"Player 1 Loses");
  match.reason = 4;
  EXPECT_EQ(Message(), u"Opponent Loses");
  match.reason = 0;
  EXPECT_EQ(Message(), u"Scratch");
  match.reason = 11;
  EXPECT_EQ(Message(), u"8-ball not hit first");
  match.reason = 13;
  EXPECT_EQ(Message(), u"");
  // In practice these reasons give a single space, not an empty string; reason 4 named the
  // opponent just above.
  playMode = PlayPractice;
  for (int reason : {1, 4, 6}) {
    match.reason = static_cast<std::uint8_t>(reason);
    EXPECT_EQ(Message(), u" ");
  }
  match.reason = 5;
  EXPECT_EQ(Message(), u"Player 1 Resigns");
  EXPECT_EQ(std::u16string(ControlModeCaption(6)), u"Aim/Ball in Hand");
  EXPECT_EQ(ControlModeCaption(13), nullptr);
}

TEST_F(HudFixture, PanelAndBannerBoxes) {
  ASSERT_NE(smallFont7, nullptr);
  match.verdict = 1;
  match.reason = 8;
  Frame();
  // Panel, its four bars, the banner box and its four bars.
  ASSERT_EQ(device.fills.size(), 10u);
  // Coordinates are fractions of the screen with 0x10000 as the full size: 65536 / 220 = 297 and
  // 65536 / 176 = 372 are one pixel, and 8192 is an eighth of the height, 22 pixels.
  const Rect& panel = device.fills[0];
  EXPECT_EQ(panel.left, 297);
  EXPECT_EQ(panel.top, 372);
  EXPECT_EQ(panel.right, 0x10000);
  EXPECT_EQ(panel.bottom, 8192);
  EXPECT_EQ(device.fills[4].left, 0x10000 - 297);  // right bar
  EXPECT_EQ(device.fillColours[1], 0x0500FFFFu);
  std::int32_t w = 0, h = 0;
  device.MeasureText(smallFont7, u"Rail not hit", &w, &h);
  const Rect& box = device.fills[5];
  // The halved size is rounded down once and the full size added back, so an odd size loses
  // nothing: w = 101 gives left 31885 and right 33652, which is 101 plus two margins of 833.
  EXPECT_EQ(box.left, 0x8000 - w / 2 - 833);
  EXPECT_EQ(box.top, 0x8000 - h / 2 - 833);
  EXPECT_EQ(box.right, 0x8000 - w / 2 + w + 833);
  EXPECT_EQ(box.bottom, 0x8000 - h / 2 + h + 833);
  EXPECT_EQ(device.fillColours[5], 0x05000000u);
}

TEST_F(HudFixture, ProgressLineOnlyForSmallCounts) {
  // ControlModeCaption has no text for mode 13, so the first line's text depends on the two
  // counters.
  controlMode = 13;
  candidatesLeft = 150;
  batchLeft = 5;
  const std::vector<WORD> many = Frame();
  candidatesLeft = 7;
  const std::vector<WORD> few = Frame();
  candidatesLeft = batchLeft = 0;
  const std::vector<WORD> none = Frame();
  // "Thinking" on the first line both times; "[7/5]" on the second only with few.
  EXPECT_FALSE(Differ(many, few, 150, 0, 220, 8));
  EXPECT_TRUE(Differ(many, few, 150, 9, 220, 22));
  EXPECT_TRUE(Differ(many, none, 150, 0, 220, 8));
}

TEST_F(HudFixture, LowestBallAndGroupIcons) {
  ASSERT_GT(hudBallIcons->frameCount, 0);
  // With 1 and 2 off the table the lowest ball is 3; putting 2 back must change the icon.
  tableBalls[1].state = tableBalls[2].state = 16;
  const std::vector<WORD> three = Frame();
  tableBalls[2].state = 1;
  const std::vector<WORD> two = Frame();
  // The loop starts at 1: the cue ball stays on the table and must not count as the lowest ball.
  for (int n = 1; n < 16; ++n) tableBalls[n].state = 16;
  const std::vector<WORD> none = Frame();
  EXPECT_TRUE(Differ(three, two, 0, 0, 11, 11));
  EXPECT_TRUE(Differ(three, none, 0, 0, 11, 11));
  // The second side's turn puts the icon on the second row.
  tableBalls[4].state = 1;
  match.shooter = 1;
  const std::vector<WORD> second = Frame();
  EXPECT_TRUE(Differ(second, none, 0, 9, 11, 20));
  // 8-Ball before groups are assigned: no icon.
  for (int n = 0; n < 16; ++n) tableBalls[n].state = 1;
  gameType = GameEightBall;
  match.shooter = 0;
  const std::vector<WORD> open = Frame();
  match.groupOwner = 1;
  const std::vector<WORD> solids = Frame();
  EXPECT_TRUE(Differ(open, solids, 0, 0, 11, 11));
}

// Without the fixture no content folder or font is set up. Loading must still create an icon
// sheet, with zero frames, and DrawHud must run to its end with it.
TEST(Hud, MissingIconSheetAddsNoFrames) {
  RecordingDevice device;
  SelectPlatformBackend(PlatformBackend::Headless);
  device.Init(nullptr, 176, 220, 16, nullptr);
  hudDevice = &device;
  LoadHudBallIcons();  // no content below an empty base folder
  ASSERT_NE(hudBallIcons, nullptr);
  EXPECT_EQ(hudBallIcons->frameCount, 0);
  playMode = PlayVsComputer;
  gameType = GameNineBall;
  smallFont6 = smallFont7 = nullptr;
  DrawHud();  // no fonts, no icons: only the boxes
  FreeHudBallIcons();
  hudDevice = nullptr;
}

}  // namespace
