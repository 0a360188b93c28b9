// The opaque span loop in its SSE2 and portable forms, and the row cover that
// lets a background leave out what faces drawn after it will fill: both must
// give exactly the pixels of the plain path.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "device_fixture.h"
#include "engine/graphics/span_fill.h"

namespace {

TEST(SpanFill, SimdAndPlainFormsWriteTheSamePixels) {
  std::mt19937 rng(1912);
  const int sizes[][2] = {{1, 1}, {2, 8}, {3, 5}, {8, 8}, {64, 64}, {128, 128}, {100, 7}, {128, 16}};
  int spans = 0;
  for (const auto& sz : sizes) {
    const int w = sz[0], h = sz[1], shift = FloorLog2(w);
    std::vector<WORD> texels(static_cast<std::size_t>(h) << shift | static_cast<std::size_t>(w));
    for (WORD& t : texels) t = static_cast<WORD>(rng());
    const SpanTexels t{texels.data(), (static_cast<std::uint32_t>(w) << 16) - 1, (static_cast<std::uint32_t>(h) << 16) - 1,
                       shift};
    for (int n = 0; n < 400; ++n) {
      const std::int64_t count = n < 40 ? n : static_cast<std::int64_t>(rng() % 200);
      const std::uint32_t u = rng(), v = rng();
      // Steps of every size, small ones most often (they are the common case).
      const std::uint32_t du = n % 3 ? static_cast<std::uint32_t>(static_cast<std::int32_t>(rng() % 0x40000) - 0x20000) : rng();
      const std::uint32_t dv = n % 5 ? static_cast<std::uint32_t>(static_cast<std::int32_t>(rng() % 0x40000) - 0x20000) : rng();
      std::vector<WORD> a(count + 16, 0xBEEF), b(count + 16, 0xBEEF);
      FillOpaqueSpan(a.data() + 8, count, t, u, v, du, dv);
      FillOpaqueSpanPlain(b.data() + 8, count, t, u, v, du, dv);
      ASSERT_EQ(a, b) << w << "x" << h << " count " << count << " u " << u << " du " << du;
      // The plain form against the rule itself.
      for (std::int64_t k = 0; k < count; ++k) {
        const std::uint32_t uk = u + static_cast<std::uint32_t>(k) * du, vk = v + static_cast<std::uint32_t>(k) * dv;
        ASSERT_EQ(b[8 + k], texels[(((vk & t.vMask) >> 16) << shift) + ((uk & t.uMask) >> 16)]);
      }
      ++spans;
    }
  }
  EXPECT_EQ(spans, 3200);
}

TEST(RowCover, RunsGrowOnlyByTouchingSpans) {
  RowCover c;
  c.Clear();
  c.Add(3, 10, 20);
  c.Add(3, 20, 25);  // touches: one run
  EXPECT_EQ(c.lo[3], 10);
  EXPECT_EQ(c.hi[3], 25);
  c.Add(3, 27, 30);  // a gap of two columns, shorter: left out
  EXPECT_EQ(c.hi[3], 25);
  c.Add(3, 40, 80);  // apart and longer: replaces it
  EXPECT_EQ(c.lo[3], 40);
  EXPECT_EQ(c.hi[3], 80);
  c.Add(3, 5, 41);  // overlapping: joined
  EXPECT_EQ(c.lo[3], 5);
  EXPECT_EQ(c.hi[3], 80);
  c.Add(-1, 0, 5);
  c.Add(kCoverRows, 0, 5);
  c.Add(4, 6, 6);
  EXPECT_EQ(c.lo[4], c.hi[4]);
}

// A background of textured faces, then flat and textured faces over it: with
// the front faces' cover recorded first, the background left out where they
// cover and the front faces drawn as before, every pixel is as without it.
TEST(RowCover, HiddenBackgroundChangesNoPixel) {
  auto d = OpenDevice();
  for (int i = 0; i < 3; ++i) d->SetMatrix(i, &d->identityMatrix);
  d->UpdateTransform();
  auto tex = MakeTexture(kFormatKeyed565, 64, 64);
  std::mt19937 rng(77);
  for (int i = 0; i < 64 * 64; ++i) Pixels16(tex.get())[i] = static_cast<WORD>(rng() | 1);
  d->SetTexture(0, tex.get());
  const int kVerts = 60;
  std::vector<Vertex> key(kVerts);
  VertexBuffer* buffer = nullptr;
  d->CreateVertexBuffer(kVerts, 0, 0, 0, &buffer);
  d->BindVertexBuffer(buffer, key.data());
  auto coordinate = [&](int lo, int hi) { return static_cast<std::int32_t>(lo * 65536 + rng() % ((hi - lo) * 65536)); };
  int compared = 0, hiddenRows = 0;
  for (int trial = 0; trial < 40; ++trial) {
    for (int i = 0; i < kVerts; ++i) {
      TransformedVertex& t = buffer->data[i];
      t = TransformedVertex{};
      t.w = kFixedOne;
      t.screenX = coordinate(-40, 216);
      t.screenY = coordinate(-40, 260);
      t.u = static_cast<std::int32_t>(rng() % (200 << 16));
      t.v = static_cast<std::int32_t>(rng() % (200 << 16));
    }
    // A front mesh: a grid of quads sharing edges, as the bed is, and a few loose faces.
    std::vector<FlatTriangleFace> front;
    const int gx = 3, gy = 4;
    for (int y = 0; y <= gy; ++y)
      for (int x = 0; x <= gx; ++x) {
        TransformedVertex& t = buffer->data[y * (gx + 1) + x];
        t.screenX = coordinate(20 + 40 * x, 30 + 40 * x);
        t.screenY = coordinate(20 + 45 * y, 30 + 45 * y);
      }
    for (int y = 0; y < gy; ++y)
      for (int x = 0; x < gx; ++x) {
        const std::uint16_t a = static_cast<std::uint16_t>(y * (gx + 1) + x), b = static_cast<std::uint16_t>(a + 1),
                            c = static_cast<std::uint16_t>(a + gx + 2), e = static_cast<std::uint16_t>(a + gx + 1);
        const std::int32_t colour = static_cast<std::int32_t>(rng() & 0xFFFF);
        front.push_back(FlatTriangleFace{{a, c, b}, {colour, colour, colour}});
        front.push_back(FlatTriangleFace{{a, e, c}, {colour, colour, colour}});
      }
    for (int k = 0; k < 6; ++k) {
      const auto p = [&] { return static_cast<std::uint16_t>(20 + rng() % (kVerts - 20)); };
      front.push_back(FlatTriangleFace{{p(), p(), p()}, {0x1234, 0x1234, 0x1234}});
    }
    std::vector<TexturedTriangleFace> back;
    for (int k = 0; k < 30; ++k) {
      TexturedTriangleFace f{};
      for (int c = 0; c < 3; ++c) {
        f.index[c] = static_cast<std::uint16_t>(20 + rng() % (kVerts - 20));
        f.u[c] = static_cast<std::int32_t>(rng() % (300 << 16));
        f.v[c] = static_cast<std::int32_t>(rng() % (300 << 16));
      }
      back.push_back(f);
    }
    auto draw = [&](bool hide) {
      std::memset(d->backBuffer, 0, 176 * 220 * 2);
      RowCover cover;
      cover.Clear();
      if (hide) {
        d->coverSink = &cover;
        d->DrawIndexed(kModeFlatTriangles, 1, key.data(), kVerts, front.data(), static_cast<int>(front.size()), 0);
        d->coverSink = nullptr;
        for (int r = 0; r < 220; ++r) hiddenRows += cover.lo[r] < cover.hi[r];
        d->hidden = &cover;
      }
      d->DrawIndexed(kModeTexturedTriangles, 1, key.data(), kVerts, back.data(), static_cast<int>(back.size()), 0);
      d->hidden = nullptr;
      d->DrawIndexed(kModeFlatTriangles, 1, key.data(), kVerts, front.data(), static_cast<int>(front.size()), 0);
      const WORD* p = reinterpret_cast<const WORD*>(d->backBuffer);
      return std::vector<WORD>(p, p + 176 * 220);
    };
    const std::vector<WORD> plain = draw(false), hidden = draw(true);
    ASSERT_EQ(plain, hidden) << trial;
    ++compared;
  }
  EXPECT_EQ(compared, 40);
  EXPECT_GT(hiddenRows, 40 * 100);
}

}  // namespace
