// The opaque span loop in its SSE2 and portable forms, and the row cover that
// lets a background leave out what faces drawn after it will fill: both must
// give exactly the pixels of the plain path.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "device_fixture.h"
#include "engine/graphics/span_fill.h"

namespace {

// Both forms fill their own copy of a guarded buffer from the same inputs, and the two buffers are
// compared whole. The plain form is then checked pixel by pixel against the addressing formula, so
// an error shared by both forms fails too.
TEST(SpanFill, SimdAndPlainFormsWriteTheSamePixels) {
  std::mt19937 rng(1912);
  // 3x5 and 100x7 are not powers of two. Their shift rounds down, so rows start closer together
  // than the width: for 100 the shift is 6 and a row starts every 64 texels.
  const int sizes[][2] = {{1, 1}, {2, 8}, {3, 5}, {8, 8}, {64, 64}, {128, 128}, {100, 7}, {128, 16}};
  int spans = 0;
  for (const auto& sz : sizes) {
    const int w = sz[0], h = sz[1], shift = FloorLog2(w);
    // The size is just enough for the last reachable texel. For 100x7 it is 448 | 100 = 484, and
    // the highest index is (6 << 6) + 99 = 483.
    std::vector<WORD> texels(static_cast<std::size_t>(h) << shift | static_cast<std::size_t>(w));
    for (WORD& t : texels) t = static_cast<WORD>(rng());
    // Coordinates are 16.16 fixed point, and each mask keeps the fraction plus the masked whole
    // part. For width 64 that wraps; for width 100 it is a bitwise AND with 99, not a remainder.
    const SpanTexels t{texels.data(), (static_cast<std::uint32_t>(w) << 16) - 1, (static_cast<std::uint32_t>(h) << 16) - 1,
                       shift};
    for (int n = 0; n < 400; ++n) {
      // The first 40 spans have lengths 0 to 39, so the empty span and every short length are
      // tried for each size. The rest are random, below 200.
      const std::int64_t count = n < 40 ? n : static_cast<std::int64_t>(rng() % 200);
      const std::uint32_t u = rng(), v = rng();
      // Steps of every size, small ones most often (they are the common case).
      const std::uint32_t du = n % 3 ? static_cast<std::uint32_t>(static_cast<std::int32_t>(rng() % 0x40000) - 0x20000) : rng();
      // The small steps lie from -2 up to just under 2 texels a pixel, with negative ones held as
      // wrapped unsigned values. Using 5 here and 3 for du mixes the cases: n = 3 has only du over
      // the full range, n = 15 has both.
      const std::uint32_t dv = n % 5 ? static_cast<std::uint32_t>(static_cast<std::int32_t>(rng() % 0x40000) - 0x20000) : rng();
      // Eight guard words stand on each side of the span, so a write outside it by one form alone
      // makes the buffers differ.
      std::vector<WORD> a(count + 16, 0xBEEF), b(count + 16, 0xBEEF);
      FillOpaqueSpan(a.data() + 8, count, t, u, v, du, dv);
      FillOpaqueSpanPlain(b.data() + 8, count, t, u, v, du, dv);
      ASSERT_EQ(a, b) << w << "x" << h << " count " << count << " u " << u << " du " << du;
      // The plain form against the rule itself.
      for (std::int64_t k = 0; k < count; ++k) {
        // Unsigned multiplication wraps modulo 2^32, which gives the same value as adding the step
        // k times.
        const std::uint32_t uk = u + static_cast<std::uint32_t>(k) * du, vk = v + static_cast<std::uint32_t>(k) * dv;
        // On a 64x64 texture uk = 0x00418000 is 65.5, which the mask turns into column 1; row 3
        // then gives index (3 << 6) + 1 = 193.
        ASSERT_EQ(b[8 + k], texels[(((vk & t.vMask) >> 16) << shift) + ((uk & t.uMask) >> 16)]);
      }
      ++spans;
    }
  }
  // Eight sizes times 400 spans; adding a size changes this number.
  EXPECT_EQ(spans, 3200);
}

// The expected union is kept as one flag per pixel of row 7. The same cover serves all trials, so
// Clear must also remove the runs and the overflow state left by the trial before.
TEST(RowCover, RunsAreTheExactUnionOfTheSpans) {
  std::mt19937 rng(31);
  RowCover c;
  int overflowed = 0;
  for (int trial = 0; trial < 2000; ++trial) {
    c.Clear();
    std::vector<bool> want(200, false);
    const int spans = 1 + static_cast<int>(rng() % 6);
    for (int k = 0; k < spans; ++k) {
      // Spans are half open, [a, e). The end may equal a, giving an empty span, or reach 228,
      // beyond the 200 pixels that are compared.
      const int a = static_cast<int>(rng() % 190), e = a + static_cast<int>(rng() % 40);
      c.Add(7, a, e);
      for (int x = a; x < e && x < 200; ++x) want[static_cast<std::size_t>(x)] = true;
    }
    // A negative count marks a row that overflowed. Such a row must report nothing as covered,
    // even where spans were added, because a partial answer could hide pixels wrongly.
    if (c.count[7] < 0) {
      EXPECT_TRUE(c.overflow);
      ++overflowed;
      for (int x = 0; x < 200; ++x) EXPECT_FALSE(c.Covers(7, x));
      continue;
    }
    EXPECT_FALSE(c.overflow);
    // The comparison is strict, so touching spans have to be merged: [10, 20) and [20, 30) must
    // become the single run [10, 30).
    for (int k = 0; k + 1 < c.count[7]; ++k) EXPECT_LT(c.hi[7][k], c.lo[7][k + 1]) << "runs apart, in order";
    for (int x = 0; x < 200; ++x) ASSERT_EQ(c.Covers(7, x), want[static_cast<std::size_t>(x)]) << trial << " " << x;
  }
  // Overflow has to happen at least once for its branch to be tested, yet in fewer than one trial
  // in five, so that most trials still check the union.
  EXPECT_GT(overflowed, 0);
  EXPECT_LT(overflowed, 400);
  c.Clear();
  // Rows just outside either end of the table must be ignored, and the empty span 6 to 6 must
  // leave row 4 without a run.
  c.Add(-1, 0, 5);
  c.Add(kCoverRows, 0, 5);
  c.Add(4, 6, 6);
  EXPECT_EQ(c.count[4], 0);
  EXPECT_FALSE(c.Covers(kCoverRows, 0));
}

// Front faces drawn first, their cover recorded, then a background of
// textured faces and lines drawn around them: every pixel is as when the
// background is drawn first and the front faces over it.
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
  // The vertices in key are never written here. Screen positions go straight into buffer->data,
  // and the draws pass key.data(), the pointer bound on this line.
  d->BindVertexBuffer(buffer, key.data());
  // Gives a 16.16 value from lo up to just under hi. A negative lo passes through unsigned
  // arithmetic and comes back signed in the final cast.
  auto coordinate = [&](int lo, int hi) { return static_cast<std::int32_t>(lo * 65536 + rng() % ((hi - lo) * 65536)); };
  int compared = 0, hiddenRows = 0;
  for (int trial = 0; trial < 40; ++trial) {
    for (int i = 0; i < kVerts; ++i) {
      TransformedVertex& t = buffer->data[i];
      t = TransformedVertex{};
      t.w = kFixedOne;
      // These ranges reach past all four sides of the 176 by 220 target, so clipping is tested as
      // well.
      t.screenX = coordinate(-40, 216);
      t.screenY = coordinate(-40, 260);
      t.u = static_cast<std::int32_t>(rng() % (200 << 16));
      t.v = static_cast<std::int32_t>(rng() % (200 << 16));
    }
    // A front mesh: a grid of quads sharing edges, as the bed is, and a few loose faces.
    std::vector<FlatTriangleFace> front;
    // The grid has 4 by 5 corners and takes vertices 0 to 19. The loose faces, lines and
    // background pick from 20 upwards and so never share a vertex with it.
    const int gx = 3, gy = 4;
    for (int y = 0; y <= gy; ++y)
      for (int x = 0; x <= gx; ++x) {
        TransformedVertex& t = buffer->data[y * (gx + 1) + x];
        // Each corner moves by less than 10 pixels within a spacing of 40 across and 45 down, so
        // neighbouring columns and rows cannot cross.
        t.screenX = coordinate(20 + 40 * x, 30 + 40 * x);
        t.screenY = coordinate(20 + 45 * y, 30 + 45 * y);
      }
    for (int y = 0; y < gy; ++y)
      for (int x = 0; x < gx; ++x) {
        // The corners run a, b along the top and e, c along the bottom. For x = 2, y = 1 they are
        // a = 6, b = 7, c = 11, e = 10.
        const std::uint16_t a = static_cast<std::uint16_t>(y * (gx + 1) + x), b = static_cast<std::uint16_t>(a + 1),
                            c = static_cast<std::uint16_t>(a + gx + 2), e = static_cast<std::uint16_t>(a + gx + 1);
        const std::int32_t colour = static_cast<std::int32_t>(rng() & 0xFFFF);
        // Both halves share the edge a-c, the winding and the colour, and follow each other in the
        // list, which is the kind of pair the FlatPairs test covers.
        front.push_back(FlatTriangleFace{{a, c, b}, {colour, colour, colour}});
        front.push_back(FlatTriangleFace{{a, e, c}, {colour, colour, colour}});
      }
    for (int k = 0; k < 6; ++k) {
      const auto p = [&] { return static_cast<std::uint16_t>(20 + rng() % (kVerts - 20)); };
      front.push_back(FlatTriangleFace{{p(), p(), p()}, {0x1234, 0x1234, 0x1234}});
    }
    std::vector<FlatTriangleFace> loose;
    for (int k = 0; k < 8; ++k) {
      const auto p = [&] { return static_cast<std::uint16_t>(20 + rng() % (kVerts - 20)); };
      // The low bit keeps the colour from being 0, the value the target is cleared to, so a
      // missing or extra pixel stands out against bare background.
      const std::int32_t colour = static_cast<std::int32_t>(rng() | 1) & 0xFFFF;
      loose.push_back(FlatTriangleFace{{p(), p(), p()}, {colour, colour, colour}});
    }
    const std::uint16_t strip[6] = {20, 30, 41, 52, 25, 33};
    const LineRecord line{5, strip, 0x07E0, 0xF800, kLineDashed};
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
    // Draws the scene in either order and returns a copy of the target. Without hiding, the front
    // faces come last; with hiding, they come first and their cover masks what follows.
    auto draw = [&](bool hide) {
      std::memset(d->backBuffer, 0, 176 * 220 * 2);
      RowCover cover;
      cover.Clear();
      if (hide) {
        d->coverSink = &cover;
        d->DrawIndexed(kModeFlatTriangles, 1, key.data(), kVerts, front.data(), static_cast<int>(front.size()), 0);
        // The sink is removed before the background is drawn, so that only front faces enter the
        // cover.
        d->coverSink = nullptr;
        for (int r = 0; r < 220; ++r) hiddenRows += cover.count[r] > 0;
        d->hidden = &cover;
      }
      d->DrawIndexed(kModeTexturedTriangles, 1, key.data(), kVerts, back.data(), static_cast<int>(back.size()), 0);
      d->DrawIndexed(kModeFlatTriangles, 1, key.data(), kVerts, loose.data(), static_cast<int>(loose.size()), 0);
      d->DrawIndexed(kModeLines, 1, key.data(), kVerts, &line, 1, 0);
      // The cover is local to this lambda, so the device must drop its pointer before returning.
      // The front faces drawn below must not be masked by their own cover either.
      d->hidden = nullptr;
      // An overflowed row hides nothing, so the background may have painted over the front there.
      // Drawing the front faces again restores those pixels.
      if (!hide || cover.overflow)
        d->DrawIndexed(kModeFlatTriangles, 1, key.data(), kVerts, front.data(), static_cast<int>(front.size()), 0);
      const WORD* p = reinterpret_cast<const WORD*>(d->backBuffer);
      return std::vector<WORD>(p, p + 176 * 220);
    };
    const std::vector<WORD> plain = draw(false), hidden = draw(true);
    ASSERT_EQ(plain, hidden) << trial;
    ++compared;
  }
  EXPECT_EQ(compared, 40);
  // Needs more than 100 covered rows a trial on average out of 220, so the equality above cannot
  // pass merely because nothing was hidden.
  EXPECT_GT(hiddenRows, 40 * 100);
}

}  // namespace

namespace {

// Faces and lines drawn once while recorded and put back later onto a target
// holding anything else give exactly the pixels of drawing them again; a draw
// that reads the target makes the record unusable, and a record is only put
// back onto the target it was made on.
TEST(DrawRecord, ReplayEqualsDrawingAgain) {
  auto d = OpenDevice();
  for (int i = 0; i < 3; ++i) d->SetMatrix(i, &d->identityMatrix);
  d->UpdateTransform();
  auto tex = MakeTexture(kFormatKeyed565, 64, 64);
  std::mt19937 rng(5150);
  for (int i = 0; i < 64 * 64; ++i) Pixels16(tex.get())[i] = static_cast<WORD>(rng() & 0xFFFE);
  d->SetTexture(0, tex.get());
  const int kVerts = 24;
  std::vector<Vertex> key(kVerts);
  VertexBuffer* buffer = nullptr;
  d->CreateVertexBuffer(kVerts, 0, 0, 0, &buffer);
  d->BindVertexBuffer(buffer, key.data());
  WORD* back = reinterpret_cast<WORD*>(d->backBuffer);
  for (int trial = 0; trial < 20; ++trial) {
    for (int i = 0; i < kVerts; ++i) {
      TransformedVertex& t = buffer->data[i];
      t = TransformedVertex{};
      t.w = kFixedOne;
      t.screenX = static_cast<std::int32_t>(rng() % (240 << 16)) - (30 << 16);
      t.screenY = static_cast<std::int32_t>(rng() % (280 << 16)) - (30 << 16);
    }
    std::vector<TexturedTriangleFace> textured;
    std::vector<FlatTriangleFace> flat;
    for (int k = 0; k < 12; ++k) {
      TexturedTriangleFace f{};
      FlatTriangleFace g{};
      for (int c = 0; c < 3; ++c) {
        f.index[c] = static_cast<std::uint16_t>(rng() % kVerts);
        f.u[c] = static_cast<std::int32_t>(rng() % (100 << 16));
        f.v[c] = static_cast<std::int32_t>(rng() % (100 << 16));
        g.index[c] = static_cast<std::uint16_t>(rng() % kVerts);
        g.colour[c] = static_cast<std::int32_t>(rng() & 0xFFFF);
      }
      textured.push_back(f);
      flat.push_back(g);
    }
    const std::uint16_t strip[5] = {0, 3, 7, 11, 2};
    const LineRecord line{4, strip, 0x07E0, 0xF800, kLineDashed};
    // One lambda serves both recording and redrawing, so the two runs issue the same calls in the
    // same order.
    auto draws = [&] {
      d->DrawIndexed(kModeTexturedTriangles, 1, key.data(), kVerts, textured.data(), 12, 0);
      d->DrawIndexed(kModeFlatTriangles, 1, key.data(), kVerts, flat.data(), 12, 0);
      d->DrawIndexed(kModeLines, 1, key.data(), kVerts, &line, 1, 0);
    };
    DrawRecord record;
    const int k = trial;
    // The record is made over noise unlike the later background. A replay that also put back
    // pixels the draws never touched would fail the comparison.
    for (int i = 0; i < 176 * 220; ++i) back[i] = static_cast<WORD>(rng());
    d->BeginRecord(&record, &k, sizeof k);
    draws();
    d->EndRecord();
    ASSERT_TRUE(record.Matches(&k, sizeof k));
    // The bytes are the same but one fewer is given, so the key's length has to match as well as
    // its content.
    EXPECT_FALSE(record.Matches(&trial, sizeof trial - 1));
    // Onto a different background: replay against drawing again.
    std::vector<WORD> start(176 * 220);
    for (WORD& w : start) w = static_cast<WORD>(rng());
    std::copy(start.begin(), start.end(), back);
    draws();
    const std::vector<WORD> drawn(back, back + 176 * 220);
    // The same starting pixels are restored, so the replay begins exactly where the second drawing
    // did.
    std::copy(start.begin(), start.end(), back);
    ASSERT_TRUE(d->Replay(record));
    ASSERT_TRUE(std::equal(drawn.begin(), drawn.end(), back)) << trial;
  }
  // Spans that read the target are not kept.
  DrawRecord keyed;
  const int one = 1;
  d->spanMode = kSpanColourKey;
  d->BeginRecord(&keyed, &one, sizeof one);
  TexturedTriangleFace f{{0, 1, 2}, {0, 0, 0}, {0, 0, 0}};
  d->DrawIndexed(kModeTexturedTriangles, 1, key.data(), kVerts, &f, 1, 0);
  d->EndRecord();
  d->spanMode = kSpanOpaque;
  // The key bytes are the ones given to BeginRecord, so the refusal comes from what was drawn, not
  // from the key.
  EXPECT_FALSE(keyed.Matches(&one, sizeof one));
  EXPECT_FALSE(d->Replay(keyed));
  // A record is put back only onto its own target.
  DrawRecord other;
  // Nothing is drawn between begin and end: an empty record is still valid, unlike the one above.
  d->BeginRecord(&other, &one, sizeof one);
  d->EndRecord();
  d->SelectTarget(kTargetMask, 0, 0, 0, 0);
  EXPECT_FALSE(d->Replay(other));
  d->SelectTarget(kTargetBackBuffer, 0, 0, 0, 0);
  // A refused replay must leave the record usable once its own target is selected again.
  EXPECT_TRUE(d->Replay(other));
}

}  // namespace

namespace {

// Two flat triangles of one colour sharing an edge, drawn in one call (as one
// quad where that is exact) and drawn one call each: the same pixels, for
// convex and non-convex pairs, slivers and shared edges of every slope.
TEST(FlatPairs, OneQuadFillsExactlyTheTwoTriangles) {
  auto d = OpenDevice();
  for (int i = 0; i < 3; ++i) d->SetMatrix(i, &d->identityMatrix);
  d->UpdateTransform();
  std::vector<Vertex> key(4);
  VertexBuffer* buffer = nullptr;
  d->CreateVertexBuffer(4, 0, 0, 0, &buffer);
  d->BindVertexBuffer(buffer, key.data());
  std::mt19937 rng(404);
  int differ = 0, trials = 0;
  for (int trial = 0; trial < 20000; ++trial) {
    // A spread of 12 gives tiny triangles and slivers, while 200 puts x between -20 and 180, past
    // both sides of the target.
    const int spread = trial % 3 == 0 ? 12 : trial % 3 == 1 ? 60 : 200;
    for (int i = 0; i < 4; ++i) {
      TransformedVertex& t = buffer->data[i];
      t = TransformedVertex{};
      t.w = kFixedOne;
      t.screenX = static_cast<std::int32_t>(rng() % (spread << 16)) + (80 << 16) - (spread << 15);
      t.screenY = static_cast<std::int32_t>(rng() % (spread << 16)) + (100 << 16) - (spread << 15);
      // Dropping the fraction puts corners exactly on row boundaries and makes level edges likely,
      // where a rounding difference between quad and triangles would show.
      if (trial % 7 == 0) t.screenY &= ~0xFFFF;  // whole rows
    }
    const std::int32_t colour = 0x1234;
    // (0, 1, 2) and (0, 2, 3): the quad 0-1-2-3 cut along 0-2, both ways round.
    FlatTriangleFace faces[2] = {{{0, 1, 2}, {colour, colour, colour}}, {{0, 2, 3}, {colour, colour, colour}}};
    // Odd trials reverse the winding of both faces. The comma joins the two assignments, so both
    // depend on the if.
    if (trial & 1) faces[0] = {{0, 2, 1}, {colour, colour, colour}}, faces[1] = {{0, 3, 2}, {colour, colour, colour}};
    std::memset(d->backBuffer, 0, 176 * 220 * 2);
    d->DrawIndexed(kModeFlatTriangles, 1, key.data(), 4, faces, 2, 0);
    // This must be a copy, because the same back buffer is cleared and reused for the separate
    // draws.
    const std::vector<WORD> together(reinterpret_cast<WORD*>(d->backBuffer), reinterpret_cast<WORD*>(d->backBuffer) + 176 * 220);
    std::memset(d->backBuffer, 0, 176 * 220 * 2);
    // With one face per call there is no second triangle to join, so this is the reference result.
    d->DrawIndexed(kModeFlatTriangles, 1, key.data(), 4, &faces[0], 1, 0);
    d->DrawIndexed(kModeFlatTriangles, 1, key.data(), 4, &faces[1], 1, 0);
    const WORD* apart = reinterpret_cast<WORD*>(d->backBuffer);
    if (!std::equal(together.begin(), together.end(), apart)) {
      // Only the first three failures are printed, as raw 16.16 values: 80.5 pixels appears as
      // 5275648. The loop goes on, so the final count covers all trials.
      if (++differ <= 3) {
        std::printf("trial %d:", trial);
        for (int i = 0; i < 4; ++i) std::printf(" (%d, %d)", buffer->data[i].screenX, buffer->data[i].screenY);
        std::printf("\n");
      }
    }
    ++trials;
  }
  EXPECT_EQ(differ, 0);
  EXPECT_EQ(trials, 20000);
}

}  // namespace
