// The display device: presenting only changed words, the GDI path, fills and
// blits against the logical-to-panel display rule in both memory layouts.
#include <gtest/gtest.h>

#include <random>

#include "device_fixture.h"
#include "platform/gdi.h"

namespace {

constexpr WORD kSentinel = 0xDEAD;

int SentinelWords() {
  int n = 0;
  const WORD* m = reinterpret_cast<const WORD*>(PanelMemory());
  for (int i = 0; i < kPanelWidth * kPanelHeight; ++i) n += m[i] == kSentinel;
  return n;
}

void SetPixel(GapiDevice& d, int x, int y, WORD v) { reinterpret_cast<WORD*>(d.backBuffer)[y * d.width + x] = v; }

TEST(Present, WritesOnlyChangedWords) {
  auto d = OpenDevice();
  d->BeginDraw();
  PanelFillMemory(kSentinel);
  d->Present();  // the copy holds 0xA5 bytes: every word is written
  EXPECT_EQ(SentinelWords(), 0);
  PanelFillMemory(kSentinel);
  d->Present();  // the same back buffer again: nothing
  EXPECT_EQ(SentinelWords(), kPanelWidth * kPanelHeight);
  SetPixel(*d, 5, 7, 0x1234);  // one pixel: its 32-bit word only
  d->Present();
  EXPECT_EQ(SentinelWords(), kPanelWidth * kPanelHeight - 2);
  EXPECT_EQ(PanelPixel(5, 7), 0x1234);
  EXPECT_EQ(PanelPixel(4, 7), 0);
  d->EndDraw();
}

TEST(Present, FullCopyOnceThenChangedWords) {
  auto d = OpenDevice();
  d->BeginDraw();
  d->Present();
  d->fullCopyOnce = 1;
  PanelFillMemory(kSentinel);
  d->Present();
  EXPECT_EQ(d->fullCopyOnce, 0);
  EXPECT_EQ(SentinelWords(), 0);
  PanelFillMemory(kSentinel);
  d->Present();
  EXPECT_EQ(SentinelWords(), kPanelWidth * kPanelHeight);
  d->EndDraw();
}

TEST(Present, FullCopyKeepsTheFrameCopyTrue) {
  // Frame A, then a full copy of B, then A again: every pixel must show A.
  auto d = OpenDevice();
  d->BeginDraw();
  Rect all{0, 0, 220, 176};
  d->FillRect(&all, kFillOn, 0x1111);
  d->Present();
  d->FillRect(&all, kFillOn, 0x2222);
  d->fullCopyOnce = 1;
  d->Present();
  d->FillRect(&all, kFillOn, 0x1111);
  d->Present();
  d->EndDraw();
  std::vector<WORD> image = PanelImage();
  for (WORD p : image) ASSERT_EQ(p, 0x1111);
}

TEST(Present, SuspendedDisplayCopiesNothing) {
  auto d = OpenDevice();
  PanelSetSuspended(true);
  d->BeginDraw();
  EXPECT_EQ(d->framePointer, nullptr);
  PanelFillMemory(kSentinel);
  Rect all{0, 0, 220, 176};
  d->FillRect(&all, kFillOn, 0x7777);
  d->Present();
  d->EndDraw();
  EXPECT_EQ(SentinelWords(), kPanelWidth * kPanelHeight);
  PanelSetSuspended(false);
}

// A scene of every 2-D operation, drawn the same on any device.
void DrawScene2D(GapiDevice& d, Texture* keyedImage, Texture* alphaImage, bool pattern) {
  d.BeginDraw();
  d.Clear();
  Rect a{10, 20, 120, 90};
  d.FillRect(&a, kFillOn, 0xF800);
  Rect b{60, 40, 200, 150};
  d.FillRect(&b, kFillOn | kFillBlend, 0x07E0);
  Rect c{150, 100, 218, 170};
  if (pattern) d.FillRect(&c, kFillOn | kFillPattern, 0x001F0000u | 0xFFFF);
  Rect src{0, 0, 16, 8};
  Rect dst{30, 120, 46, 128};
  d.BlitImage(keyedImage, &dst, &src, 1);
  Rect dst2{100, 10, 116, 18};
  d.BlitImage(alphaImage, &dst2, &src, 0);
  Rect beyond{-40, -30, 20, 12};
  d.FillRect(&beyond, kFillOn | kFillBlend, 0xFFFF);
  d.Present();
  d.EndDraw();
}

// A logical image (16 x 8) stored for the device: turned when rotated.
std::unique_ptr<Texture> LogicalImage(std::uint16_t format, bool turned, std::uint32_t (*pixel)(int u, int v)) {
  const int w = 16, h = 8;
  auto t = turned ? MakeTexture(format, h, w) : MakeTexture(format, w, h);
  for (int v = 0; v < h; ++v)
    for (int u = 0; u < w; ++u) {
      int col = turned ? v : u, row = turned ? (w - 1 - u) : v;
      std::uint32_t p = pixel(u, v);
      if (format == kFormatKeyed565) Pixels16(t.get())[row * t->width + col] = static_cast<WORD>(p);
      else std::memcpy(t->pixels + (row * t->width + col) * 4, &p, 4);
    }
  return t;
}

std::uint32_t KeyedPixel(int u, int v) { return (u + v) % 3 == 0 ? 0 : static_cast<std::uint32_t>(0x0841 * (u + 1) + v); }
std::uint32_t AlphaPixel(int u, int v) {
  return (static_cast<std::uint32_t>(u * 17) << 24) | (static_cast<std::uint32_t>(v * 30) << 16) | 0x8040;
}

std::vector<WORD> RenderScene2D(PanelLayout layout, bool gdi, bool pattern) {
  auto d = OpenDevice(layout, gdi);
  bool turned = d->rotated != 0;
  auto keyed = LogicalImage(kFormatKeyed565, turned, KeyedPixel);
  auto alpha = LogicalImage(kFormatArgb32, turned, AlphaPixel);
  PanelFillMemory(kSentinel);
  DrawScene2D(*d, keyed.get(), alpha.get(), pattern);
  if (gdi) {
    EXPECT_EQ(d->framePointer, nullptr);
  }
  std::vector<WORD> image = PanelImage();
  PanelSetLayout(PanelLayout::Portrait);
  return image;
}

TEST(Panel, GdiAndGameApiGiveTheSamePanel) {
  std::vector<WORD> gapi = RenderScene2D(PanelLayout::Portrait, false, true);
  std::vector<WORD> gdi = RenderScene2D(PanelLayout::Portrait, true, true);
  EXPECT_EQ(gapi, gdi);
  // The GDI device drew into its DIB and was shown only through BitBlt.
  EXPECT_GT(PanelGetCounters().blits, 0);
}

TEST(Panel, PortraitAndLandscapeMemoryGiveTheSamePanel) {
  // Solid fills on even edges, blend fills and blits: the checkerboard's phase
  // follows the frame's own rows, so it is left out.
  std::vector<WORD> portrait = RenderScene2D(PanelLayout::Portrait, false, false);
  std::vector<WORD> landscape = RenderScene2D(PanelLayout::Landscape, false, false);
  int differ = 0;
  for (std::size_t i = 0; i < portrait.size(); ++i)
    if (portrait[i] != landscape[i]) {
      if (differ++ < 5) ADD_FAILURE() << "panel x " << i % kPanelWidth << " y " << i / kPanelWidth << ": " << portrait[i] << " vs " << landscape[i];
    }
  EXPECT_EQ(differ, 0);
}

TEST(Panel, BlitFollowsTheDisplayRule) {
  for (PanelLayout layout : {PanelLayout::Portrait, PanelLayout::Landscape}) {
    auto d = OpenDevice(layout);
    auto image = LogicalImage(kFormatKeyed565, d->rotated != 0, KeyedPixel);
    d->BeginDraw();
    Rect all{0, 0, 220, 176};
    d->FillRect(&all, kFillOn, 0x4208);
    Rect src{0, 0, 16, 8}, dst{37, 51, 53, 59};
    d->BlitImage(image.get(), &dst, &src, 1);
    d->Present();
    d->EndDraw();
    // Logical (x, y) is panel column y, row 219 - x.
    for (int v = 0; v < 8; ++v)
      for (int u = 0; u < 16; ++u) {
        WORD expect = KeyedPixel(u, v) ? static_cast<WORD>(KeyedPixel(u, v)) : 0x4208;
        ASSERT_EQ(PanelPixel(51 + v, 219 - (37 + u)), expect) << u << "," << v;
      }
    EXPECT_EQ(PanelPixel(50, 219 - 37), 0x4208);
    PanelSetLayout(PanelLayout::Portrait);
  }
}

TEST(Blit, KeyAndAlphaWeights) {
  auto d = OpenDevice(PanelLayout::Landscape);  // frame = logical coordinates
  auto keyed = MakeTexture(kFormatKeyed565, 2, 1);
  Pixels16(keyed.get())[0] = 0;
  Pixels16(keyed.get())[1] = 0x1234;
  Rect src{0, 0, 2, 1}, dst{0, 0, 2, 1};
  for (BYTE k : {1, 0}) {
    SetPixel(*d, 0, 0, 0x5555);
    d->BlitImage(keyed.get(), &dst, &src, k);
    EXPECT_EQ(BackPixel(*d, 0, 0), k ? 0x5555 : 0);
    EXPECT_EQ(BackPixel(*d, 1, 0), 0x1234);
  }
  auto argb = MakeTexture(kFormatArgb32, 1, 1);
  struct Case {
    std::uint32_t alpha, weight;
  };
  for (Case c : {Case{255, 31}, Case{0, 0}, Case{128, 16}, Case{7, 0}, Case{8, 1}}) {
    std::uint32_t texel = (c.alpha << 24) | 0x00FF8040;
    std::memcpy(argb->pixels, &texel, 4);
    SetPixel(*d, 0, 0, 0x0841);
    Rect one{0, 0, 1, 1};
    d->BlitImage(argb.get(), &one, &one, 0);
    EXPECT_EQ(BackPixel(*d, 0, 0), BlendRgb565(0x0841, RgbToRgb565(texel), c.weight)) << c.alpha;
  }
  // Empty and short-pixel textures draw nothing.
  Texture empty;
  SetPixel(*d, 0, 0, 0x0F0F);
  d->BlitImage(&empty, &dst, &src, 0);
  auto shade = MakeTexture(kFormatAlpha8, 2, 1);
  d->BlitImage(shade.get(), &dst, &src, 0);
  d->BlitImage(nullptr, &dst, &src, 0);
  EXPECT_EQ(BackPixel(*d, 0, 0), 0x0F0F);
  PanelSetLayout(PanelLayout::Portrait);
}

TEST(Blit, ClippedToTargetAndSource) {
  auto d = OpenDevice(PanelLayout::Landscape);
  auto t = MakeTexture(kFormatKeyed565, 8, 8);
  for (int i = 0; i < 64; ++i) Pixels16(t.get())[i] = static_cast<WORD>(i + 1);
  // Partly off every edge, and a destination larger than the source.
  Rect src{0, 0, 8, 8};
  const Rect dests[] = {{-3, -2, 5, 6}, {216, 172, 224, 180}, {100, 100, 140, 140}, {-1000, 50, 1000, 60}};
  for (const Rect& dst : dests) d->BlitImage(t.get(), &dst, &src, 0);
  EXPECT_EQ(BackPixel(*d, 0, 0), 2 * 8 + 3 + 1);  // source column 3, row 2
  EXPECT_EQ(BackPixel(*d, 219, 175), 3 * 8 + 3 + 1);       // source (3, 3)
  EXPECT_EQ(BackPixel(*d, 107, 107), 64);                  // only the source's 8 x 8 is copied
  EXPECT_EQ(BackPixel(*d, 108, 100), 0);
  // A source rectangle beyond the texture reads nothing outside it.
  Rect big{4, 4, 400, 400}, at{0, 150, 400, 400};
  d->BlitImage(t.get(), &at, &big, 0);
  EXPECT_EQ(BackPixel(*d, 0, 150), 4 * 8 + 4 + 1);
  EXPECT_EQ(BackPixel(*d, 4, 150), 0);
  PanelSetLayout(PanelLayout::Portrait);
}

TEST(Fill, FlagsTable) {
  auto d = OpenDevice(PanelLayout::Landscape);
  struct Case {
    std::uint32_t flags;
    WORD even, odd;  // expected at (0, 0) and (1, 0) over a 0x2104 background
  };
  const WORD bg = 0x2104, colour = 0xF81F;
  const Case cases[] = {{0, bg, bg},
                        {1, colour, colour},
                        {3, 0xF81F, 0x07E0},  // pattern: low half on the even pixel
                        {5, static_cast<WORD>(BlendRgb565(bg, colour, 18)), static_cast<WORD>(BlendRgb565(bg, colour, 18))},
                        {7, 0xF81F, 0x07E0},  // pattern wins over blend
                        {6, bg, bg},
                        {4, bg, bg}};
  for (const Case& c : cases) {
    Rect all{0, 0, 220, 176};
    d->FillRect(&all, kFillOn, bg);
    Rect r{0, 0, 4, 2};
    d->FillRect(&r, c.flags, (c.flags & kFillPattern) ? 0x07E0F81Fu : colour);
    EXPECT_EQ(BackPixel(*d, 0, 0), c.even) << c.flags;
    EXPECT_EQ(BackPixel(*d, 1, 0), c.odd) << c.flags;
    if (c.flags & kFillPattern) {
      EXPECT_EQ(BackPixel(*d, 0, 1), c.odd);  // the next row swaps the halves
      EXPECT_EQ(BackPixel(*d, 1, 1), c.even);
    }
  }
  PanelSetLayout(PanelLayout::Portrait);
}

TEST(Fill, SolidFillWorksOnPixelPairs) {
  auto d = OpenDevice(PanelLayout::Landscape);
  Rect all{0, 0, 220, 176};
  d->FillRect(&all, kFillOn, 0x1111);
  Rect r{1, 0, 3, 1};
  d->FillRect(&r, kFillOn, 0xABCD);
  EXPECT_EQ(BackPixel(*d, 0, 0), 0xABCD);
  EXPECT_EQ(BackPixel(*d, 1, 0), 0xABCD);
  EXPECT_EQ(BackPixel(*d, 2, 0), 0x1111);
  EXPECT_EQ(BackPixel(*d, 0, 1), 0x1111);
  // Far outside the screen: cut to the target, no stray writes.
  Rect huge{-5000, -5000, 5000, 5000};
  d->FillRect(&huge, kFillOn, 0x3333);
  EXPECT_EQ(BackPixel(*d, 219, 175), 0x3333);
  EXPECT_EQ(BackPixel(*d, 0, 0), 0x3333);
  d->FillRect(&huge, kFillOn | kFillBlend, 0x3333);
  d->FillRect(&huge, kFillOn | kFillPattern, 0x33334444);
  PanelSetLayout(PanelLayout::Portrait);
  // The rotated device turns the rectangle: logical {219, 1, 220, 3} is frame {1, 0, 3, 1}.
  auto p = OpenDevice();
  Rect logical{219, 1, 220, 3};
  p->FillRect(&logical, kFillOn, 0xABCD);
  EXPECT_EQ(BackPixel(*p, 0, 0), 0xABCD);
  EXPECT_EQ(BackPixel(*p, 1, 0), 0xABCD);
  EXPECT_EQ(BackPixel(*p, 2, 0), 0);
  // The whole logical screen is the whole frame.
  p->FillRect(&all, kFillOn, 0x0101);
  EXPECT_EQ(BackPixel(*p, 0, 0), 0x0101);
  EXPECT_EQ(BackPixel(*p, 175, 219), 0x0101);
}

TEST(Fill, BlendMatchesItsClosedForm) {
  EXPECT_EQ(BlendRgb565(0x0000, 0xFFFF, 18), 0x8C71u);
  EXPECT_EQ(BlendRgb565(0xFFFF, 0x0000, 18), 0x6B6Du);
  std::mt19937 rng(3);
  auto part = [](std::uint32_t p, int shift, std::uint32_t mask) { return static_cast<int>((p >> shift) & mask); };
  for (int i = 0; i < 200000; ++i) {
    std::uint32_t a = rng() & 0xFFFF, b = rng() & 0xFFFF, w = rng() % 33;
    std::uint32_t got = BlendRgb565(a, b, w);
    const int shifts[3] = {11, 5, 0};
    const std::uint32_t masks[3] = {31, 63, 31};
    for (int k = 0; k < 3; ++k) {
      int ca = part(a, shifts[k], masks[k]), cb = part(b, shifts[k], masks[k]);
      int expect = ca + static_cast<int>(std::floor((cb - ca) * static_cast<double>(w) / 32.0));
      ASSERT_EQ(part(got, shifts[k], masks[k]), expect) << a << " " << b << " " << w;
    }
  }
}

TEST(Fill, TriangleTurnedForThePanel) {
  auto d = OpenDevice();
  // Logical (0, 0), (0, 10), (10, 0): frame (0, 219), (10, 219), (0, 209).
  const std::int32_t pts[6] = {0, 0, 0, 10, 10, 0};
  d->FillTriangle(pts, 0, 0xFFFF);
  int lit = 0;
  for (int y = 0; y < 220; ++y)
    for (int x = 0; x < 176; ++x)
      if (BackPixel(*d, x, y)) {
        ++lit;
        EXPECT_TRUE(y >= 209 && y < 219 && x < 10) << x << "," << y;
      }
  EXPECT_EQ(BackPixel(*d, 0, 210), 0xFFFF);
  EXPECT_EQ(BackPixel(*d, 0, 218), 0xFFFF);
  EXPECT_GT(lit, 40);
  // The other winding draws nothing; a triangle far off the frame neither.
  d->Clear();
  const std::int32_t back[6] = {0, 0, 10, 0, 0, 10};
  d->FillTriangle(back, 0, 0xFFFF);
  for (int y = 0; y < 220; ++y)
    for (int x = 0; x < 176; ++x) ASSERT_EQ(BackPixel(*d, x, y), 0);
  // Points far outside the screen are cut to the frame (the sanitizers watch).
  const std::int32_t far[6] = {-100000, -5, 40, 900000, 100000, 3};
  d->FillTriangle(far, 0, 0xFFFF);
  EXPECT_EQ(BackPixel(*d, 100, 100), 0xFFFF);
}

}  // namespace
