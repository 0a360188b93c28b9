// The rasteriser against independent references: coverage of meshes, a
// brute-force fill-rule reference on exactly representable triangles, a
// double-precision affine texture reference, span modes, clipping and lines.
#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <random>
#include <set>

#include "device_fixture.h"

namespace {

// Each test gets a fresh 176 x 220 device with identity matrices, and most draw something and read
// the buffer back, taking a nonzero word as lit. Colours and texels therefore avoid 0 unless the
// zero is what is being tested, and the frame is cleared between draws that are counted
// separately. ScreenMesh supplies finished screen positions, while Vertex arrays are given in clip
// space with w = 1.0, where the rotated panel takes columns from y and rows from -x. Fix converts
// to 16.16 by rounding to nearest, so multiples of 1/16 convert exactly.
std::int32_t Fix(double v) { return static_cast<std::int32_t>(std::lround(v * 65536.0)); }

// Vertices given straight in screen positions (outcode 0), drawn through
// DrawIndexed with the "already transformed" flag.
struct ScreenMesh {
  // The key vertices carry no geometry: only their address matters, since it is bound to the
  // buffer and later passed to DrawIndexed. The vector must therefore not be resized, and a copied
  // ScreenMesh would have a key that is not bound.
  ScreenMesh(GapiDevice& d, int n) : device(d), key(n, Vertex{}) {
    d.CreateVertexBuffer(n, 0, 0, 0, &buffer);
    d.BindVertexBuffer(buffer, key.data());
  }
  void Set(int i, double x, double y, std::int32_t u = 0, std::int32_t v = 0) {
    TransformedVertex& t = buffer->data[i];
    // Resetting the whole record also clears outcode and attribute, so nothing from an earlier
    // position survives.
    t = TransformedVertex{};
    t.w = kFixedOne;
    t.screenX = Fix(x);
    t.screenY = Fix(y);
    t.u = u;
    t.v = v;
  }
  GapiDevice& device;
  std::vector<Vertex> key;
  VertexBuffer* buffer = nullptr;
};

// Twice the signed area, taken on whole-pixel coordinates; a negative value means front-facing.
// For (10,10), (10,60), (60,10) it is 0 * 0 - 50 * 50 = -2500. The 64-bit type keeps the products
// from overflowing.
std::int64_t IntegerBackFace(const TransformedVertex& a, const TransformedVertex& b, const TransformedVertex& c) {
  std::int64_t x0 = a.screenX >> 16, y0 = a.screenY >> 16, x1 = b.screenX >> 16, y1 = b.screenY >> 16;
  std::int64_t x2 = c.screenX >> 16, y2 = c.screenY >> 16;
  return (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
}

class Raster : public ::testing::Test {
 protected:
  void SetUp() override {
    d = OpenDevice();
    // With identity in all three slots, a vertex's x, y and z are already its clip coordinates and
    // its w is 1.0.
    for (int i = 0; i < 3; ++i) d->SetMatrix(i, &d->identityMatrix);
    d->UpdateTransform();
  }
  WORD* Back() { return reinterpret_cast<WORD*>(d->backBuffer); }
  int Lit() {
    int n = 0;
    for (int i = 0; i < 176 * 220; ++i) n += Back()[i] != 0;
    return n;
  }
  std::unique_ptr<GapiDevice> d;
};

// Every pixel of a jittered mesh of front-facing triangles is covered exactly
// once, each triangle drawn on its own.
TEST_F(Raster, MeshCoversEveryPixelExactlyOnce) {
  std::mt19937 rng(1);
  std::uniform_real_distribution<double> jitter(-3.0, 3.0);
  const int cols = 16, rows = 12;
  const double cw = 10, ch = 16, x0 = 8, y0 = 10;
  ScreenMesh mesh(*d, (cols + 1) * (rows + 1));
  for (int j = 0; j <= rows; ++j)
    for (int i = 0; i <= cols; ++i) {
      // Border vertices stay unjittered so that the outline is exactly columns 8 to 167 and rows
      // 10 to 201. Inside, a jitter of 3 on 10 x 16 cells cannot flip a triangle: the worst case
      // still leaves 4 * 10 - 6 * 6 = 4 of doubled area.
      bool edge = i == 0 || j == 0 || i == cols || j == rows;
      mesh.Set(j * (cols + 1) + i, x0 + i * cw + (edge ? 0 : jitter(rng)), y0 + j * ch + (edge ? 0 : jitter(rng)));
    }
  std::vector<int> coverage(176 * 220, 0);
  int drawn = 0;
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < cols; ++i) {
      std::uint16_t p00 = j * (cols + 1) + i, p10 = p00 + 1, p01 = p00 + cols + 1, p11 = p01 + 1;
      for (auto tri : {std::array<std::uint16_t, 3>{p00, p01, p10}, std::array<std::uint16_t, 3>{p10, p01, p11}}) {
        const TransformedVertex* v = mesh.buffer->data;
        // A triangle that turned back-facing after truncation to whole pixels would be culled, and
        // its hole would look like a fill-rule error.
        ASSERT_LT(IntegerBackFace(v[tri[0]], v[tri[1]], v[tri[2]]), 0);
        FlatTriangleFace face{{tri[0], tri[1], tri[2]}, {1, 1, 1}};
        // Clearing before each triangle is what makes overlaps visible: a pixel drawn by two
        // neighbours is counted twice instead of just being overwritten.
        d->Clear();
        d->DrawIndexed(kModeFlatTriangles, 1, mesh.key.data(), static_cast<int>(mesh.key.size()), &face, 1, 0);
        for (int k = 0; k < 176 * 220; ++k) coverage[k] += Back()[k] != 0;
        ++drawn;
      }
    }
  EXPECT_EQ(drawn, 2 * rows * cols);
  for (int y = 0; y < 220; ++y)
    for (int x = 0; x < 176; ++x) {
      // The bounds are half open, matching the fill rule: column 8 is covered and column 168 is
      // not.
      bool inside = x >= x0 && x < x0 + cols * cw && y >= y0 && y < y0 + rows * ch;
      ASSERT_EQ(coverage[y * 176 + x], inside ? 1 : 0) << x << "," << y;
    }
}

// The same through the clipper: a mesh reaching past every screen edge still
// covers every pixel of the frame exactly once.
TEST_F(Raster, ClippedMeshCoversTheFrameExactlyOnce) {
  std::mt19937 rng(2);
  std::uniform_real_distribution<double> jitter(-0.02, 0.02);
  const int n = 9;
  std::vector<Vertex> src((n + 1) * (n + 1), Vertex{});
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      Vertex& v = src[j * (n + 1) + i];
      // Clip space from -1.37 to 1.37; with the identity transform w = 1.
      v.x = Fix(-1.37 + 2.74 * i / n + jitter(rng));
      // The grid step is about 0.3, so a jitter of 0.02 cannot fold a cell, and the outer vertices
      // stay beyond 1.35, outside the frame on every side.
      v.y = Fix(-1.37 + 2.74 * j / n + jitter(rng));
    }
  std::vector<FlatTriangleFace> faces;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      std::uint16_t p00 = j * (n + 1) + i, p10 = p00 + 1, p01 = p00 + n + 1, p11 = p01 + 1;
      // The panel turn X = y, Y = -x is a pure rotation and keeps the winding, so the index order
      // of the screen mesh is front-facing here too.
      faces.push_back({{p00, p01, p10}, {1, 1, 1}});
      faces.push_back({{p10, p01, p11}, {1, 1, 1}});
    }
  std::vector<int> coverage(176 * 220, 0);
  int clipped = 0;
  for (const FlatTriangleFace& f : faces) {
    d->Clear();
    d->DrawIndexed(kModeFlatTriangles, 0, src.data(), static_cast<int>(src.size()), &f, 1, 1);
    const TransformedVertex* t = d->transformedVertices;
    // The outcodes are read after the draw, which is what transforms the vertices. A nonzero union
    // means that at least one corner was outside, and the count proves the clipper was really
    // used.
    clipped += (t[f.index[0]].outcode | t[f.index[1]].outcode | t[f.index[2]].outcode) != 0;
    for (int k = 0; k < 176 * 220; ++k) coverage[k] += Back()[k] != 0;
  }
  EXPECT_GT(clipped, 20);
  for (int k = 0; k < 176 * 220; ++k) ASSERT_EQ(coverage[k], 1) << k % 176 << "," << k / 176;
}

// Triangles whose edges the walker steps exactly (vertices on a 1/16 grid,
// heights powers of two) against a scanline reference in exact arithmetic:
// rows ceil(top) <= r < ceil(bottom), columns ceil(left) <= c < ceil(right).
TEST_F(Raster, FillRuleMatchesExactReference) {
  std::mt19937 rng(5);
  auto grid = [&](double lo, double hi) {
    std::uniform_int_distribution<int> k(static_cast<int>(lo * 16), static_cast<int>(hi * 16));
    return k(rng) / 16.0;
  };
  static const std::uint16_t order[3] = {0, 1, 2};
  int tested = 0;
  for (int iter = 0; iter < 400; ++iter) {
    double ys[3], xs[3];
    double step = std::ldexp(1.0, static_cast<int>(rng() % 11)) / 16.0;  // 1/16 to 64 pixels
    double top = grid(-20, 200);
    // The tallest edge is 2 * 64 = 128 pixels. A horizontal distance is a multiple of 1/16, or
    // 4096 units of 16.16, so even over 128 rows the step per row is a whole number of units and
    // no rounding builds up.
    switch (rng() % 3) {
      case 0: ys[0] = top, ys[1] = top + step, ys[2] = top + 2 * step; break;
      case 1: ys[0] = top, ys[1] = top, ys[2] = top + 2 * step; break;
      default: ys[0] = top, ys[1] = top + 2 * step, ys[2] = top + 2 * step; break;
    }
    for (double& x : xs) x = grid(-30, 206);
    // Wind it the way the filler draws (negative back-face value).
    double area = (xs[1] - xs[0]) * (ys[2] - ys[0]) - (xs[2] - xs[0]) * (ys[1] - ys[0]);
    if (area == 0) continue;
    // FillFlat16 is called directly, so the winding has to be put right here; x and y swap
    // together to keep each corner intact.
    if (area > 0) {
      std::swap(xs[1], xs[2]);
      std::swap(ys[1], ys[2]);
    }
    // Rotate the list so the walkers start anywhere.
    int r0 = static_cast<int>(rng() % 3);
    TransformedVertex tv[3];
    for (int k = 0; k < 3; ++k) {
      tv[k] = TransformedVertex{};
      tv[k].screenX = Fix(xs[(k + r0) % 3]);
      tv[k].screenY = Fix(ys[(k + r0) % 3]);
      tv[k].attribute[0] = 0xFFFF;
    }
    d->Clear();
    d->FillFlat16(tv, order, 3);
    double ymin = std::min({ys[0], ys[1], ys[2]}), ymax = std::max({ys[0], ys[1], ys[2]});
    for (int r = 0; r < 220; ++r) {
      bool rowIn = r >= ymin && r < ymax;
      double xl = 1e9, xr = -1e9;
      if (rowIn) {
        // The reference intersects the row with every edge that reaches it and keeps the outermost
        // crossings. Horizontal edges are skipped to avoid a division by zero; their end points
        // are still found through the neighbouring edges. An edge from (10,0) to (20,8) crosses
        // row 3 at 13.75, so if it bounds the left side the first lit column is 14.
        for (int e = 0; e < 3; ++e) {
          double xa = xs[e], ya = ys[e], xb = xs[(e + 1) % 3], yb = ys[(e + 1) % 3];
          if (ya == yb || r < std::min(ya, yb) || r > std::max(ya, yb)) continue;
          double x = xa + (r - ya) * (xb - xa) / (yb - ya);
          xl = std::min(xl, x);
          xr = std::max(xr, x);
        }
      }
      for (int c = 0; c < 176; ++c) {
        bool expect = rowIn && c >= xl && c < xr;
        ASSERT_EQ(Back()[r * 176 + c] != 0, expect) << "triangle " << iter << " pixel " << c << "," << r;
      }
    }
    ++tested;
  }
  EXPECT_GT(tested, 300);
}

TEST_F(Raster, CullingTable) {
  ScreenMesh mesh(*d, 6);
  mesh.Set(0, 10.5, 10.5);
  mesh.Set(1, 10.5, 60.5);
  mesh.Set(2, 60.5, 10.5);
  mesh.Set(3, 20.5, 20.5);  // on the line through 0 and 4: zero area
  mesh.Set(4, 30.5, 30.5);
  mesh.Set(5, 40.5, 40.5);
  struct Case {
    std::uint16_t a, b, c;
    bool drawn;
  };
  // Starting the same winding at another vertex must still draw, and reversing it must not. The
  // last case has doubled area 10 * 20 - 20 * 10 = 0 and is culled like a back face.
  const Case cases[] = {{0, 1, 2, true}, {1, 2, 0, true}, {0, 2, 1, false}, {2, 1, 0, false}, {3, 4, 5, false}};
  for (const Case& k : cases) {
    d->Clear();
    FlatTriangleFace face{{k.a, k.b, k.c}, {0x1234, 0x1234, 0x1234}};
    d->DrawIndexed(kModeFlatTriangles, 1, mesh.key.data(), 6, &face, 1, 0);
    EXPECT_EQ(Lit() > 0, k.drawn) << k.a << k.b << k.c;
  }
  // A clipped back-facing triangle draws nothing either: its spans come out empty.
  std::vector<Vertex> src(3, Vertex{});
  // Vertex 0 has clip X = y = -1.5, past the edge at -1, while the other two are inside, so the
  // triangle needs clipping whichever way it is wound.
  src[0].x = Fix(-0.5), src[0].y = Fix(-1.5);
  src[1].x = Fix(0.5), src[1].y = Fix(0.5);
  src[2].x = Fix(-0.5), src[2].y = Fix(0.5);
  int shown = 0;
  for (auto idx : {std::array<std::uint16_t, 3>{0, 1, 2}, std::array<std::uint16_t, 3>{0, 2, 1}}) {
    d->Clear();
    FlatTriangleFace face{{idx[0], idx[1], idx[2]}, {0x1234, 0x1234, 0x1234}};
    d->DrawIndexed(kModeFlatTriangles, 0, src.data(), 3, &face, 1, 1);
    EXPECT_NE(d->transformedVertices[0].outcode, 0);
    shown += Lit() > 0;
  }
  EXPECT_EQ(shown, 1);  // exactly one of the two windings shows
  d->Clear();
  // Face indices beyond the vertex count are skipped.
  d->Clear();
  // The mesh has six vertices, so index 7 is just past the end and 60000 is far past it; the
  // colours are nonzero so that a wrongly drawn face would show.
  FlatTriangleFace bad{{0, 1, 7}, {1, 1, 1}};
  d->DrawIndexed(kModeFlatTriangles, 1, mesh.key.data(), 6, &bad, 1, 0);
  FlatQuadFace badQuad{{0, 1, 2, 60000}, {1, 1, 1, 1}};
  d->DrawIndexed(kModeFlatQuads, 1, mesh.key.data(), 6, &badQuad, 1, 0);
  EXPECT_EQ(Lit(), 0);
}

TEST_F(Raster, FlatColourFromTheForwardWalkersFirstVertex) {
  ScreenMesh mesh(*d, 3);
  mesh.Set(0, 10, 10);
  mesh.Set(1, 10, 50);
  mesh.Set(2, 50, 10);
  FlatTriangleFace face{{0, 1, 2}, {0x1111, 0x2222, 0x3333}};
  d->DrawIndexed(kModeFlatTriangles, 1, mesh.key.data(), 3, &face, 1, 0);
  // Vertices 0 and 2 share the top row, yet the pixel has vertex 0's colour exactly: a flat fill
  // takes one corner's value and does not blend.
  EXPECT_EQ(BackPixel(*d, 12, 12), 0x1111);
  // The face's colours were written into the shared vertices.
  EXPECT_EQ(mesh.buffer->data[1].attribute[0], 0x2222);
}

// A 64 x 64 texture whose texels name their own column and row.
std::unique_ptr<Texture> CoordinateTexture() {
  auto t = MakeTexture(kFormatKeyed565, 64, 64);
  // The added 1 keeps texel (0,0) from reading as unlit. Texel (5,3) holds 3 * 64 + 5 + 1 = 198,
  // and the decoding (198 - 1) % 64 = 5 and (198 - 1) / 64 = 3 gives it back. The largest value is
  // 4096.
  for (int v = 0; v < 64; ++v)
    for (int u = 0; u < 64; ++u) Pixels16(t.get())[v * 64 + u] = static_cast<WORD>(v * 64 + u + 1);
  return t;
}

TEST_F(Raster, TexturedPixelsFollowTheAffineReference) {
  auto tex = CoordinateTexture();
  d->SetTexture(0, tex.get());
  std::mt19937 rng(9);
  std::uniform_real_distribution<double> pos(-20, 200), uv(-100, 100);
  ScreenMesh mesh(*d, 3);
  int checked = 0, exactChecked = 0;
  for (int iter = 0; iter < 300; ++iter) {
    double x[3], y[3], u[3], v[3];
    for (int k = 0; k < 3; ++k) {
      x[k] = pos(rng) * 176 / 220;
      y[k] = pos(rng);
      u[k] = uv(rng);
      v[k] = uv(rng);
    }
    double area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    if (std::fabs(area) < 400) continue;  // slivers are culled by design
    if (area > 0) {
      // Texture coordinates are swapped with their corners; otherwise the reference would describe
      // a different mapping.
      std::swap(x[1], x[2]);
      std::swap(y[1], y[2]);
      std::swap(u[1], u[2]);
      std::swap(v[1], v[2]);
    }
    bool onScreen = true;
    // Only triangles wholly on the screen are compared, because these positions are passed with
    // outcode 0 and so never marked for clipping.
    for (int k = 0; k < 3; ++k) onScreen &= x[k] >= 0 && x[k] <= 176 && y[k] >= 0 && y[k] <= 220;
    if (!onScreen) continue;
    for (int k = 0; k < 3; ++k) mesh.Set(k, x[k], y[k]);
    TexturedTriangleFace face{{0, 1, 2}, {Fix(u[0]), Fix(u[1]), Fix(u[2])}, {Fix(v[0]), Fix(v[1]), Fix(v[2])}};
    d->Clear();
    d->DrawIndexed(kModeTexturedTriangles, 1, mesh.key.data(), 3, &face, 1, 0);
    // Barycentric interpolation in double precision at each pixel centre.
    double det = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    for (int r = 0; r < 220; ++r)
      for (int c = 0; c < 176; ++c) {
        WORD p = Back()[r * 176 + c];
        // Unlit pixels are skipped, so this test checks which texel was taken, not coverage; the
        // minimum counts at the end keep it from passing on empty frames.
        if (!p) continue;
        // l1 and l2 are the weights of vertices 1 and 2, and vertex 0 gets the rest. The
        // determinant is negative for these triangles, but so are the numerators inside them,
        // which leaves the weights positive.
        double l1 = ((c - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (r - y[0])) / det;
        double l2 = ((x[1] - x[0]) * (r - y[0]) - (c - x[0]) * (y[1] - y[0])) / det;
        double l0 = 1 - l1 - l2;
        double ur = l0 * u[0] + l1 * u[1] + l2 * u[2];
        double vr = l0 * v[0] + l1 * v[1] + l2 * v[2];
        int gotU = (p - 1) % 64, gotV = (p - 1) / 64;
        // Distance on a ring of 64 texels: 63 and 0 are 1 apart, not 63, since the texture
        // repeats.
        auto wrapDistance = [](int a, int b) {
          int dd = ((a - b) % 64 + 64) % 64;
          return std::min(dd, 64 - dd);
        };
        // Taking the floor before masking makes negative coordinates wrap correctly: -0.5 becomes
        // -1, and -1 & 63 is 63.
        int refU = static_cast<int>(std::floor(ur)) & 63, refV = static_cast<int>(std::floor(vr)) & 63;
        ASSERT_LE(wrapDistance(gotU, refU), 1) << iter << " at " << c << "," << r;
        ASSERT_LE(wrapDistance(gotV, refV), 1) << iter << " at " << c << "," << r;
        double fu = ur - std::floor(ur), fv = vr - std::floor(vr);
        // Close to a texel border a tiny fixed-point error can select the neighbour, so an exact
        // match is required only away from borders; elsewhere a difference of one texel is
        // accepted.
        if (fu > 0.05 && fu < 0.95 && fv > 0.05 && fv < 0.95) {
          ASSERT_EQ(gotU, refU) << iter << " at " << c << "," << r;
          ASSERT_EQ(gotV, refV) << iter << " at " << c << "," << r;
          ++exactChecked;
        }
        ++checked;
      }
  }
  EXPECT_GT(checked, 50000);
  EXPECT_GT(exactChecked, 30000);
}

TEST_F(Raster, TextureCoordinatesWrap) {
  auto tex = CoordinateTexture();
  d->SetTexture(0, tex.get());
  ScreenMesh mesh(*d, 3);
  mesh.Set(0, 10, 10);
  mesh.Set(1, 10, 60);
  mesh.Set(2, 60, 10);
  // The three values all land in texel column 3: 67.5 - 64 = 3.5, -60.5 + 64 = 3.5 and 195.25 -
  // 192 = 3.25. With v in row 0 the stored word is 4.
  for (double u : {64 + 3.5, -61 + 0.5, 3 * 64 + 3.25}) {
    TexturedTriangleFace face{{0, 1, 2}, {Fix(u), Fix(u), Fix(u)}, {Fix(0.5), Fix(0.5), Fix(0.5)}};
    d->Clear();
    d->DrawIndexed(kModeTexturedTriangles, 1, mesh.key.data(), 3, &face, 1, 0);
    EXPECT_EQ(BackPixel(*d, 12, 12), 3 + 1) << u;
    EXPECT_EQ(BackPixel(*d, 30, 20), 3 + 1) << u;
  }
}

TEST_F(Raster, TinyAndSliverTexturedFaces) {
  auto tex = CoordinateTexture();
  d->SetTexture(0, tex.get());
  // |D| = 1, unclipped: drawn (one pixel).
  ScreenMesh mesh(*d, 3);
  // The doubled area is 0 * 0 - 1 * 1 = -1, the smallest nonzero size in whole pixels, and the
  // half-open rule leaves only pixel (10,10).
  mesh.Set(0, 10, 10);
  mesh.Set(1, 10, 11);
  mesh.Set(2, 11, 10);
  TexturedTriangleFace face{{0, 1, 2}, {0, 0, 0}, {0, 0, 0}};
  d->DrawIndexed(kModeTexturedTriangles, 1, mesh.key.data(), 3, &face, 1, 0);
  EXPECT_EQ(Lit(), 1);
  EXPECT_EQ(BackPixel(*d, 10, 10), 1);
  // A thin clipped face (0.4 pixels high, far above the clipped threshold of
  // 127 / 65536 square pixels) covers the same pixels textured as flat.
  // Normalised y = -x on the rotated device, so rows come from x.
  std::vector<Vertex> src(3, Vertex{});
  // Frame: from column -40 to 100 along rows 10.8 .. 11.2 (0.4 pixels high).
  auto setFrame = [&](int i, double col, double row) {
    src[i].y = Fix((col - 88) / 88);      // X = y'
    src[i].x = Fix(-(row - 110) / 110);   // Y = -x'
  };
  // Column -40 maps to -128 / 88, about -1.45, so the two left corners are outside and force
  // clipping. Only row 11 lies between 10.8 and 11.2; the slanted edge crosses it at column 30, so
  // about 30 pixels should light.
  setFrame(0, -40, 10.8);
  setFrame(1, -40, 11.2);
  setFrame(2, 100, 10.8);
  d->Clear();
  TexturedTriangleFace tface{{0, 1, 2}, {0, 0, 0}, {0, 0, 0}};
  d->DrawIndexed(kModeTexturedTriangles, 0, src.data(), 3, &tface, 1, 1);
  EXPECT_NE(d->transformedVertices[0].outcode, 0);
  int texturedLit = Lit();
  d->Clear();
  FlatTriangleFace fface{{0, 1, 2}, {5, 5, 5}};
  d->DrawIndexed(kModeFlatTriangles, 0, src.data(), 3, &fface, 1, 1);
  EXPECT_EQ(texturedLit, Lit());
  EXPECT_GT(texturedLit, 20);
}

TEST_F(Raster, SpanModes) {
  ScreenMesh mesh(*d, 4);
  mesh.Set(0, 0, 0);
  mesh.Set(1, 0, 4);
  mesh.Set(2, 16, 4);
  mesh.Set(3, 16, 0);
  // Texel (u, v) spans the whole 16 x 4 texture once, texel centres on pixel centres.
  TexturedQuadFace quad{{0, 1, 2, 3}, {Fix(0.5), Fix(0.5), Fix(16.5), Fix(16.5)}, {Fix(0.5), Fix(4.5), Fix(4.5), Fix(0.5)}};
  const WORD bg = 0x7BEF;
  auto keyed = MakeTexture(kFormatKeyed565, 16, 4);
  // Every third texel is 0, the colour key; the others start above 0x1000, so they can be neither
  // the key nor mistaken for one another.
  for (int i = 0; i < 64; ++i) Pixels16(keyed.get())[i] = (i % 3 == 0) ? 0 : static_cast<WORD>(0x1000 + i);
  auto shade = MakeTexture(kFormatAlpha8, 16, 4);
  // 255 marks texels that leave the background untouched. The other values are multiples of 4 and
  // reach at most 252, so they cannot collide with it.
  for (int i = 0; i < 64; ++i) shade->pixels[i] = (i % 5 == 0) ? 255 : static_cast<BYTE>(i * 4);
  for (std::int32_t mode : {kSpanOpaque, kSpanColourKey, kSpanShadeMap}) {
    // FillRect takes logical coordinates, 220 wide and 176 high, although the buffer behind it is
    // 176 columns by 220 rows.
    Rect all{0, 0, 220, 176};
    d->FillRect(&all, kFillOn, bg);
    d->spanMode = mode;
    d->SetTexture(0, mode == kSpanShadeMap ? shade.get() : keyed.get());
    d->DrawIndexed(kModeTexturedQuads, 1, mesh.key.data(), 4, &quad, 1, 0);
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 16; ++c) {
        int i = r * 16 + c;
        WORD expect;
        // Opaque mode copies the zero texels too, so the background must be gone there; the
        // colour-key mode differs in exactly those pixels.
        if (mode == kSpanOpaque) expect = Pixels16(keyed.get())[i];
        else if (mode == kSpanColourKey) expect = Pixels16(keyed.get())[i] ? Pixels16(keyed.get())[i] : bg;
        else expect = shade->pixels[i] == 255 ? bg : static_cast<WORD>(ScaleRgb565(bg, shade->pixels[i]));
        ASSERT_EQ(BackPixel(*d, c, r), expect) << mode << " " << c << "," << r;
      }
  }
  // The missing-texture checks below rely on the opaque mode, in which texels are 16-bit.
  d->spanMode = kSpanOpaque;
  // The shade map is each component times (a >> 3) / 32, rounded down.
  for (std::uint32_t a : {0u, 7u, 8u, 100u, 254u})
    for (std::uint32_t c = 0; c < 0x10000; ++c) {
      // The low three bits of the shade value have no effect: 100 gives k = 12, and a full 5-bit
      // component becomes 31 * 12 / 32 = 11. The highest value tried, 254, gives k = 31, so even
      // it darkens slightly.
      std::uint32_t k = a >> 3, s = ScaleRgb565(c, a);
      ASSERT_EQ(s >> 11, ((c >> 11) * k) / 32);
      ASSERT_EQ((s >> 5) & 63, (((c >> 5) & 63) * k) / 32);
      ASSERT_EQ(s & 31, ((c & 31) * k) / 32);
    }
  // Textures that are missing, empty or too small for the span are not drawn.
  auto narrow = MakeTexture(kFormatAlpha8, 16, 4);
  Texture empty;
  // The narrow texture has 16 x 4 texels of one byte each, which is half the data that the opaque
  // mode would read for this quad.
  for (Texture* t : {static_cast<Texture*>(nullptr), &empty, narrow.get()}) {
    d->Clear();
    d->SetTexture(0, t);
    d->DrawIndexed(kModeTexturedQuads, 1, mesh.key.data(), 4, &quad, 1, 0);
    EXPECT_EQ(Lit(), 0);
  }
}

TEST_F(Raster, ClipperKeepsOutputOnTheBounds) {
  struct Case {
    double x[3], y[3], z[3];
    std::int32_t crossed;  // which outcode bit some input has
  };
  // Clip space with w = 1 (rotated device: X = y, Y = -x).
  const Case cases[] = {
      {{0, 0.5, -0.5}, {-1.8, 0.2, 0.3}, {0, 0, 0}, kOutBelowX},
      {{0, 0.5, -0.5}, {1.8, -0.2, -0.3}, {0, 0, 0}, kOutAboveX},
      {{1.9, 0.2, -0.3}, {0, 0.5, -0.5}, {0, 0, 0}, kOutBelowY},
      {{-1.9, -0.2, 0.3}, {0, 0.5, -0.5}, {0, 0, 0}, kOutAboveY},
      {{0, 0.5, -0.5}, {0, 0.2, 0.3}, {-1.5, 0.5, 0.5}, kOutNear},
      {{-3, 3, 0.1}, {-3, 0.1, 3}, {0, 0, 0}, kOutBelowX | kOutAboveY},
  };
  for (const Case& k : cases) {
    TransformedVertex poly[3];
    for (int i = 0; i < 3; ++i) {
      poly[i] = TransformedVertex{};
      // The clipper is called without the transform, so the rotation is applied here by hand: a
      // case with y = -1.8 becomes x = -1.8, beyond the lower X bound of -1.
      poly[i].x = Fix(k.y[i]);
      poly[i].y = Fix(-k.x[i]);
      poly[i].z = Fix(k.z[i]);
      poly[i].w = kFixedOne;
      poly[i].u = i * 1000;
      poly[i].attribute[0] = 77;
      // The outcodes must be filled in before the call as well. The two helpers cover X and Y
      // only, so the near-plane bit is added separately.
      poly[i].outcode = d->ClipOutcodeX(&poly[i]) | d->ClipOutcodeY(&poly[i]) | (poly[i].z < -poly[i].w ? 16 : 0);
    }
    TransformedVertex** list = nullptr;
    int n = d->ClipPolygonTextured(&list, poly, 3);
    ASSERT_GE(n, 3);
    bool onBound = false;
    for (int i = 0; i < n; ++i) {
      const TransformedVertex* v = list[i];
      // The returned pointers lead into the device's own clipWork, in the order of clipIndices,
      // and not to the caller's polygon.
      EXPECT_EQ(v, &d->clipWork[d->clipIndices[i]]);
      EXPECT_GE(v->screenX, 0);
      // The far edge itself is allowed: columns stop before the right bound, so a vertex at 176
      // lights nothing past column 175.
      EXPECT_LE(v->screenX, 176 << 16);
      EXPECT_GE(v->screenY, 0);
      EXPECT_LE(v->screenY, 220 << 16);
      onBound |= v->screenX == 0 || v->screenX == (176 << 16) || v->screenY == 0 || v->screenY == (220 << 16);
    }
    // A near-plane cut creates its new vertices at a depth, not at a screen edge, so that case
    // need not touch any bound.
    if (k.crossed != kOutNear) {
      EXPECT_TRUE(onBound);
    }
  }
  // A vertex with w = 0 ends the clip.
  TransformedVertex poly[3] = {};
  poly[0].w = kFixedOne;
  poly[1].w = kFixedOne;
  poly[1].x = Fix(2);
  poly[1].outcode = kOutAboveX;
  poly[2].w = 0;
  TransformedVertex** list = nullptr;
  EXPECT_EQ(d->ClipPolygon(&list, poly, 3), 0);
  // Near-plane crossings with z = 0 at both ends of an edge divide by nothing.
  TransformedVertex flat[3] = {};
  for (auto& v : flat) v.w = kFixedOne;
  flat[0].outcode = kOutNear;
  EXPECT_GE(d->ClipPolygon(&list, flat, 3), 0);
}

struct LinePoint {
  int x, y;
};

std::vector<LinePoint> LitPoints(GapiDevice& d) {
  std::vector<LinePoint> out;
  for (int y = 0; y < 220; ++y)
    for (int x = 0; x < 176; ++x)
      if (BackPixel(d, x, y)) out.push_back({x, y});
  return out;
}

TEST_F(Raster, Lines) {
  auto at = [](double x, double y) {
    TransformedVertex v{};
    v.screenX = Fix(x);
    v.screenY = Fix(y);
    return v;
  };
  // Both ends truncate to pixel (5,5), and a line of length zero draws nothing.
  TransformedVertex a = at(5.7, 5.2), b = at(5.1, 5.9);
  d->DrawLine(&a, &b, 1, 2, false);
  EXPECT_EQ(Lit(), 0);
  a = at(0, 0);
  b = at(3, 0);
  d->DrawLine(&a, &b, 0x1111, 0x2222, false);
  // The end point is left out, so columns 0 to 2 are lit and 3 is not; joined segments therefore
  // do not draw their shared pixel twice.
  EXPECT_EQ(Lit(), 3);
  EXPECT_EQ(BackPixel(*d, 0, 0), 0x1111);
  EXPECT_EQ(BackPixel(*d, 2, 0), 0x1111);
  EXPECT_EQ(BackPixel(*d, 3, 0), 0);
  d->Clear();
  a = at(10, 20);
  b = at(10, 26);
  d->DrawLine(&a, &b, 0x1111, 0x2222, true);
  // The two colours alternate every two pixels, starting with the first at the line's start.
  const WORD dashes[6] = {0x1111, 0x1111, 0x2222, 0x2222, 0x1111, 0x1111};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(BackPixel(*d, 10, 20 + i), dashes[i]);
  EXPECT_EQ(BackPixel(*d, 10, 26), 0);
  d->Clear();
  // The line runs leftwards from off screen. Its end at column 170 is excluded, so columns 171 to
  // 175 remain, five pixels.
  a = at(500, 7);
  b = at(170, 7);
  d->DrawLine(&a, &b, 0x1111, 0, false);
  EXPECT_EQ(BackPixel(*d, 175, 7), 0x1111);
  EXPECT_EQ(Lit(), 5);
  // Any line: max(dx, dy) pixels, one step of the major axis each.
  std::mt19937 rng(4);
  for (int i = 0; i < 300; ++i) {
    int x0 = rng() % 176, y0 = rng() % 220, x1 = rng() % 176, y1 = rng() % 220;
    d->Clear();
    a = at(x0, y0);
    b = at(x1, y1);
    d->DrawLine(&a, &b, 0xFFFF, 0, false);
    std::vector<LinePoint> pts = LitPoints(*d);
    int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    ASSERT_EQ(static_cast<int>(pts.size()), std::max(dx, dy));
    // A single-point line has no start pixel to test and would divide by zero below.
    if (dx == 0 && dy == 0) continue;
    EXPECT_TRUE(BackPixel(*d, x0, y0));
    bool yMajor = dy > dx;
    std::set<int> majors;
    for (const LinePoint& p : pts) majors.insert(yMajor ? p.y : p.x);
    ASSERT_EQ(majors.size(), pts.size());  // one pixel per major step
    // Every pixel lies within half a pixel of the ideal line.
    for (const LinePoint& p : pts) {
      double t = yMajor ? (p.y - y0) / static_cast<double>(y1 - y0) : (p.x - x0) / static_cast<double>(x1 - x0);
      double ideal = yMajor ? x0 + t * (x1 - x0) : y0 + t * (y1 - y0);
      // The small extra term absorbs rounding in the double-precision reference when a pixel lies
      // exactly half way.
      ASSERT_LE(std::fabs((yMajor ? p.x : p.y) - ideal), 0.5 + 1e-9);
    }
  }
}

TEST_F(Raster, LineListsAreClippedToTheScreen) {
  std::vector<Vertex> src(4, Vertex{});
  // This segment crosses the frame from corner to corner and by itself lights about 220 pixels,
  // one per row, which is where the bound of 200 comes from. Both dash colours are nonzero, so
  // every dash counts as lit.
  src[0].x = Fix(-3), src[0].y = Fix(-3);
  src[1].x = Fix(3), src[1].y = Fix(3);
  src[2].x = Fix(0.2), src[2].y = Fix(0.1);
  src[3].x = Fix(5), src[3].y = Fix(0.1);
  const std::uint16_t idx[4] = {0, 1, 2, 3};
  LineRecord line{3, idx, 0x1234, 0x4321, kLineDashed};
  d->DrawIndexed(kModeLines, 0, src.data(), 4, &line, 1, 1);
  EXPECT_GT(Lit(), 200);
  LineRecord broken{3, idx, 0x1234, 0, 0};
  const std::uint16_t badIdx[4] = {0, 9, 2, 3};
  // Index 9 is outside the four vertices; nothing is asserted afterwards, so the requirement is
  // only that the call returns normally.
  broken.indices = badIdx;
  d->DrawIndexed(kModeLines, 0, src.data(), 4, &broken, 1, 1);
}

TEST_F(Raster, VisibilityTests) {
  std::vector<Vertex> src(4, Vertex{});
  // Clip Y is -x, so values of 3 to 6 put every corner beyond the same bound.
  for (int i = 0; i < 4; ++i) src[i].x = Fix(3 + i);  // all beyond one edge
  EXPECT_EQ(d->DrawIndexed(kModeVisibleTriangle, 0, src.data(), 4, nullptr, 0, 0), 0);
  src[2].x = 0;
  EXPECT_EQ(d->DrawIndexed(kModeVisibleTriangle, 0, src.data(), 4, nullptr, 0, 0), 1);
  src[2].x = Fix(3);
  // The triangle mode looks at the first three vertices only and still finds them on one side. The
  // quad mode includes the fourth, on the opposite side, and answers 1 although no corner is on
  // screen: the test rejects only shapes wholly beyond one edge.
  src[3].x = Fix(-3);  // all outside, but not beyond the same edge
  EXPECT_EQ(d->DrawIndexed(kModeVisibleTriangle, 0, src.data(), 4, nullptr, 0, 0), 0);
  EXPECT_EQ(d->DrawIndexed(kModeVisibleQuad, 0, src.data(), 4, nullptr, 0, 0), 1);
  EXPECT_EQ(d->DrawIndexed(kModeVisibleQuad, 0, src.data(), 3, nullptr, 0, 0), 0);
  EXPECT_EQ(d->DrawIndexed(7, 0, src.data(), 4, nullptr, 0, 0), 0);
}

TEST_F(Raster, ScratchTargetsAndSavedRectangles) {
  BYTE* base = static_cast<BYTE*>(d->ScratchAlloc(0));
  // After this request the used count reads 0 and the next block starts at the base again; after
  // that, blocks are stacked without gaps, 50 bytes following the first 100.
  EXPECT_EQ(d->ScratchAlloc(230400), base);
  EXPECT_EQ(d->scratchUsed, 0);
  EXPECT_EQ(d->ScratchAlloc(100), base);
  EXPECT_EQ(d->ScratchAlloc(50), base + 100);
  EXPECT_EQ(d->scratchUsed, 150);
  d->ScratchReset();
  EXPECT_EQ(d->scratchUsed, 0);

  d->SelectTarget(kTargetMask, 0, 0, 0, 0);
  EXPECT_EQ(d->drawTarget, d->maskBuffer);
  EXPECT_EQ(d->targetStride, 176);
  EXPECT_EQ(d->targetBitsPerPixel, 8);
  // Flat quads on the mask take the 8-bit filler; so do flat triangles here.
  ScreenMesh mesh(*d, 4);
  mesh.Set(0, 2, 2);
  mesh.Set(1, 2, 12);
  mesh.Set(2, 12, 12);
  mesh.Set(3, 12, 2);
  FlatQuadFace q{{0, 1, 2, 3}, {0x3C, 0, 0, 0}};
  d->DrawIndexed(kModeFlatQuads, 1, mesh.key.data(), 4, &q, 1, 0);
  EXPECT_EQ(d->maskBuffer[5 * 176 + 5], 0x3C);
  // Row 12 is the quad's bottom edge and is excluded by the same half-open rule as in the 16-bit
  // filler.
  EXPECT_EQ(d->maskBuffer[12 * 176 + 5], 0);
  d->Clear();
  EXPECT_EQ(d->maskBuffer[5 * 176 + 5], 0);
  // The rectangle is cut at column 0, which leaves columns 0 to 2 of row 1.
  Rect mr{-4, 1, 3, 2};
  d->FillMask(d->maskBuffer, &mr, 9, 176);
  EXPECT_EQ(d->maskBuffer[176 + 2], 9);
  EXPECT_EQ(d->maskBuffer[176 + 3], 0);
  // These rows hold 50 words while targetWidth stays at 176, so only the target fields are
  // examined, and the back buffer is selected again before anything is drawn.
  std::vector<WORD> mine(50 * 40, 0);
  d->SelectTarget(reinterpret_cast<std::intptr_t>(mine.data()), 1, 40, 100, 16);
  EXPECT_EQ(d->drawTarget, reinterpret_cast<BYTE*>(mine.data()));
  EXPECT_EQ(d->targetHeight, 40);
  EXPECT_EQ(d->targetStride, 100);
  EXPECT_EQ(d->targetWidth, 176);  // unchanged
  d->SelectTarget(kTargetBackBuffer, 0, 0, 0, 0);
  EXPECT_EQ(d->drawTarget, d->backBuffer);
  EXPECT_EQ(d->targetStride, 352);

  for (int i = 0; i < 176 * 220; ++i) reinterpret_cast<WORD*>(d->backBuffer)[i] = static_cast<WORD>(i * 7);
  // Unlike FillRect, this rectangle is in buffer columns and rows. The saved words are packed
  // without gaps, so index 29 is the bottom-right pixel (175,219).
  Rect r{170, 215, 180, 230};  // cut to 6 x 5 at the corner
  std::vector<WORD> saved(6 * 5, 0);
  SaveRect(d.get(), saved.data(), &r);
  EXPECT_EQ(saved[0], static_cast<WORD>((215 * 176 + 170) * 7));
  EXPECT_EQ(saved[29], static_cast<WORD>((219 * 176 + 175) * 7));
  Rect all{0, 0, 220, 176};
  d->FillRect(&all, kFillOn, 0);
  // Restoring needs the same rectangle, because it is cut in the same way to find the packed row
  // length. Column 169, just outside it, must keep the cleared value.
  RestoreRect(d.get(), saved.data(), &r);
  EXPECT_EQ(BackPixel(*d, 175, 219), static_cast<WORD>((219 * 176 + 175) * 7));
  EXPECT_EQ(BackPixel(*d, 169, 219), 0);
}

TEST_F(Raster, ClipAndProjectGivesLogicalPoints) {
  std::vector<Vertex> src(4, Vertex{});
  // Clip (x, y) = (-0.5, 0.5) etc.; rotated: column from y, row from -x.
  const double xy[4][2] = {{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}};
  for (int i = 0; i < 4; ++i) {
    src[i].x = Fix(xy[i][0]);
    src[i].y = Fix(xy[i][1]);
  }
  // Each point takes two integers, and clipping can return more points than went in, so the array
  // has room for 14 points rather than 4.
  std::int32_t pts[2 * 14];
  ASSERT_EQ(d->ClipAndProject(src.data(), 4, 0, 4, pts), 4);
  // Vertex 0: column (-0.5 * 88 + 88) = 44, row 110 + 55 = 165: logical (220 - 165, 44).
  EXPECT_EQ(pts[0], 55);
  EXPECT_EQ(pts[1], 44);
  // This moves one corner to row 440, far below the 220 rows; after the cut the first logical
  // coordinate, 220 minus the row, must not fall below 0.
  src[0].x = Fix(-3);
  int n = d->ClipAndProject(src.data(), 4, 0, 4, pts);
  EXPECT_GE(n, 3);
  for (int i = 0; i < n; ++i) {
    EXPECT_GE(pts[2 * i], 0);
    EXPECT_LE(pts[2 * i], 220);
  }
  for (auto& v : src) v.x = Fix(3);
  EXPECT_EQ(d->ClipAndProject(src.data(), 4, 0, 4, pts), 0);
}

}  // namespace

namespace {

// The 8-bit textured filler reads rows of 128 texels: narrower textures are
// not drawn into the mask.
TEST_F(Raster, EightBitTexturedFillerNeedsFullRows) {
  ScreenMesh mesh(*d, 4);
  mesh.Set(0, 0, 0);
  mesh.Set(1, 0, 8);
  mesh.Set(2, 32, 8);
  mesh.Set(3, 32, 0);
  TexturedQuadFace quad{{0, 1, 2, 3}, {Fix(0.5), Fix(0.5), Fix(32.5), Fix(32.5)}, {Fix(0.5), Fix(8.5), Fix(8.5), Fix(0.5)}};
  auto wide = MakeTexture(kFormatAlpha8, 128, 8);
  // Each texel holds its column plus 1, so column 5 reads as 6 and no texel is mistaken for an
  // untouched mask pixel.
  for (int i = 0; i < 128 * 8; ++i) wide->pixels[i] = static_cast<BYTE>(i % 128 + 1);
  auto narrow = MakeTexture(kFormatAlpha8, 32, 8);
  for (int i = 0; i < 32 * 8; ++i) narrow->pixels[i] = 7;
  d->SelectTarget(kTargetMask, 0, 0, 0, 0);
  d->SetTexture(0, wide.get());
  d->DrawIndexed(kModeTexturedQuads, 1, mesh.key.data(), 4, &quad, 1, 0);
  EXPECT_EQ(d->maskBuffer[3 * 176 + 5], 6);  // texel (5, 3) of the 128-wide row layout
  std::memset(d->maskBuffer, 0, 176 * 220);
  d->SetTexture(0, narrow.get());
  d->DrawIndexed(kModeTexturedQuads, 1, mesh.key.data(), 4, &quad, 1, 0);
  for (int i = 0; i < 176 * 220; ++i) ASSERT_EQ(d->maskBuffer[i], 0);
  d->SelectTarget(kTargetBackBuffer, 0, 0, 0, 0);
}

}  // namespace

namespace {

// A non-convex polygon crosses a plane many times: the clipper stays within its
// work area and hands back a bounded list.
TEST_F(Raster, NonConvexInputStaysInsideTheClipper) {
  TransformedVertex zigzag[kClipMaxInput];
  for (int i = 0; i < kClipMaxInput; ++i) {
    zigzag[i] = TransformedVertex{};
    zigzag[i].w = kFixedOne;
    // X alternates far outside and inside the left edge; Y walks across.
    zigzag[i].x = (i % 2) ? Fix(0.5) : Fix(-3);
    zigzag[i].y = Fix(-0.9 + 1.8 * i / kClipMaxInput);
    zigzag[i].z = (i % 3 == 0) ? Fix(-2) : 0;  // and the near plane too
    zigzag[i].outcode = d->ClipOutcodeX(&zigzag[i]) | d->ClipOutcodeY(&zigzag[i]) |
                        (zigzag[i].z < -zigzag[i].w ? kOutNear : 0);
  }
  TransformedVertex** list = nullptr;
  int n = d->ClipPolygon(&list, zigzag, kClipMaxInput);
  EXPECT_LE(n, kClipMaxOutput);
  // The indices address clipWork, so each must stay below its capacity, however many crossings
  // there were.
  for (int i = 0; i < n; ++i) EXPECT_LT(d->clipIndices[i], kClipCapacity);
  TransformedVertex big[kClipMaxInput + 1] = {};
  // One vertex over the limit is refused outright. The fill below still uses the count and work
  // area of the first call, so the refusal must leave both arrays as they were.
  EXPECT_EQ(d->ClipPolygon(&list, big, kClipMaxInput + 1), 0);
  // Drawn through the filler, the result stays on the screen.
  if (n >= 3) d->FillFlat16(d->clipWork, d->clipIndices, n);
}

}  // namespace
