// Sprite sheets: frames cut from a picture in the image cache, drawn with the
// colour key, upright and turned, checked against the display rule and against
// the device's keyed blit of the same rectangle.
#include <gtest/gtest.h>

#include <memory>

#include "engine/graphics/gapi_device.h"
#include "engine/graphics/sprite_sheet.h"
#include "engine/graphics/texture.h"
#include "platform/backend.h"
#include "platform/display_panel.h"
#include "platform/files.h"
#include "tests/platform/host_folders.h"
#include "tools/content/tga_writer.h"

namespace {

// 44 x 44, logical pixel (u, v) has a colour of its own; every fifth is transparent.
std::uint32_t SheetPixel(int u, int v) {
  // Both factors of 5 stay within a byte, as 43 * 5 = 215. The constant blue 0x80 keeps opaque
  // pixels non-zero in RGB565.
  if ((u * 3 + v) % 5 == 0) return 0;
  return 0xFF000000u | static_cast<std::uint32_t>(u * 5) << 16 | static_cast<std::uint32_t>(v * 5) << 8 | 0x80;
}

// Works out the expected RGB565 value independently of the loader: 0 is kept for transparent
// pixels, and an opaque colour that shifts down to 0 becomes 1.
std::uint16_t Keyed(std::uint32_t argb) {
  if ((argb >> 24) == 0) return 0;
  std::uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  std::uint32_t v = ((r & 0xF8) << 8) | ((g >> 2) << 5) | (b >> 3);
  return static_cast<std::uint16_t>(v ? v : 1);
}

// Tests call Open themselves because the layout varies. Members are destroyed in reverse order, so
// the device goes before the folders its files came from.
struct SpriteTest : testing::Test {
  ScratchFolders folders;
  std::unique_ptr<GapiDevice> device;

  void Open(PanelLayout layout) {
    std::vector<std::uint32_t> px(44 * 44);
    for (int v = 0; v < 44; ++v)
      for (int u = 0; u < 44; ++u) px[v * 44 + u] = SheetPixel(u, v);
    folders.PutData("Balls.tga", WriteTga(px.data(), 44, 44, 32, true));
    // The explicit length is needed: the first byte is NUL, so a plain literal would give an empty
    // string.
    folders.PutData("Broken.tga", std::string("\x00\x00\x0A", 3));
    SelectPlatformBackend(PlatformBackend::Headless);
    // The layout is chosen before the device is created and initialised; with Portrait the device
    // then reports rotated as 1.
    PanelSetLayout(layout);
    PanelSetSuspended(false);
    device = std::make_unique<GapiDevice>();
    const WCHAR* base = ProgramFolder();
    for (int i = 0; base[i] && i < 255; ++i) device->baseFolder[i] = base[i];
    device->Init(nullptr, 176, 220, 16, nullptr);
    // The background's blue field is 1, while opaque sheet pixels have 0x80 >> 3 = 16, so a drawn
    // pixel cannot be mistaken for background.
    FillBack(0x0841);
  }
  void FillBack(std::uint16_t v) {
    auto* p = reinterpret_cast<std::uint16_t*>(device->backBuffer);
    for (int i = 0; i < device->width * device->height; ++i) p[i] = v;
  }
  std::uint16_t Frame(int col, int row) const {
    return reinterpret_cast<const std::uint16_t*>(device->backBuffer)[row * device->width + col];
  }
  // Where the display shows logical pixel (x, y).
  std::uint16_t Logical(int x, int y) const {
    // When rotated, logical x runs up the frame and y runs right: (0, 0) is column 0, row 219, and
    // (10, 10) is column 10, row 209.
    return device->rotated ? Frame(y, device->height - 1 - x) : Frame(x, y);
  }
};

}  // namespace

TEST_F(SpriteTest, RotatedFramesFollowTheDisplayRule) {
  Open(PanelLayout::Portrait);
  ASSERT_EQ(device->rotated, 1);
  SpriteSheet sheet;
  ASSERT_EQ(sheet.LoadImage(device.get(), u"Balls.tga", u"", u"res.ark"), 1);
  EXPECT_EQ(sheet.texture->format, kFormatKeyed565);
  EXPECT_EQ(sheet.texture->refCount, 1);
  Rect r{11, 0, 22, 11};
  sheet.AddFrame(&r);
  // AddFrame stores the rectangle turned: left and right are the logical top and bottom, while top
  // is 44 - 11 = 33 and bottom is 44 - 22 = 22. Top being larger than bottom is expected here.
  EXPECT_EQ(sheet.frames[0].left, 0);
  EXPECT_EQ(sheet.frames[0].top, 33);
  EXPECT_EQ(sheet.frames[0].right, 11);
  EXPECT_EQ(sheet.frames[0].bottom, 22);
  sheet.DrawFrame(0, 0, 0);
  // Rows 209-219 and columns 0-10 only, each pixel the display rule's, 0 left out.
  for (int row = 0; row < 220; ++row)
    for (int col = 0; col < 176; ++col)
      if (row < 209 || col > 10) {
        ASSERT_EQ(Frame(col, row), 0x0841) << col << "," << row;
      }
  for (int u = 0; u < 11; ++u)
    for (int v = 0; v < 11; ++v) {
      const std::uint16_t src = Keyed(SheetPixel(11 + u, v));
      // Transparent source pixels must leave the background: at u = 4, v = 0 the sheet column is
      // 15, and 45 % 5 == 0.
      EXPECT_EQ(Logical(u, v), src ? src : 0x0841) << u << "," << v;
    }
}

TEST_F(SpriteTest, SameResultAsAKeyedBlitInBothLayouts) {
  for (PanelLayout layout : {PanelLayout::Portrait, PanelLayout::Landscape}) {
    Open(layout);
    // Declared inside the loop, so it is destroyed before the next Open replaces the device it was
    // loaded with.
    SpriteSheet sheet;
    ASSERT_EQ(sheet.LoadImage(device.get(), u"Balls.tga", u"", u""), 1);
    // The third frame is 25 x 34, so swapped width and height would show. At (190, 140) it ends at
    // (215, 174), still inside the 220 x 176 logical screen.
    Rect frames[3] = {{0, 0, 11, 11}, {33, 22, 44, 33}, {5, 7, 30, 41}};
    for (Rect& f : frames) sheet.AddFrame(&f);
    const int at[3][2] = {{0, 0}, {100, 50}, {190, 140}};
    for (int i = 0; i < 3; ++i) {
      FillBack(0x0841);
      sheet.DrawFrame(i, at[i][0], at[i][1]);
      std::vector<std::uint16_t> sprite(reinterpret_cast<std::uint16_t*>(device->backBuffer),
                                        reinterpret_cast<std::uint16_t*>(device->backBuffer) + 176 * 220);
      // The sprite result is already copied out; without a refill, its pixels would show through
      // the blit's transparent ones and hide differences.
      FillBack(0x0841);
      Rect dest{at[i][0], at[i][1], at[i][0] + frames[i].right - frames[i].left,
                at[i][1] + frames[i].bottom - frames[i].top};
      device->BlitImage(sheet.texture, &dest, &frames[i], 1);
      std::vector<std::uint16_t> blit(reinterpret_cast<std::uint16_t*>(device->backBuffer),
                                      reinterpret_cast<std::uint16_t*>(device->backBuffer) + 176 * 220);
      EXPECT_EQ(sprite, blit) << "frame " << i << (layout == PanelLayout::Portrait ? " portrait" : " landscape");
      // And against the rule, logical pixel by pixel.
      for (int u = 0; u < frames[i].right - frames[i].left; ++u)
        for (int v = 0; v < frames[i].bottom - frames[i].top; ++v) {
          const std::uint16_t src = Keyed(SheetPixel(frames[i].left + u, frames[i].top + v));
          ASSERT_EQ(Logical(at[i][0] + u, at[i][1] + v), src ? src : 0x0841) << i << ": " << u << "," << v;
        }
    }
  }
}

TEST_F(SpriteTest, FramesPastTheScreenEdgeAreClippedAndBadSheetsDrawNothing) {
  Open(PanelLayout::Portrait);
  SpriteSheet sheet;
  ASSERT_EQ(sheet.LoadImage(device.get(), u"Balls.tga", u"", u""), 1);
  Rect whole{0, 0, 44, 44}, outside{30, 30, 90, 90};
  sheet.AddFrame(&whole);
  sheet.AddFrame(&outside);
  // Covers partial and complete misses on each side: x = -40 leaves 4 of the 44 columns, 219
  // leaves one, 5000 none. Frame 1 also reaches past the 44 x 44 sheet itself.
  for (int x : {-40, -5, 200, 219, 5000})
    for (int y : {-40, -3, 160, 175, -5000}) {
      sheet.DrawFrame(0, x, y);
      sheet.DrawFrame(1, x, y);
    }
  // Two frames were added, so 2 and -1 lie just outside the valid indices.
  sheet.DrawFrame(2, 0, 0);
  sheet.DrawFrame(-1, 0, 0);
  // Spot check: the whole sheet at (200, 160) shows its top-left corner only.
  FillBack(0x0841);
  sheet.DrawFrame(0, 200, 160);
  // The last screen pixel is 219 - 200 = 19 across and 175 - 160 = 15 down in the sheet. It is
  // opaque (72 % 5 = 2) and becomes 0x5A50, so it differs from the background.
  const std::uint16_t src = Keyed(SheetPixel(19, 15));
  EXPECT_EQ(Logical(219, 175), src ? src : 0x0841);

  SpriteSheet broken, missing;
  EXPECT_EQ(broken.LoadImage(device.get(), u"Broken.tga", u"", u""), 0) << "no pixels to draw";
  EXPECT_EQ(missing.LoadImage(device.get(), u"Missing.tga", u"", u""), 0);
  broken.AddFrame(&whole);
  broken.DrawFrame(0, 10, 10);
  // The count covers Balls.tga and Broken.tga; the missing file adds no entry.
  EXPECT_EQ(device->imageCount, 2) << "the undecodable picture is still cached";
}
