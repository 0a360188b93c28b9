// The panel behind the display calls: what the display reports in each layout,
// one persistent frame memory, suspension, publishing and capture, the PNG
// writer, and the GDI objects of the "GDI" render mode.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/backend.h"
#include "platform/display_panel.h"
#include "platform/gapi.h"
#include "platform/gdi.h"
#include "platform/headless/frame_capture.h"

namespace {

// Panel layout and suspension are global state, so SetUp puts both back before each test and the
// tests may change them freely. TearDown restores only the layout; suspension is cleared by the
// next SetUp.
class Display : public ::testing::Test {
 protected:
  void SetUp() override {
    SelectPlatformBackend(PlatformBackend::Headless);
    PanelSetLayout(PanelLayout::Portrait);
    PanelSetSuspended(false);
  }
  void TearDown() override { PanelSetLayout(PanelLayout::Portrait); }
};

// Both layouts report 176 by 220; the address arithmetic is what changes. Portrait stores rows of
// 176 pixels, 352 bytes each, while Landscape stores columns of 220 pixels, 440 bytes each,
// running bottom to top.
TEST_F(Display, PropertiesOfEachLayout) {
  EXPECT_EQ(GXOpenDisplay(nullptr, GX_FULLSCREEN), 1);
  GXDisplayProperties p = GXGetDisplayProperties();
  EXPECT_EQ(p.cxWidth, 176u);
  EXPECT_EQ(p.cyHeight, 220u);
  EXPECT_EQ(p.cbxPitch, 2);
  EXPECT_EQ(p.cbyPitch, 352);
  EXPECT_EQ(p.cBPP, 16);
  EXPECT_TRUE(p.ffFormat & kfDirect565);
  EXPECT_EQ(GXBeginDraw(), PanelMemory());
  GXEndDraw();
  PanelSetLayout(PanelLayout::Landscape);
  p = GXGetDisplayProperties();
  EXPECT_EQ(p.cxWidth, 176u);
  EXPECT_EQ(p.cyHeight, 220u);
  EXPECT_EQ(p.cbxPitch, 440);
  EXPECT_EQ(p.cbyPitch, -2);
  // Pixel (0, 0) ends the first stored column: 219 pixels of 2 bytes lie before it, so an offset
  // of 438 puts y = 219 at the start of memory.
  EXPECT_EQ(GXBeginDraw(), PanelMemory() + 438);
  GXEndDraw();
  EXPECT_EQ(GXCloseDisplay(), 1);
  EXPECT_EQ(GXCloseDisplay(), 1);  // tolerated without an open
}

TEST_F(Display, OneFrameMemoryThatKeepsItsContent) {
  for (PanelLayout layout : {PanelLayout::Portrait, PanelLayout::Landscape}) {
    PanelSetLayout(layout);
    GXDisplayProperties p = GXGetDisplayProperties();
    auto* base = static_cast<BYTE*>(GXBeginDraw());
    // Pixel (x, y) at x * cbxPitch + y * cbyPitch from pixel (0, 0).
    WORD v = 0x1357;
    // In Portrait this is byte 10 + 3168 = 3178. In Landscape it is 2200 - 18 = 2182 from the
    // base, or 2620 from the start of memory.
    std::memcpy(base + 5 * p.cbxPitch + 9 * p.cbyPitch, &v, 2);
    GXEndDraw();
    EXPECT_EQ(PanelPixel(5, 9), 0x1357);
    auto* again = static_cast<BYTE*>(GXBeginDraw());
    EXPECT_EQ(again, base);
    WORD back;
    std::memcpy(&back, again + 5 * p.cbxPitch + 9 * p.cbyPitch, 2);
    EXPECT_EQ(back, 0x1357);
    GXEndDraw();
    // The corners of the panel are the ends of frame memory.
    std::memcpy(&back, base + 175 * p.cbxPitch + 219 * p.cbyPitch, 2);
    EXPECT_EQ(back, PanelPixel(175, 219));
  }
}

TEST_F(Display, SuspendedDisplayGivesNoMemory) {
  PanelSetSuspended(true);
  EXPECT_EQ(GXBeginDraw(), nullptr);
  // EndDraw is also called after a refused BeginDraw, so it must tolerate a frame that never
  // started.
  GXEndDraw();
  PanelSetSuspended(false);
  EXPECT_NE(GXBeginDraw(), nullptr);
  GXEndDraw();
}

TEST_F(Display, EndDrawPublishesTheFrame) {
  PanelResetCounters();
  DWORD before = CapturedFrameCount();
  auto* base = static_cast<WORD*>(GXBeginDraw());
  // A Portrait frame is contiguous, so one index covers it, and its 38720 pixels fit in a WORD
  // without repeating a value.
  for (int i = 0; i < kPanelWidth * kPanelHeight; ++i) base[i] = static_cast<WORD>(i);
  GXEndDraw();
  EXPECT_EQ(CapturedFrameCount(), before + 1);
  ASSERT_NE(CapturedFrame(), nullptr);
  for (int i = 0; i < kPanelWidth * kPanelHeight; ++i) ASSERT_EQ(CapturedFrame()[i], static_cast<WORD>(i));
  PanelCounters c = PanelGetCounters();
  EXPECT_EQ(c.beginDraws, 1);
  EXPECT_EQ(c.endDraws, 1);
  EXPECT_EQ(c.published, 1);
}

TEST_F(Display, PngHoldsTheWidenedColours) {
  const WORD pixels[6] = {0x0000, 0xFFFF, 0xF800, 0x07E0, 0x001F, 0x8410};
  std::string path = ::testing::TempDir() + "panel_test.png";
  ASSERT_TRUE(WriteRgb565Png(path.c_str(), pixels, 3, 2, 3));
  EXPECT_FALSE(WriteRgb565Png("/nonexistent-folder/x.png", pixels, 3, 2, 3));
  EXPECT_FALSE(WriteRgb565Png(path.c_str(), pixels, 0, 2, 3));
  png_image image;
  std::memset(&image, 0, sizeof image);
  // libpng's simplified reader rejects an image whose version is unset, and it needs the output
  // format before PNG_IMAGE_SIZE can give the buffer size.
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  EXPECT_EQ(image.width, 3u);
  EXPECT_EQ(image.height, 2u);
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  // These values match repeating a component's high bits, so full scale reaches 255. 0x8410 has
  // components 16, 32 and 16: 128 + 4 = 132 for red and blue, 128 + 2 = 130 for green.
  const int expect[6][3] = {{0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {132, 130, 132}};
  for (int i = 0; i < 6; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(rgb[i * 3 + k], expect[i][k]) << i << " " << k;
  std::remove(path.c_str());
}

// Describes a bitmap the DIB test expects to be accepted: 16 bits with the 565 masks in the colour
// entries, which is how BI_BITFIELDS reads them. A negative h asks for top-down rows.
BITMAPINFO Rgb565Info(int w, int h) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = 40;
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 16;
  info.bmiHeader.biCompression = BI_BITFIELDS;
  info.bmiColors[0] = 0xF800;
  info.bmiColors[1] = 0x07E0;
  info.bmiColors[2] = 0x001F;
  return info;
}

TEST_F(Display, DibSectionsAndBitBlt) {
  HDC screen = GetDC(nullptr);
  void* bits = nullptr;
  // Refused: other depths, zero sizes, other masks.
  BITMAPINFO bad = Rgb565Info(176, -220);
  bad.bmiHeader.biBitCount = 8;
  EXPECT_EQ(CreateDIBSection(screen, &bad, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  EXPECT_EQ(bits, nullptr);
  bad = Rgb565Info(0, -220);
  EXPECT_EQ(CreateDIBSection(screen, &bad, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  bad = Rgb565Info(176, -220);
  bad.bmiColors[1] = 0x03E0;
  EXPECT_EQ(CreateDIBSection(screen, &bad, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);

  for (PanelLayout layout : {PanelLayout::Portrait, PanelLayout::Landscape}) {
    PanelSetLayout(layout);
    BITMAPINFO info = Rgb565Info(176, -220);  // top-down rows
    HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(dib, nullptr);
    auto* px = static_cast<WORD*>(bits);
    for (int i = 0; i < 176 * 220; ++i) ASSERT_EQ(px[i], 0);  // zeroed
    // The cast wraps values above 65535, and the checks below wrap the same way: pixel (175, 219)
    // holds 38719 * 3 = 116157, stored as 50621.
    for (int i = 0; i < 176 * 220; ++i) px[i] = static_cast<WORD>(i * 3);
    HDC mem = CreateCompatibleDC(screen);
    EXPECT_NE(SelectObject(mem, dib), nullptr);
    PanelResetCounters();
    EXPECT_TRUE(BitBlt(screen, 0, 0, 176, 220, mem, 0, 0, SRCCOPY));
    EXPECT_EQ(PanelGetCounters().blits, 1);
    EXPECT_EQ(PanelGetCounters().published, 1);
    EXPECT_EQ(PanelPixel(0, 0), 0);
    // The bitmap is addressed by y * 176 + x in both layouts, so the blit has to convert to the
    // panel's own order. Here 535 * 3 = 1605.
    EXPECT_EQ(PanelPixel(7, 3), static_cast<WORD>((3 * 176 + 7) * 3));
    EXPECT_EQ(PanelPixel(175, 219), static_cast<WORD>((219 * 176 + 175) * 3));
    EXPECT_FALSE(BitBlt(screen, 0, 0, 176, 220, mem, 0, 0, 0x42));
    EXPECT_TRUE(DeleteObject(dib));
    EXPECT_FALSE(DeleteObject(dib));  // a stale handle is recognised
    // Deleting the bitmap while it is selected also leaves mem without a source, and the blit must
    // notice that.
    EXPECT_FALSE(BitBlt(screen, 0, 0, 176, 220, mem, 0, 0, SRCCOPY));  // nothing selected now
    EXPECT_TRUE(DeleteDC(mem));
    EXPECT_FALSE(DeleteDC(mem));
  }
  RawFrameBufferInfo raw{};
  EXPECT_EQ(ExtEscape(screen, GETRAWFRAMEBUFFER, 0, nullptr, sizeof raw, reinterpret_cast<char*>(&raw)), 0);
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
}

}  // namespace
