// Ball sprites: the shade blend and tables, Init's decal cells and colours,
// the levels of detail, the disc rasteriser against the pixel rule, and the
// saved background rectangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/graphics/texture.h"
#include "platform/backend.h"
#include "platform/display_panel.h"
#include "scene/ball_sprite.h"
#include "simulation/fixed_math.h"
#include "tests/scene/recording_device.h"

namespace {

TEST(BallSprite, BlendShadeRgb565) {
  EXPECT_EQ(BlendShadeRgb565(0x0000, 0xFFFF, 32), 0xFFFFu);
  EXPECT_EQ(BlendShadeRgb565(0x1234, 0xFFFF, 0), 0x1234u);
  EXPECT_EQ(BlendShadeRgb565(0x0000, 0xFFFF, 18), 0x8C71u);
  // Each component independently: red toward white, blue away from it.
  EXPECT_EQ(BlendShadeRgb565(0x001F, 0xF800, 16), static_cast<std::uint32_t>((15 << 11) | 15));
}

TEST(BallSprite, ShadeTablesRampToColourAndWhite) {
  std::vector<std::uint16_t> storage(64 * 256);
  auto* t = reinterpret_cast<std::uint16_t (*)[256]>(storage.data());
  BuildShadeTables(t, 31, 0, 0);  // a red ball
  EXPECT_EQ(t[0][0], 0);
  EXPECT_EQ(t[31][255], 0xFFFF);   // the grey highlight saturates to white
  EXPECT_EQ(t[63][255], 0xFFFF);
  for (int m = 0; m < 64; ++m)
    for (int e = 1; e < 224; ++e) {  // the diffuse ramps never get darker
      EXPECT_GE(t[m][e] >> 11, t[m][e - 1] >> 11);
      EXPECT_GE((t[m][e] >> 5) & 63, (t[m][e - 1] >> 5) & 63);
    }
  // Full colour at the top of the ramp, no green or blue in a red ball's colour tables.
  EXPECT_GE(t[63][223] >> 11, 30);
  EXPECT_EQ(t[63][223] & 0x7FF, 0);
  EXPECT_EQ(t[40][100] & 0x7FF, 0);
  // Grey table k at the top of its ramp is (k, 2k, k) less rounding.
  for (int k = 0; k < 32; ++k) {
    int r = t[k][223] >> 11, g = (t[k][223] >> 5) & 63;
    EXPECT_NEAR(r, k, 1);
    EXPECT_NEAR(g, 2 * k, 1);
  }
}

TEST(BallSprite, InitColoursCellsAndLevels) {
  BallSprite* cue = BallSprite::Create();
  cue->Init(0, 10, 20, 30);
  EXPECT_EQ(cue->red5, 31);
  EXPECT_EQ(cue->green6, 63);
  EXPECT_EQ(cue->blue5, 31);
  BallSprite* nine = BallSprite::Create();
  nine->Init(9, 255, 255, 0);
  BallSprite* fifteen = BallSprite::Create();
  fifteen->Init(15, 173, 82, 82);
  auto range = [](const BallSprite* s, std::int32_t* u0, std::int32_t* u1, std::int32_t* v0, std::int32_t* v1) {
    *u0 = *v0 = INT32_MAX;
    *u1 = *v1 = INT32_MIN;
    for (int f = 0; f < 18; ++f)
      for (int j = 0; j < 4; ++j) {
        *u0 = std::min(*u0, s->numberQuads[f].u[j]);
        *u1 = std::max(*u1, s->numberQuads[f].u[j]);
        *v0 = std::min(*v0, s->numberQuads[f].v[j]);
        *v1 = std::max(*v1, s->numberQuads[f].v[j]);
      }
  };
  std::int32_t u0, u1, v0, v1;
  range(nine, &u0, &u1, &v0, &v1);
  EXPECT_EQ(u0, 32 << 16);
  EXPECT_EQ(u1, 63 << 16);
  EXPECT_EQ(v0, 64 << 16);
  EXPECT_EQ(v1, 95 << 16);
  range(fifteen, &u0, &u1, &v0, &v1);
  EXPECT_EQ(u0, 96 << 16);
  EXPECT_EQ(v1, 127 << 16);
  EXPECT_EQ(fifteen->red5, 173 >> 3);
  // Decal points lie on the sphere of radius ~1.06 (front z < 0, back mirrored).
  for (int k = 0; k < 16; ++k) {
    double x = decalVertices[k].x / 65536.0, y = decalVertices[k].y / 65536.0, z = decalVertices[k].z / 65536.0;
    EXPECT_NEAR(x * x + y * y + z * z, 1.125, 1e-3);
    EXPECT_LT(z, 0);
    EXPECT_EQ(decalVertices[16 + k].x, -decalVertices[k].x);
    EXPECT_EQ(decalVertices[16 + k].z, -decalVertices[k].z);
  }
  EXPECT_EQ(StripeLevel(14), 0);
  EXPECT_EQ(StripeLevel(15), 1);
  EXPECT_EQ(StripeLevel(29), 1);
  EXPECT_EQ(StripeLevel(30), 2);
  EXPECT_EQ(StripeLevel(200), 2);
  cue->Destroy();
  nine->Destroy();
  fifteen->Destroy();
}

struct SpriteDevice {
  RecordingDevice device;
  std::unique_ptr<Texture> numbers, light;
  SpriteDevice() {
    SelectPlatformBackend(PlatformBackend::Headless);
    PanelSetLayout(PanelLayout::Portrait);
    device.Init(nullptr, 176, 220, 16, nullptr);
    device.SetFieldOfView(0.41866669f, &projectionScale);
    ballDevice = &device;
    numbers = Make(kFormatShadeCode8, 128, 128, 40);
    light = Make(kFormatAlpha8, 32, 32, 0);
    for (int i = 0; i < 32 * 32; ++i) light->pixels[i] = static_cast<BYTE>((i / 32) * 7 + (i % 32));
    ballNumbersTexture = numbers.get();
    ballLightMaps[1] = light.get();
  }
  ~SpriteDevice() {
    ballDevice = nullptr;
    ballNumbersTexture = nullptr;
    ballLightMaps[1] = nullptr;
  }
  static std::unique_ptr<Texture> Make(std::uint16_t format, int w, int h, int fill) {
    auto t = std::make_unique<Texture>();
    t->format = format;
    t->width = t->loadedWidth = static_cast<std::uint16_t>(w);
    t->height = t->loadedHeight = static_cast<std::uint16_t>(h);
    t->log2Width = FloorLog2(w);
    t->pixels = static_cast<BYTE*>(std::calloc(static_cast<std::size_t>(w) * h, TexturePixelBytes(format)));
    std::memset(t->pixels, fill, static_cast<std::size_t>(w) * h * TexturePixelBytes(format));
    return t;
  }
};

void Place(BallSprite* s, double r, double x, double y, int w = 176, int h = 220) {
  s->radiusFixed = static_cast<std::int32_t>(r * 65536);
  s->screenXFixed = static_cast<std::int32_t>(x * 65536);
  s->screenYFixed = static_cast<std::int32_t>(y * 65536);
  s->radius = (s->radiusFixed + 128) >> 16;
  s->screenX = (s->screenXFixed + 128) >> 16;
  s->screenY = (s->screenYFixed + 128) >> 16;
  s->surfaceWidth = w;
  s->surfaceHeight = h;
}

TEST(BallSprite, DecalLevelsAndSmallBalls) {
  SpriteDevice c;
  BallSprite* s = BallSprite::Create();
  s->Init(11, 255, 0, 0);
  auto modes = [&](double r) {
    Place(s, r, 80, 100);
    c.device.calls.clear();
    s->Draw();
    s->DrawShadow();
    std::vector<int> out;
    for (const DrawCall& call : c.device.calls)
      if (call.what == "draw") out.push_back(call.mode * 100 + call.count);
    return out;
  };
  // h = 20: eight triangles; h = 21: eighteen quads; then the stripe band's quads.
  EXPECT_EQ(modes(16.0), (std::vector<int>{308, 2 * 100 + 16}));
  EXPECT_EQ(modes(17.0), (std::vector<int>{418, 2 * 100 + 16}));
  EXPECT_EQ(modes(26.0), (std::vector<int>{418, 2 * 100 + 28}));
  EXPECT_EQ(modes(9.0), (std::vector<int>{308, 2 * 100 + 12}));
  // A rounded radius of 1 draws nothing, shadow included.
  Place(s, 1.4, 80, 100);
  c.device.calls.clear();
  s->Draw();
  s->DrawShadow();
  EXPECT_TRUE(c.device.calls.empty());
  s->Destroy();
}

std::int32_t Sq(std::int64_t v) {
  Pair64 p;
  SMul64(static_cast<std::int32_t>(v), static_cast<std::int32_t>(v), &p);
  return static_cast<std::int32_t>(Shr64Round16(p));
}

// Every pixel the disc writes lies in its edge band; every pixel well inside
// it takes the shade of its mask value and light-map sample; nothing beyond
// the surface is touched.
TEST(BallSprite, FillDiscFollowsThePixelRule) {
  SpriteDevice c;
  BallSprite* s = BallSprite::Create();
  s->Init(3, 255, 0, 0);
  struct Case {
    double r, x, y;
  } cases[] = {{1.5, 40.0, 50.0},   {2.0, 40.5, 50.5},   {4.75, 60.73, 80.25}, {10.3, 88.5, 110.73},
               {40.0, 88.0, 110.0}, {10.3, 3.2, 100.5},  {12.0, 150.6, 6.1},   {20.0, 150.0, 215.5},
               {30.0, -5.0, 40.0},  {25.0, 120.0, -8.0}};
  const int W = 160, H = 200;  // a surface smaller than the frame
  WORD* back = reinterpret_cast<WORD*>(c.device.backBuffer);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.r);
    for (int i = 0; i < 176 * 220; ++i) {
      back[i] = static_cast<WORD>(i * 2654435761u >> 16);
      c.device.maskBuffer[i] = static_cast<BYTE>(i % 64);
    }
    std::vector<WORD> before(back, back + 176 * 220);
    Place(s, k.r, k.x, k.y, W, H);
    s->FillDisc(s->radiusFixed, s->screenXFixed, s->screenYFixed);
    const std::int32_t r = s->radiusFixed, x = s->screenXFixed, y = s->screenYFixed;
    const std::int32_t T = static_cast<std::int32_t>(UFixMul16(static_cast<std::uint32_t>(2 * r), 0x9800));
    const std::int32_t left = static_cast<std::int32_t>(static_cast<std::uint32_t>(x - r + 0x8000) & 0xFFFF0000u);
    const std::int32_t right = static_cast<std::int32_t>(static_cast<std::uint32_t>(x + r + 0x8000) & 0xFFFF0000u);
    const std::int32_t step = FixedDiv(30 << 16, right - left);
    const std::int32_t fracL = 0xFFFF - ((x - r - 0x8000) & 0xFFFF), fracRow = 0xFFFF - (y & 0xFFFF);
    const std::int32_t cy = y >> 16;
    int inside = 0;
    for (int Y = 0; Y < 220; ++Y)
      for (int X = 0; X < 176; ++X) {
        const std::size_t i = static_cast<std::size_t>(Y) * 176 + X;
        const std::int64_t dx = static_cast<std::int64_t>(X) * 65536 - x, dy = static_cast<std::int64_t>(Y) * 65536 - y;
        const bool near = std::abs(dx) <= r + 0x30000 && std::abs(dy) <= r + 0x30000;
        if (X >= W || Y >= H || !near) {
          ASSERT_EQ(back[i], before[i]) << "beyond the surface or the disc at " << X << "," << Y;
          continue;
        }
        const std::int64_t e = static_cast<std::int64_t>(Sq(dx)) + Sq(dy) - Sq(r);
        // The walkers keep the circle function incrementally from their start,
        // which differs from a direct evaluation by the rounding of the start
        // squares: a few units.
        if (e >= T + 8) {
          ASSERT_EQ(back[i], before[i]) << "outside the band at " << X << "," << Y;
        } else if (e <= -T - 8) {
          std::int32_t lcol = fracL + (X - (left >> 16)) * step;
          std::int32_t lrow = Y <= cy ? (15 << 16) + fracRow - ((cy < H - 1 ? cy : H - 1) - Y) * step
                                      : (16 << 16) + fracRow + (Y - (cy + 1 < 0 ? 0 : cy + 1)) * step;
          int a = std::clamp(lrow >> 16, 0, 31), b = std::clamp(lcol >> 16, 0, 31);
          ASSERT_EQ(back[i], s->shadeTables[c.device.maskBuffer[i]][c.light->pixels[a * 32 + b]])
              << "inside at " << X << "," << Y;
          ++inside;
        }
      }
    if (k.r >= 4) {
      EXPECT_GT(inside, 0);
    }
  }
  s->Destroy();
}

TEST(BallSprite, SavedAreaStartsAtTheLeftEdge) {
  SpriteDevice c;
  BallSprite* s = BallSprite::Create();
  s->Init(5, 255, 132, 0);
  Place(s, 6.0, 4.0, 100.0);
  c.device.ScratchReset();
  WORD* back = reinterpret_cast<WORD*>(c.device.backBuffer);
  for (int i = 0; i < 176 * 220; ++i) back[i] = static_cast<WORD>(i);
  s->SaveBackground();
  // {0, 79, 25, 121}: 25 columns from the left edge, 42 rows.
  EXPECT_EQ(c.device.scratchUsed, 25 * 42 * 2);
  for (int row = 79; row < 121; ++row)
    for (int col = 0; col < 25; ++col) back[row * 176 + col] = 0;
  s->RestoreBackground();
  EXPECT_EQ(back[79 * 176 + 0], static_cast<WORD>(79 * 176));
  EXPECT_EQ(back[120 * 176 + 24], static_cast<WORD>(120 * 176 + 24));
  s->Destroy();
}

}  // namespace
