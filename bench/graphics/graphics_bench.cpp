// Frame time of the test scene, fill rate per span kind, the vertex transform
// and the changed-words present, on the headless 176 x 220 panel.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/graphics/gapi_device.h"
#include "engine/graphics/texture.h"
#include "platform/backend.h"
#include "platform/display_panel.h"
#include "tools/render_demo/demo_scene.h"

namespace {

// The backend and the panel layout are chosen before Init, so the device comes up on the headless
// portrait panel. The caller owns the result, and each benchmark builds its own.
std::unique_ptr<GapiDevice> Device() {
  SelectPlatformBackend(PlatformBackend::Headless);
  PanelSetLayout(PanelLayout::Portrait);
  auto d = std::make_unique<GapiDevice>();
  d->Init(nullptr, 176, 220, 16, nullptr);
  d->SetFieldOfView(0.41866669f, &projectionScale);
  return d;
}

// Builds a texture in memory with no file behind it, so the loaded size equals the size. log2Width
// is exact only for a power of two: 128 gives 7, but 100 would give 6.
std::unique_ptr<Texture> MakeTexture(std::uint16_t format, int w, int h) {
  auto t = std::make_unique<Texture>();
  t->format = format;
  t->width = t->loadedWidth = static_cast<std::uint16_t>(w);
  t->height = t->loadedHeight = static_cast<std::uint16_t>(h);
  t->log2Width = FloorLog2(w);
  t->pixels = static_cast<BYTE*>(std::calloc(static_cast<std::size_t>(w) * h, TexturePixelBytes(format)));
  // The factor 37 is odd, so the bytes (11, 48, 85, ...) run through all 256 values before
  // repeating.
  for (std::size_t i = 0; i < t->PixelArrayBytes(); ++i) t->pixels[i] = static_cast<BYTE>(i * 37 + 11);
  return t;
}

void BM_DemoFrame(benchmark::State& state) {
  auto d = Device();
  DemoScene* scene = CreateDemoScene(true);
  int frame = 0;
  // Frames 0 to 63 repeat, so a long run averages over the same stretch of animation whatever its
  // iteration count.
  for (auto _ : state) DrawDemoFrame(*d, *scene, frame++ % 64);
  DeleteDemoScene(scene);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DemoFrame);

// Ten full-screen quads per iteration, given straight in screen positions.
void BM_FillRate(benchmark::State& state) {
  auto d = Device();
  int kind = static_cast<int>(state.range(0));  // 0-2 span modes, 3 flat
  std::vector<Vertex> key(4);
  VertexBuffer* vb = nullptr;
  d->CreateVertexBuffer(4, 0, 0, 0, &vb);
  // The coordinates in key are not filled in here: its address ties the draws below to this
  // buffer, whose data receives the finished screen positions.
  d->BindVertexBuffer(vb, key.data());
  const double xy[4][2] = {{0, 0}, {0, 220}, {176, 220}, {176, 0}};
  for (int i = 0; i < 4; ++i) {
    vb->data[i] = TransformedVertex{};
    // Screen positions are 16.16 fixed point: 176 becomes 11,534,336. The equal w on all corners
    // leaves no perspective across the quad.
    vb->data[i].screenX = static_cast<std::int32_t>(xy[i][0] * 65536);
    vb->data[i].screenY = static_cast<std::int32_t>(xy[i][1] * 65536);
    vb->data[i].w = kFixedOne;
  }
  auto keyed = MakeTexture(kFormatKeyed565, 128, 128);
  auto shade = MakeTexture(kFormatAlpha8, 128, 128);
  TexturedQuadFace tq{{0, 1, 2, 3}, {0, 0, 300 << 16, 300 << 16}, {0, 200 << 16, 200 << 16, 0}};
  FlatQuadFace fq{{0, 1, 2, 3}, {0x1234, 0x1234, 0x1234, 0x1234}};
  // Kind 3 is no span mode, so the flat case sets mode 0 and is told apart by its draw call.
  d->spanMode = kind < 3 ? kind : 0;
  d->SetTexture(0, kind == kSpanShadeMap ? shade.get() : keyed.get());
  for (auto _ : state) {
    for (int q = 0; q < 10; ++q) {
      if (kind == 3) d->DrawIndexed(kModeFlatQuads, 1, key.data(), 4, &fq, 1, 0);
      else d->DrawIndexed(kModeTexturedQuads, 1, key.data(), 4, &tq, 1, 0);
    }
    benchmark::DoNotOptimize(d->backBuffer[1000]);
  }
  state.SetItemsProcessed(state.iterations() * 10 * 176 * 220);  // pixels
}
BENCHMARK(BM_FillRate)->Arg(0)->Arg(1)->Arg(2)->Arg(3);

void BM_TransformVertices(benchmark::State& state) {
  auto d = Device();
  std::vector<Vertex> src(8192);
  for (std::size_t i = 0; i < src.size(); ++i) {
    src[i] = Vertex{};
    // In 16.16 units x spans -24 to 24, y -16 to 17 and z 16 to 76. The x and y cycles, 97 and 89
    // long, coincide only after 8,633 steps, so no two of the 8,192 vertices are the same.
    src[i].x = static_cast<std::int32_t>((i % 97) * 0x8000) - 0x180000;
    src[i].y = static_cast<std::int32_t>((i % 89) * 0x6000) - 0x100000;
    src[i].z = static_cast<std::int32_t>((i % 61) * 0x10000) + 0x100000;
  }
  Matrix4 view = d->identityMatrix;
  view.m[3][2] = 20 << 16;
  d->SetMatrix(0, &d->identityMatrix);
  d->SetMatrix(1, &view);
  // Must follow both SetMatrix calls, since the loop reads matrices[3] as this leaves it.
  d->UpdateTransform();
  for (auto _ : state) {
    d->TransformVertices(src.data(), static_cast<int>(src.size()), &d->matrices[3]);
    benchmark::DoNotOptimize(d->transformedVertices[100].screenX);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(src.size()));  // vertices
}
BENCHMARK(BM_TransformVertices);

// Present with a share of the words changed (percent).
void BM_Present(benchmark::State& state) {
  auto d = Device();
  d->BeginDraw();
  int percent = static_cast<int>(state.range(0));
  // Taken after BeginDraw and used until EndDraw, so one draw bracket spans the whole loop.
  WORD* back = reinterpret_cast<WORD*>(d->backBuffer);
  WORD value = 1;
  for (auto _ : state) {
    state.PauseTiming();
    // A new value each time makes the written pixels differ from those of the previous present.
    ++value;
    // Steps by pixel pairs, one 32-bit word each; writing one pixel of a pair is enough to change
    // its word. At 10 percent the first 10 of each 100 pairs change, 1,940 of 19,360; at 0 only
    // the cost of finding no change is left.
    for (int i = 0; i < 176 * 220; i += 2)
      if ((i / 2) % 100 < percent) back[i] = value;
    state.ResumeTiming();
    d->Present();
  }
  d->EndDraw();
}
BENCHMARK(BM_Present)->Arg(0)->Arg(10)->Arg(100);

}  // namespace
