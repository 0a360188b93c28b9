// Load time of a full-screen picture (220 x 176) as TGA, run-length TGA and
// JPEG in the formats the game asks for, the quarter turn, and the cost of a
// screen of wrapped text through the device's text helpers.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/graphics/font.h"
#include "engine/graphics/graphics_device.h"
#include "engine/graphics/jpeg_decode.h"
#include "engine/graphics/texture.h"
#include "tests/engine/images/font_fixture.h"
#include "tests/engine/images/jpeg_fixture.h"
#include "tools/content/font_raster.h"
#include "tools/content/tga_writer.h"

namespace {

constexpr int kW = 220, kH = 176;

std::vector<std::uint32_t> Picture() {
  std::vector<std::uint32_t> p(kW * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      p[y * kW + x] = 0xFF000000u | static_cast<std::uint32_t>(x) << 16 | static_cast<std::uint32_t>(y) << 8 |
                      static_cast<std::uint32_t>(((x / 8) ^ (y / 8)) & 1 ? 200 : 30);
  return p;
}

void LoadFile(benchmark::State& state, const std::vector<std::uint8_t>& file, int format, bool turn) {
  for (auto _ : state) {
    BytesStream stream(file);
    Texture t;
    t.Load(&stream, format);
    if (turn) t.RotateQuarter(1);
    benchmark::DoNotOptimize(t.pixels);
  }
  state.SetItemsProcessed(state.iterations() * kW * kH);
}

void BM_TgaRaw(benchmark::State& state) {
  auto p = Picture();
  LoadFile(state, WriteTga(p.data(), kW, kH, 32, false), static_cast<int>(state.range(0)), false);
}
void BM_TgaRunLength(benchmark::State& state) {
  auto p = Picture();
  LoadFile(state, WriteTga(p.data(), kW, kH, 24, true), static_cast<int>(state.range(0)), false);
}
void BM_Jpeg(benchmark::State& state) {
  auto p = Picture();
  std::vector<std::uint8_t> rgb;
  for (std::uint32_t v : p) rgb.insert(rgb.end(), {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
  // Quality 100 without subsampling: the largest, slowest kind of file.
  LoadFile(state, testsupport::CompressFlat(rgb, kW, kH, 3), static_cast<int>(state.range(0)), false);
}
void BM_LoadAndTurnUiPicture(benchmark::State& state) {
  auto p = Picture();
  LoadFile(state, WriteTga(p.data(), kW, kH, 32, false), 6, true);
}

BENCHMARK(BM_TgaRaw)->Arg(6)->Arg(7)->Arg(8);
BENCHMARK(BM_TgaRunLength)->Arg(6)->Arg(7);
BENCHMARK(BM_Jpeg)->Arg(6)->Arg(7);
BENCHMARK(BM_LoadAndTurnUiPicture);

// A help screen's worth of text (about 560 characters) wrapped into 216 x 134
// with the generated Small Fonts7, on the rotated device (the turned walk) and
// the landscape one (the upright walk with centring).
void BM_TextScreen(benchmark::State& state) {
  const bool rotated = state.range(0) != 0;
  GuardedDevice g(rotated ? 176 : 220, rotated ? 220 : 176, rotated);
  int count = 0;
  const FontRecipe* recipes = GameFontRecipes(&count);
  std::unique_ptr<SurfaceFont> font(LoadSurfaceFont(&g.device, WriteFnt(RasteriseFont(recipes[1]))));
  std::u16string text;
  while (text.size() < 560)
    text += u"Beat the regulars of each hall for their money, raise your rating and take on the boss. ";
  std::int64_t chars = 0;
  for (auto _ : state) {
    Rect clip{2, 40, 218, 174};
    g.device.DrawTextPixels(font.get(), 2, 40, text.c_str(), static_cast<std::int32_t>(text.size()), 0xFFFF, 0,
                            0, 0, 1, 0, 0, &clip, 1, 1);
    chars += static_cast<std::int64_t>(text.size());
  }
  state.SetItemsProcessed(chars);
}
BENCHMARK(BM_TextScreen)->Arg(1)->Arg(0);

}  // namespace
