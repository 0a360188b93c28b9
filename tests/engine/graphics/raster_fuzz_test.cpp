// Randomised geometry against a target with guard bands on every side: nothing
// the rasteriser, the clipper or the 2-D operations draw may land outside it.
#include <gtest/gtest.h>

#include <random>
#include <tuple>

#include "device_fixture.h"

namespace {

// One seeded random stream builds the whole run: each iteration picks a target depth, a matrix,
// vertices, a texture and a span mode, then issues one kind of draw. Geometry comes either from
// vertices, which pass through the matrices, or from screenBuffer, whose positions are written
// directly and are found through the address of screenKey. GuardedTarget holds a 16-bit and an
// 8-bit plane with the same layout. Neither plane is refilled during the run, so damage stays in
// place until the next check finds it.
constexpr int kMargin = 64;
constexpr WORD kCanary = 0xC0DE;
constexpr BYTE kCanary8 = 0xA7;

// Both planes hold the same number of elements, so one index names the same pixel in either. For
// 176 x 220 the stride is 304 and the drawing area starts at element 64 * 304 + 64 = 19520.
struct GuardedTarget {
  int w, h, stride;  // stride in pixels
  std::vector<WORD> pixels16;
  std::vector<BYTE> pixels8;
  GuardedTarget(int width, int height) : w(width), h(height), stride(width + 2 * kMargin) {
    pixels16.assign(static_cast<std::size_t>(stride) * (height + 2 * kMargin), kCanary);
    pixels8.assign(static_cast<std::size_t>(stride) * (height + 2 * kMargin), kCanary8);
  }
  WORD* Inner16() { return pixels16.data() + kMargin * stride + kMargin; }
  BYTE* Inner8() { return pixels8.data() + kMargin * stride + kMargin; }
  bool Inside(std::size_t i) const {
    // The margin comes off after the split into column and row: element 19519 is column 63 of row
    // 64, which gives x = -1 and so counts as a guard.
    int x = static_cast<int>(i % stride) - kMargin, y = static_cast<int>(i / stride) - kMargin;
    return x >= 0 && x < w && y >= 0 && y < h;
  }
  // Index of the first damaged guard word, or -1.
  long Damage() const {
    for (std::size_t i = 0; i < pixels16.size(); ++i)
      if (!Inside(i) && (pixels16[i] != kCanary || pixels8[i] != kCanary8)) return static_cast<long>(i);
    return -1;
  }
};

// Mixes scales on purpose: a uniform 32-bit value alone would nearly always lie thousands of units
// off screen, so the narrower ranges supply ordinary shapes, near-degenerate ones and values close
// to the 32-bit limits.
std::int32_t RandomCoordinate(std::mt19937& rng) {
  switch (rng() % 6) {
    case 0: return static_cast<std::int32_t>(rng());                        // anything
    case 1: return static_cast<std::int32_t>(rng() % 0x200000) - 0x100000;  // -16 .. 16
    case 2: return static_cast<std::int32_t>(rng() % 0x40000) - 0x20000;    // -2 .. 2
    case 3: return static_cast<std::int32_t>(rng() % 64) - 32;              // a few units
    case 4: return (static_cast<std::int32_t>(rng() % 2) ? 1 : -1) * 0x7FFFFF00;
    default: return static_cast<std::int32_t>(rng() % 0x2000000);           // 0 .. 512
  }
}

TEST(GuardBands, RandomGeometryStaysInsideTheTarget) {
  auto d = OpenDevice();
  std::mt19937 rng(20261219);
  // SelectTarget is given a height and a stride but no width, so the inner width has to equal the
  // device's own 176 columns; with a narrower one, correct pixels would count as damage.
  GuardedTarget g(176, 220);
  std::vector<std::unique_ptr<Texture>> textures;
  for (auto [f, w, h] : {std::tuple{kFormatKeyed565, 64, 64}, std::tuple{kFormatKeyed565, 16, 8},
                         std::tuple{kFormatAlpha8, 32, 32}, std::tuple{kFormatAlpha8, 128, 16},
                         std::tuple{kFormatKeyed565, 3, 5}, std::tuple{kFormatArgb32, 8, 8}}) {
    textures.push_back(MakeTexture(f, w, h));
    for (std::size_t i = 0; i < textures.back()->PixelArrayBytes(); ++i) textures.back()->pixels[i] = static_cast<BYTE>(rng());
  }
  Texture empty;
  d->SetFieldOfView(0.41866669f, nullptr);
  // A copy is needed because iterations with a random matrix overwrite slot 2 with the identity.
  Matrix4 projection = d->matrices[2];
  std::vector<Vertex> vertices(24);
  VertexBuffer* screenBuffer = nullptr;
  std::vector<Vertex> screenKey(24);
  d->CreateVertexBuffer(24, 0, 0, 0, &screenBuffer);
  d->BindVertexBuffer(screenBuffer, screenKey.data());
  const int iterations = 1500;
  for (int iter = 0; iter < iterations; ++iter) {
    // One iteration in four draws to the 8-bit plane. The stride is passed in bytes: 304 for 8-bit
    // pixels, 608 for 16-bit ones.
    bool eight = rng() % 4 == 0;
    if (eight) d->SelectTarget(reinterpret_cast<std::intptr_t>(g.Inner8()), 1, 220, g.stride, 8);
    else d->SelectTarget(reinterpret_cast<std::intptr_t>(g.Inner16()), 1, 220, g.stride * 2, 16);
    // A camera, or any matrix at all.
    Matrix4 m;
    // Column 3 is random as well, so w can come out as zero, negative or huge.
    if (rng() % 3 == 0) {
      for (auto& row : m.m)
        for (std::int32_t& x : row) x = RandomCoordinate(rng);
      d->SetMatrix(2, &d->identityMatrix);
    } else {
      d->RotationY(&m, &d->identityMatrix, static_cast<std::int32_t>(rng() % 4096));
      m.m[3][0] = RandomCoordinate(rng);
      m.m[3][1] = RandomCoordinate(rng);
      m.m[3][2] = static_cast<std::int32_t>(rng() % (60 << 16));
      d->SetMatrix(2, &projection);
    }
    d->SetMatrix(0, &d->identityMatrix);
    d->SetMatrix(1, &m);
    for (Vertex& v : vertices) {
      v = Vertex{};
      v.x = RandomCoordinate(rng);
      v.y = RandomCoordinate(rng);
      v.z = RandomCoordinate(rng);
      v.attribute[0] = static_cast<std::int32_t>(rng());
    }
    // Screen positions straight into the filler, as 2-D callers hand them over.
    for (TransformedVertex* t = screenBuffer->data; t < screenBuffer->data + 24; ++t) {
      *t = TransformedVertex{};
      // The reset above leaves outcode at 0, so nothing marks these points as off screen and the
      // filler itself has to keep them in bounds.
      t->screenX = RandomCoordinate(rng);
      t->screenY = RandomCoordinate(rng);
      t->w = kFixedOne;
    }
    // About one draw in ten has no usable texture, split between an empty one and a null pointer.
    // Format, span mode and target depth are chosen independently, so mismatched combinations
    // occur too.
    Texture* tex = rng() % 10 == 0 ? (rng() % 2 ? &empty : nullptr) : textures[rng() % textures.size()].get();
    d->SetTexture(0, tex);
    d->spanMode = static_cast<std::int32_t>(rng() % 3);
    // Values run from 0 to 25 for 24 vertices, so 24 and 25 are the invalid ones.
    auto index = [&]() { return static_cast<std::uint16_t>(rng() % 26); };  // sometimes out of range
    auto value = [&]() { return RandomCoordinate(rng); };
    bool screen = rng() % 4 == 0;
    const Vertex* key = screen ? screenKey.data() : vertices.data();
    int transformed = screen ? 1 : 0;
    switch (rng() % 6) {
      case 0: {
        FlatTriangleFace f[4];
        for (auto& x : f) x = {{index(), index(), index()}, {value(), value(), value()}};
        d->DrawIndexed(kModeFlatTriangles, transformed, key, 24, f, 4, 1);
        break;
      }
      case 1: {
        FlatQuadFace f[4];
        for (auto& x : f) x = {{index(), index(), index(), index()}, {value(), value(), value(), value()}};
        d->DrawIndexed(kModeFlatQuads, transformed, key, 24, f, 4, 1);
        break;
      }
      case 2: {
        TexturedTriangleFace f[4];
        for (auto& x : f) x = {{index(), index(), index()}, {value(), value(), value()}, {value(), value(), value()}};
        d->DrawIndexed(kModeTexturedTriangles, transformed, key, 24, f, 4, 1);
        break;
      }
      case 3: {
        TexturedQuadFace f[4];
        for (auto& x : f)
          x = {{index(), index(), index(), index()}, {value(), value(), value(), value()}, {value(), value(), value(), value()}};
        d->DrawIndexed(kModeTexturedQuads, transformed, key, 24, f, 4, 1);
        break;
      }
      case 4: {
        std::uint16_t idx[6];
        for (auto& i : idx) i = index();
        LineRecord l{5, idx, value(), value(), static_cast<std::int32_t>(rng() % 4)};
        d->DrawIndexed(kModeLines, transformed, key, 24, &l, 1, 1);
        break;
      }
      default: {
        const std::int32_t pts[6] = {value() >> (rng() % 24), value() >> (rng() % 24), value() >> (rng() % 24),
                                     value() >> (rng() % 24), value() >> (rng() % 24), value() >> (rng() % 24)};
        d->FillTriangle(pts, 0, static_cast<std::uint32_t>(rng()));
        // Rectangles are in whole pixels, not 16.16, so the random shift brings large values down
        // to screen size: 0x7FFFFF00 >> 23 is 255.
        Rect r{value() >> (rng() % 24), value() >> (rng() % 24), value() >> (rng() % 24), value() >> (rng() % 24)};
        d->FillRect(&r, rng() % 8, static_cast<std::uint32_t>(rng()));
        Rect s{value() >> (rng() % 26), value() >> (rng() % 26), value() >> (rng() % 26), value() >> (rng() % 26)};
        d->BlitImage(tex, &r, &s, static_cast<BYTE>(rng() % 2));
        std::int32_t points[2 * 26];
        d->ClipAndProject(vertices.data(), 4, 0, 4, points);
        break;
      }
    }
    // The guards are checked every few draws (and after the last).
    if (iter % 8 == 7 || iter == iterations - 1) {
      // A failure names only the last iteration of its batch; the culprit is among the up to eight
      // since the previous check.
      long bad = g.Damage();
      ASSERT_EQ(bad, -1) << "iterations up to " << iter << " damaged guard word " << bad;
    }
  }
  // The geometry did reach the target.
  int drawn = 0;
  // Without this count, a rasteriser that drew nothing at all would pass.
  for (std::size_t i = 0; i < g.pixels16.size(); ++i) drawn += g.Inside(i) && g.pixels16[i] != kCanary;
  EXPECT_GT(drawn, 10000);
  // The guarded planes are destroyed before the device, so the device must stop pointing at them
  // first.
  d->SelectTarget(kTargetBackBuffer, 0, 0, 0, 0);
}

}  // namespace
