// Fixed-point arithmetic, matrix algebra, rotations, projection and the vertex
// transform, checked against exact values and a double-precision model.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "device_fixture.h"

namespace {

TEST(FixedPoint, ArithmeticTable) {
  struct Case {
    std::int32_t a, b, mul, div;
  };
  // FixedMul floors (arithmetic shift); FixedDiv truncates toward zero.
  EXPECT_EQ(FixedMul(0x10000, 0x10000), 0x10000);
  EXPECT_EQ(FixedMul(-0x8000, 0x10000), -0x8000);
  EXPECT_EQ(FixedMul(-1, 0x8000), -1);
  EXPECT_EQ(FixedMul(-0x10001, 0x8000), -0x8001);
  EXPECT_EQ(FixedMul(0x7FFFFFFF, 0x20000), static_cast<std::int32_t>(0xFFFFFFFE));  // low 32 bits
  EXPECT_EQ(FixedDiv(0x10000, 0x20000), 0x8000);
  EXPECT_EQ(FixedDiv(-1, 2), -32768);
  EXPECT_EQ(FixedDiv(-3, 2), -98304);
  EXPECT_EQ(FixedDiv(1, 3), 21845);
  EXPECT_EQ(FixedDiv(-1, 3), -21845);
  EXPECT_EQ(FixedMul14(0x4000, 0x4000), 0x4000);
  // A zero divisor saturates instead of trapping.
  EXPECT_EQ(FixedDiv(5, 0), INT32_MAX);
  EXPECT_EQ(FixedDiv(-5, 0), INT32_MIN);
  EXPECT_EQ(FloorLog2(1), 0);
  EXPECT_EQ(FloorLog2(256), 8);
  EXPECT_EQ(FloorLog2(255), 7);
  EXPECT_EQ(FloorLog2(0), 0);
  EXPECT_EQ(FloorLog2(-7), 0);
  // Against the exact quotient and floor over random operands.
  std::mt19937 rng(7);
  for (int i = 0; i < 100000; ++i) {
    std::int32_t a = static_cast<std::int32_t>(rng()) >> (rng() % 16);
    std::int32_t b = static_cast<std::int32_t>(rng()) >> (rng() % 24);
    long double p = static_cast<long double>(a) * b / 65536.0L;
    if (std::fabs(p) < 2e9) {
      ASSERT_EQ(FixedMul(a, b), static_cast<std::int32_t>(std::floor(p)));
    }
    if (b != 0) {
      long double q = static_cast<long double>(a) * 65536.0L / b;
      if (std::fabs(q) < 2e9) {
        ASSERT_EQ(FixedDiv(a, b), static_cast<std::int32_t>(std::trunc(q)));
      }
    }
  }
}

class Maths : public ::testing::Test {
 protected:
  void SetUp() override { device = OpenDevice(); }
  std::unique_ptr<GapiDevice> device;
};

TEST_F(Maths, RotationTable) {
  struct Case {
    std::int32_t angle, c, s;
  };
  const Case cases[] = {{0, 0x10000, 0}, {512, 46340, 46340}, {1024, 0, 0x10000}, {2048, -0x10000, 0},
                        {3072, 0, -0x10000}, {4095, 65535, -100}};
  for (const Case& k : cases) {
    Matrix4 r;
    device->RotationZ(&r, &device->identityMatrix, k.angle);
    EXPECT_EQ(r.m[0][0], k.c) << k.angle;
    EXPECT_EQ(r.m[0][1], k.s) << k.angle;
    EXPECT_EQ(r.m[1][1], k.c) << k.angle;
    EXPECT_NEAR(r.m[1][0], -k.s, 1) << k.angle;
    EXPECT_EQ(r.m[2][2], 0x10000);
  }
  Matrix4 r;
  device->RotationZ(&r, &device->identityMatrix, 1024);
  EXPECT_EQ(r.m[0][0], 0);
  EXPECT_EQ(r.m[0][1], 0x10000);
  EXPECT_EQ(r.m[1][0], -0x10000);
  EXPECT_EQ(r.m[1][1], 0);
  // X and Y rotations put the same numbers in their planes.
  device->RotationX(&r, &device->identityMatrix, 1024);
  EXPECT_EQ(r.m[1][2], 0x10000);
  EXPECT_EQ(r.m[2][1], -0x10000);
  device->RotationY(&r, &device->identityMatrix, 1024);
  EXPECT_EQ(r.m[0][2], 0x10000);
  EXPECT_EQ(r.m[2][0], -0x10000);
  // RotationXYZ = Z(X(Y(in))) and overwrites its input with the middle step.
  Matrix4 in = device->identityMatrix, out, y, x, z;
  std::int32_t angles[3] = {300, 700, 1100};
  device->RotationY(&y, &device->identityMatrix, 700);
  device->RotationX(&x, &y, 300);
  device->RotationZ(&z, &x, 1100);
  device->RotationXYZ(&out, &in, angles);
  EXPECT_EQ(0, std::memcmp(&out, &z, sizeof z));
  EXPECT_EQ(0, std::memcmp(&in, &x, sizeof x));
}

TEST_F(Maths, ProjectionConstants) {
  device->SetFieldOfView(0.41866669f, &projectionScale);
  const Matrix4& p = device->matrices[2];
  EXPECT_EQ(projectionScale, 517);
  EXPECT_EQ(p.m[0][0], 308483);
  EXPECT_EQ(p.m[1][1], 385604);
  EXPECT_EQ(p.m[2][2], 65975);
  EXPECT_EQ(p.m[2][3], 0x10000);
  EXPECT_EQ(p.m[3][2], -263903);
  EXPECT_EQ(p.m[3][3], 0);
  // The same in double precision, to within the 16.16 truncation.
  double t = std::tan(0.41866669 / 2);
  EXPECT_NEAR(p.m[0][0] / 65536.0, 1 / t, 1e-4);
  EXPECT_NEAR(p.m[1][1] / 65536.0, 1.25 / t, 1e-4);
  EXPECT_NEAR(p.m[2][2] / 65536.0, 600.0 / 596.0, 1e-4);
  EXPECT_NEAR(p.m[3][2] / 65536.0, -4 * 600.0 / 596.0, 1e-4);
  EXPECT_EQ(projectionScale, static_cast<int>(88 * 1.25 / t));
}

TEST_F(Maths, CombinedIsModelTimesViewProjection) {
  // Matrices whose low bits tell the two orders apart.
  Matrix4 m, v;
  device->RotationZ(&m, &device->identityMatrix, 333);
  device->RotationX(&v, &device->identityMatrix, 1234);
  v.m[3][0] = 0x12345;
  v.m[3][2] = 0x0ABCDE;
  device->SetFieldOfView(0.41866669f, nullptr);
  device->SetMatrix(0, &m);
  device->SetMatrix(1, &v);
  EXPECT_EQ(device->combinedValid, 0);
  device->UpdateTransform();
  EXPECT_EQ(device->combinedValid, 1);
  Matrix4 vp, expected, other, mv;
  device->MultiplyMatrices(&vp, &v, &device->matrices[2]);
  device->MultiplyMatrices(&expected, &m, &vp);
  device->MultiplyMatrices(&mv, &m, &v);
  device->MultiplyMatrices(&other, &mv, &device->matrices[2]);
  EXPECT_EQ(0, std::memcmp(&device->matrices[3], &expected, sizeof expected));
  EXPECT_NE(0, std::memcmp(&expected, &other, sizeof other));  // the discriminator works
  // Index rules: 4 or more stores nothing but clears the flag; 3 writes the
  // combined matrix, which the next update overwrites.
  Matrix4 before = device->matrices[3];
  device->SetMatrix(4, &device->identityMatrix);
  EXPECT_EQ(device->combinedValid, 0);
  EXPECT_EQ(0, std::memcmp(&device->matrices[3], &before, sizeof before));
  device->SetMatrix(3, &device->identityMatrix);
  EXPECT_EQ(0, std::memcmp(&device->matrices[3], &device->identityMatrix, sizeof before));
  device->UpdateTransform();
  EXPECT_EQ(0, std::memcmp(&device->matrices[3], &expected, sizeof expected));
}

TEST_F(Maths, VectorOperations) {
  Vector4 a{0x10000, 0x20000, 0x30000, 0}, b{0x40000, -0x10000, 0x8000, 0}, r;
  device->CrossProduct(&r, &a, &b);
  EXPECT_EQ(r.x, 0x40000);                          // 2*0.5 - 3*(-1) = 4
  EXPECT_EQ(r.y, 0x30000 * 4 - 0x8000);             // 3*4 - 1*0.5 = 11.5
  EXPECT_EQ(r.z, -0x10000 - 0x20000 * 4);           // 1*(-1) - 2*4 = -9
  EXPECT_EQ(r.w, 0);
  // Plain 32-bit products: 1.0 x 1.0 wraps to 0.
  Vector4 one{0x10000, 0, 0, 0};
  EXPECT_EQ(device->DotProduct(&one, &one), 0);
  Vector4 small{3, 4, 5, 0};
  EXPECT_EQ(device->DotProduct(&small, &small), 50);
  // The rigid inverse keeps the upper 3x3 and turns the translation back
  // through it; for a pure translation it undoes the matrix exactly.
  Matrix4 m, inv;
  device->RotationY(&m, &device->identityMatrix, 600);
  m.m[3][0] = 5 << 16;
  m.m[3][1] = -3 << 16;
  m.m[3][2] = 17 << 16;
  device->InvertRigidMatrix(&inv, &m);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(inv.m[i][j], m.m[i][j]);
  EXPECT_EQ(inv.m[0][3], 0);
  EXPECT_EQ(inv.m[3][3], 0x10000);
  for (int c = 0; c < 3; ++c)
    EXPECT_EQ(inv.m[3][c], -(FixedMul(m.m[3][0], m.m[0][c]) + FixedMul(m.m[3][1], m.m[1][c]) +
                             FixedMul(m.m[3][2], m.m[2][c])));
  Matrix4 shift = device->identityMatrix, back;
  shift.m[3][0] = 0x28000;
  shift.m[3][1] = -0x71234;
  shift.m[3][2] = 0x5000;
  device->InvertRigidMatrix(&back, &shift);
  Vector4 p{0x12000, 0x7000, -0x33000, 0x10000}, q, r2;
  device->TransformVector(&q, &shift, &p);
  device->TransformVector(&r2, &back, &q);
  EXPECT_EQ(r2.x, p.x);
  EXPECT_EQ(r2.y, p.y);
  EXPECT_EQ(r2.z, p.z);
}

TEST_F(Maths, OutcodesAndScreenPosition) {
  // Clip coordinates placed directly through the combined matrix (identity).
  device->SetMatrix(3, &device->identityMatrix);
  device->combinedValid = 1;
  struct Case {
    std::int32_t x, y, z, w, outcode;
  };
  // Rotated: X = y, Y = -x.
  const Case cases[] = {
      {0x10000, 0, 0, 0x10000, 0},                  // row 0, column halfWidth
      {0, 0x20000, 0, 0x10000, 8},                  // X > w
      {0, -0x20000, 0, 0x10000, 4},                 // X < -w
      {0x20000, 0, 0, 0x10000, 1},                  // Y = -x < -w
      {-0x20000, 0, 0, 0x10000, 2},                 // Y > w
      {0, 0, -0x20000, 0x10000, 16},
      {0, 0, 0x20000, 0x10000, 32},
      {0x50000, 0x50000, 0x50000, 0, 64},           // w = 0: 64 alone
  };
  std::vector<Vertex> src(std::size(cases));
  for (std::size_t i = 0; i < src.size(); ++i) {
    src[i] = Vertex{};
    src[i].x = cases[i].x;
    src[i].y = cases[i].y;
    src[i].z = cases[i].z;
    src[i].attribute[0] = 0x1234 + static_cast<int>(i);
    src[i].u = 7 * static_cast<int>(i);
    src[i].v = -3 * static_cast<int>(i);
  }
  // w comes from column 3 with the vertex's w taken as 1.0: build a matrix that
  // passes x, y, z through and takes w from the translation per vertex.
  for (std::size_t i = 0; i < src.size(); ++i) {
    Matrix4 m = device->identityMatrix;
    m.m[3][3] = cases[i].w;
    m.m[2][3] = 0;
    m.m[3][3] = cases[i].w;
    // Pre-fill with a sentinel: screen fields are written only for outcode 0.
    TransformedVertex* dest = device->FindVertexBuffer(&src[i], nullptr);
    dest[0].screenX = dest[0].screenY = 0x5A5A5A5A;
    ASSERT_EQ(device->TransformVertices(&src[i], 1, &m), 1);
    const TransformedVertex& t = device->transformedVertices[0];
    EXPECT_EQ(t.outcode, cases[i].outcode) << i;
    EXPECT_EQ(t.attribute[0], src[i].attribute[0]);
    EXPECT_EQ(t.u, src[i].u);
    EXPECT_EQ(t.v, src[i].v);
    if (cases[i].outcode != 0) {
      EXPECT_EQ(t.screenX, 0x5A5A5A5A) << i;
    } else {
      EXPECT_EQ(t.screenX >> 16, device->halfWidth);
      EXPECT_EQ(t.screenY, 0);
    }
  }
  EXPECT_EQ(device->TransformVertices(src.data(), 0, &device->identityMatrix), 0);
}

TEST_F(Maths, TransformMatchesDoublePrecisionProjection) {
  device->SetFieldOfView(0.41866669f, nullptr);
  Matrix4 view;
  device->RotationY(&view, &device->identityMatrix, 200);
  view.m[3][0] = 3 << 16;
  view.m[3][1] = -2 << 16;
  view.m[3][2] = 40 << 16;
  device->SetMatrix(0, &device->identityMatrix);
  device->SetMatrix(1, &view);
  device->UpdateTransform();
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> coord(-15.0, 15.0);
  std::vector<Vertex> src(500);
  for (Vertex& v : src) {
    v = Vertex{};
    v.x = static_cast<std::int32_t>(coord(rng) * 65536);
    v.y = static_cast<std::int32_t>(coord(rng) * 65536);
    v.z = static_cast<std::int32_t>(coord(rng) * 65536);
  }
  device->TransformVertices(src.data(), static_cast<int>(src.size()), &device->matrices[3]);
  auto toD = [](std::int32_t f) { return f / 65536.0; };
  const Matrix4& p = device->matrices[2];
  int inside = 0;
  for (std::size_t i = 0; i < src.size(); ++i) {
    // Eye space in double from the view matrix's own entries.
    double e[3];
    for (int j = 0; j < 3; ++j)
      e[j] = toD(src[i].x) * toD(view.m[0][j]) + toD(src[i].y) * toD(view.m[1][j]) +
             toD(src[i].z) * toD(view.m[2][j]) + toD(view.m[3][j]);
    double cx = e[0] * toD(p.m[0][0]), cy = e[1] * toD(p.m[1][1]), w = e[2];
    double X = cy, Y = -cx;  // the rotated panel
    const TransformedVertex& t = device->transformedVertices[i];
    bool in = std::fabs(X) <= w && std::fabs(Y) <= w;
    if (!in || t.outcode != 0) continue;
    ++inside;
    double sx = X / w * 88 + 88, sy = Y / w * 110 + 110;
    // 1/w is a 16.16 number: its truncation moves the point by up to about
    // |clip coordinate| / 65536 of the half screen.
    double tolX = 88 * (std::fabs(X) + 1) / 65536 + 1.0 / 64;
    double tolY = 110 * (std::fabs(Y) + 1) / 65536 + 1.0 / 64;
    EXPECT_NEAR(t.screenX / 65536.0, sx, tolX) << i;
    EXPECT_NEAR(t.screenY / 65536.0, sy, tolY) << i;
  }
  EXPECT_GT(inside, 100);
}

TEST_F(Maths, VertexBuffersAndSharedDefault) {
  std::vector<Vertex> a(4), b(4);
  for (int i = 0; i < 4; ++i) {
    a[i] = Vertex{};
    b[i] = Vertex{};
    a[i].attribute[0] = 100 + i;
    b[i].attribute[0] = 200 + i;
  }
  VertexBuffer* buffer = nullptr;
  device->CreateVertexBuffer(4, 0, 9, 0, &buffer);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->flags, 9);
  device->BindVertexBuffer(buffer, a.data());
  device->TransformVertices(a.data(), 4, &device->identityMatrix);
  EXPECT_EQ(device->transformedVertices, buffer->data);
  // Two unbound arrays share the default buffer; the later one overwrites it.
  std::vector<Vertex> c = b;
  c[0].attribute[0] = 999;
  device->TransformVertices(b.data(), 4, &device->identityMatrix);
  EXPECT_EQ(device->transformedVertices, device->defaultTransformed);
  device->TransformVertices(c.data(), 4, &device->identityMatrix);
  EXPECT_EQ(device->defaultTransformed[0].attribute[0], 999);
  EXPECT_EQ(buffer->data[0].attribute[0], 100);
  EXPECT_EQ(device->ResizeVertexBuffer(buffer, 10), 0);
  EXPECT_EQ(buffer->count, 10);
  VertexBuffer stranger{};
  EXPECT_EQ(device->ResizeVertexBuffer(&stranger, 3), -1);
  // An unbound array larger than the shared buffer grows it.
  std::vector<Vertex> big(kDefaultTransformedCount + 100, Vertex{});
  big.back().attribute[0] = 4242;
  EXPECT_EQ(device->TransformVertices(big.data(), static_cast<int>(big.size()), &device->identityMatrix), 1);
  EXPECT_EQ(device->transformedVertices[big.size() - 1].attribute[0], 4242);
  device->FreeVertexBuffers();
  EXPECT_EQ(device->vertexBufferCount, 0);
}

}  // namespace
