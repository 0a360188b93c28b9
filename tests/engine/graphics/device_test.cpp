// The device record: colour conversions, start-up in each display layout, the
// image cache's release rule and the base device's stubs.
#include <gtest/gtest.h>

#include "device_fixture.h"
#include "engine/graphics/font.h"
#include "engine/io/archive_manager.h"

namespace {

TEST(Colour, RoundTripEveryPixel) {
  for (std::uint32_t p = 0; p < 0x10000; ++p) {
    std::uint32_t rgb = Rgb565ToRgb(p);
    // 5-bit red and blue leave three low bits clear (0x07), 6-bit green leaves two (0x03).
    ASSERT_EQ(rgb & 0x070307u, 0u) << p;  // the low bits of each component are 0
    ASSERT_EQ(RgbToRgb565(rgb), p);
  }
  EXPECT_EQ(RgbToRgb565(0x00FFFFFF), 0xFFFFu);
  // Widening only shifts: 31 << 3 is 0xF8 and 63 << 2 is 0xFC, so white does not come back as
  // 0xFFFFFF.
  EXPECT_EQ(Rgb565ToRgb(0xFFFF), 0x00F8FCF8u);
  EXPECT_EQ(RgbToRgb565(0x00FF0000), 0xF800u);
  EXPECT_EQ(RgbToRgb565(0x0000FF00), 0x07E0u);
  EXPECT_EQ(RgbToRgb565(0x000000FF), 0x001Fu);
}

TEST(Colour, DepthDecidesThePixelForm) {
  GapiDevice d;
  struct Case {
    int bpp;
    std::uint32_t toPixel, toRgb;
  };
  // At 16 bits the colour is converted, at 32 it passes through unchanged, and the depths 8 and 24
  // give 0 both ways.
  const Case cases[] = {{16, 0xFFFF, 0x00F8FCF8}, {32, 0x00FFFFFF, 0xFFFF}, {8, 0, 0}, {24, 0, 0}};
  for (const Case& c : cases) {
    d.bitsPerPixel = c.bpp;
    EXPECT_EQ(d.RgbToPixel(0x00FFFFFF), c.toPixel) << c.bpp;
    EXPECT_EQ(d.PixelToRgb(0xFFFF), c.toRgb) << c.bpp;
  }
}

TEST(Device, InitOnPortraitPanel) {
  auto d = OpenDevice(PanelLayout::Portrait);
  // Rotated means the 220 x 176 logical screen is stored turned, as a 176 x 220 frame.
  EXPECT_EQ(d->rotated, 1);
  EXPECT_EQ(d->width, 176);
  EXPECT_EQ(d->height, 220);
  // Unlike width and height, the long and short sides do not swap with the layout.
  EXPECT_EQ(d->longSide, 220);
  EXPECT_EQ(d->shortSide, 176);
  EXPECT_EQ(d->halfWidth, 88);
  EXPECT_EQ(d->halfHeight, 110);
  // 16.16 fixed point.
  EXPECT_EQ(d->halfWidthFixed, 88 << 16);
  EXPECT_EQ(d->halfHeightFixed, 110 << 16);
  // 176 pixels of 2 bytes each.
  EXPECT_EQ(d->bytesPerLine, 352);
  EXPECT_EQ(d->targetStride, 352);
  EXPECT_EQ(d->targetBitsPerPixel, 16);
  EXPECT_EQ(d->drawTarget, d->backBuffer);
  const std::int32_t vp[4] = {0, 0, 176, 220};
  EXPECT_EQ(0, std::memcmp(d->viewport, vp, sizeof vp));
  ASSERT_NE(d->backBuffer, nullptr);
  // The back buffer starts black, the previous-frame copy all 0xA5, the mask 0.
  for (int i = 0; i < 176 * 220 * 2; ++i) {
    ASSERT_EQ(d->backBuffer[i], 0);
    ASSERT_EQ(d->previousFrame[i], 0xA5);
  }
  for (int i = 0; i < 176 * 220; ++i) ASSERT_EQ(d->maskBuffer[i], 0);
  // The archive manager is created and published; with no content folder
  // there is no default font, and nothing is cached.
  EXPECT_NE(d->archiveManager, nullptr);
  EXPECT_EQ(archiveManager, d->archiveManager);
  EXPECT_EQ(d->DefaultFont(), nullptr);
  EXPECT_EQ(d->fontCount, 0);
  // Destroying the device must also clear the global pointer, or later code would reach a deleted
  // manager.
  d.reset();
  EXPECT_EQ(archiveManager, nullptr);
}

TEST(Device, InitOnLandscapeMemory) {
  auto d = OpenDevice(PanelLayout::Landscape);
  EXPECT_EQ(d->rotated, 0);
  EXPECT_EQ(d->width, 220);
  EXPECT_EQ(d->height, 176);
  EXPECT_EQ(d->longSide, 220);
  EXPECT_EQ(d->shortSide, 176);
  EXPECT_EQ(d->halfWidth, 110);
  EXPECT_EQ(d->halfHeight, 88);
  // 220 pixels of 2 bytes: the stride follows the frame's real width, not the 176 passed to Init.
  EXPECT_EQ(d->targetStride, 440);
  const std::int32_t vp[4] = {0, 0, 220, 176};
  EXPECT_EQ(0, std::memcmp(d->viewport, vp, sizeof vp));
  // Frame pointer moved back to the start of frame memory.
  d->BeginDraw();
  EXPECT_EQ(d->framePointer, PanelMemory());
  d->EndDraw();
}

TEST(Device, GdiModeDrawsPortraitWhateverTheLayout) {
  auto d = OpenDevice(PanelLayout::Landscape, true);
  EXPECT_EQ(d->rotated, 1);
  EXPECT_EQ(d->width, 176);
  EXPECT_EQ(d->height, 220);
  EXPECT_NE(d->backBuffer, nullptr);
  EXPECT_NE(d->dibSection, nullptr);
  // The layout belongs to the panel and outlives the device, so it is put back for later tests.
  PanelSetLayout(PanelLayout::Portrait);
}

// Fractions are 16.16, with 0x10000 as the full side. They scale to the logical 220 x 176 screen,
// even though this device's frame is 176 x 220.
TEST(Device, ScreenFractionsToPixels) {
  auto d = OpenDevice();
  Rect out;
  const Rect whole{0, 0, 0x10000, 0x10000};
  d->ScreenRectToPixels(&out, &whole);
  EXPECT_EQ(out.left, 0);
  EXPECT_EQ(out.right, 220);
  EXPECT_EQ(out.bottom, 176);
  // 0x8000 is half of 220, so 110; 0x4000 is a quarter of 176, so 44. Negative values are not
  // clamped, and the excess in 0x10001 is less than a pixel and drops out.
  const Rect half{0x8000, 0x4000, -0x8000, 0x10001};
  d->ScreenRectToPixels(&out, &half);
  EXPECT_EQ(out.left, 110);
  EXPECT_EQ(out.top, 44);
  EXPECT_EQ(out.right, -110);
  EXPECT_EQ(out.bottom, 176);
}

TEST(Device, ImageCacheReleaseAndShutdown) {
  SelectPlatformBackend(PlatformBackend::Headless);
  PanelSetLayout(PanelLayout::Portrait);
  auto* d = new GapiDevice;
  d->Init(nullptr, 176, 220, 16, nullptr);
  // release() gives up ownership because the device will delete these textures; keeping the
  // unique_ptr would free them twice.
  Texture* a = MakeTexture(kFormatKeyed565, 4, 4).release();
  Texture* b = MakeTexture(kFormatKeyed565, 4, 4).release();
  Texture* c = MakeTexture(kFormatKeyed565, 4, 4).release();
  for (Texture* t : {a, b, c}) {
    d->AddImageToCache(t);
    t->AddRef();
  }
  EXPECT_EQ(d->imageCount, 3);
  // b now holds two references, matched by the two ReleaseImage calls below. Being the current
  // texture adds none, so it does not keep b alive.
  b->AddRef();
  d->SetTexture(0, b);
  d->ReleaseImage(b);  // one reference left
  EXPECT_EQ(d->imageCount, 3);
  d->ReleaseImage(b);  // gone; later entries move down
  EXPECT_EQ(d->imageCount, 2);
  EXPECT_EQ(d->images[0], a);
  EXPECT_EQ(d->images[1], c);
  // The device must forget a freed texture, or the next draw would use a dangling pointer.
  EXPECT_EQ(d->currentTexture, nullptr);
  d->ReleaseImage(nullptr);
  // The destructor deletes what is left whatever its count (LeakSanitizer checks).
  delete d;
}

TEST(Device, BaseStubsDrawNothing) {
  GraphicsDevice base;
  Rect r{0, 0, 10, 10};
  EXPECT_EQ(base.OpenDisplay(nullptr), 0);
  EXPECT_EQ(base.Clear(), 0);
  EXPECT_EQ(base.FillRect(&r, 1, 0xFFFF), 0);
  EXPECT_EQ(base.DrawIndexed(1, 0, nullptr, 0, nullptr, 0, 1), 0);
  EXPECT_EQ(base.backBuffer, nullptr);
  // Even the base device returns a real font object, which the caller deletes; only its Load
  // fails, with -1.
  Font* f = base.CreateFont();
  EXPECT_EQ(f->Load(nullptr), -1);
  delete f;
}

}  // namespace
