// Vector and matrix algebra of the device, rotations, perspective and the view
// builders.
#include <cmath>
#include <cstring>

#include "engine/graphics/graphics_device.h"

int FloorLog2(std::int32_t x) {
  int n = 0;
  // Testing for more than 1 keeps zero and negative input out of the loop, so both give 0. For
  // 176, seven halvings leave 1 and the result is 7.
  while (x > 1) {
    x >>= 1;
    ++n;
  }
  return n;
}

void SetIdentityMatrix(Matrix4* m) {
  std::memset(m, 0, sizeof *m);
  for (int i = 0; i < 4; ++i) m->m[i][i] = kFixedOne;
}

namespace {

// Relies on x, y, z and w lying one after another in Vector4, so that index 0 is x and 3 is w.
// Nothing checks the index.
std::int32_t* Component(Vector4* v, int i) { return &v->x + i; }
std::int32_t ComponentOf(const Vector4* v, int i) { return (&v->x)[i]; }

// Cosine and sine of an angle in 4096ths of a turn, as 16.16 words.
void AngleSinCos(std::int32_t angle, std::int32_t* c, std::int32_t* s, std::int32_t* minusS) {
  // The factor is a full turn in radians divided by 4096, so 1024 is a quarter turn and gives c =
  // 0 and s = 65536. Negative angles and angles beyond one turn need no reduction, as cosine and
  // sine repeat.
  float radians = static_cast<float>(angle) * 0.0015339808f;
  double cd = std::cos(static_cast<double>(radians));
  // The casts below cut toward zero, which treats both signs alike, so minusS is exactly the
  // negative of s.
  double sd = std::sin(static_cast<double>(radians));
  *c = static_cast<std::int32_t>(static_cast<float>(cd) * 65536.0f);
  *s = static_cast<std::int32_t>(static_cast<float>(sd) * 65536.0f);
  *minusS = static_cast<std::int32_t>(static_cast<float>(sd) * -65536.0f);
}

}  // namespace

// Each result word j is the row vector v times column j of m. With w at 1.0 the translation row is
// added whole; with w at 0 it drops out, which suits directions.
void GraphicsDevice::TransformVector(Vector4* out, const Matrix4* m, const Vector4* v) {
  // Built in a local so that out may be the same vector as v; every column still needs the old
  // components.
  Vector4 r;
  for (int j = 0; j < 4; ++j) {
    std::int32_t sum = 0;
    // Each product is shifted down before it is added, so each rounds down on its own and the sum
    // can fall a few units below the exact value.
    for (int i = 0; i < 4; ++i) sum = WrapAdd(sum, FixedMul(ComponentOf(v, i), m->m[i][j]));
    *Component(&r, j) = sum;
  }
  *out = r;
}

// With row vectors the product applies a first and b second. The local r lets out be a or b, which
// the rotation helpers need when they are given the same matrix twice.
void GraphicsDevice::MultiplyMatrices(Matrix4* out, const Matrix4* a, const Matrix4* b) {
  Matrix4 r;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      std::int32_t sum = 0;
      for (int k = 0; k < 4; ++k) sum = WrapAdd(sum, FixedMul(a->m[row][k], b->m[k][col]));
      r.m[row][col] = sum;
    }
  *out = r;
}

// Right-handed order: (1.0, 0, 0) with (0, 1.0, 0) gives (0, 0, 1.0). The zero w marks the result
// as a direction, so a later transform adds no translation to it.
void GraphicsDevice::CrossProduct(Vector4* out, const Vector4* a, const Vector4* b) {
  Vector4 r;
  r.x = WrapSub(FixedMul(a->y, b->z), FixedMul(a->z, b->y));
  r.y = WrapSub(FixedMul(a->z, b->x), FixedMul(a->x, b->z));
  r.z = WrapSub(FixedMul(a->x, b->y), FixedMul(a->y, b->x));
  r.w = 0;
  *out = r;
}

// The products keep their integer scale, with no shift by 16, and w takes no part: (3, 4, 0) with
// itself gives 25.
std::int32_t GraphicsDevice::DotProduct(const Vector4* a, const Vector4* b) {
  return WrapAdd(WrapAdd(WrapMul(a->x, b->x), WrapMul(a->y, b->y)), WrapMul(a->z, b->z));
}

void GraphicsDevice::ReservedVectorOp(std::int32_t*, const Vector4*) {}

void GraphicsDevice::TransposeMatrix(Matrix4* out, const Matrix4* in) {
  Matrix4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[j][i] = in->m[i][j];
  *out = r;
}

void GraphicsDevice::InvertRigidMatrix(Matrix4* out, const Matrix4* m) {
  Matrix4 t = *m;
  std::int32_t tx = m->m[3][0], ty = m->m[3][1], tz = m->m[3][2];
  for (int c = 0; c < 3; ++c) {
    std::int32_t sum = WrapAdd(WrapAdd(FixedMul(tx, t.m[0][c]), FixedMul(ty, t.m[1][c])), FixedMul(tz, t.m[2][c]));
    t.m[3][c] = WrapNeg(sum);
  }
  t.m[3][3] = kFixedOne;
  t.m[0][3] = t.m[1][3] = t.m[2][3] = 0;
  *out = t;
}

// Works straight into out without a local. Component i of the result needs only component i of the
// inputs, so out may be either operand here and in the three methods that follow.
void GraphicsDevice::AddVectors(Vector4* out, const Vector4* a, const Vector4* b) {
  for (int i = 0; i < 4; ++i) *Component(out, i) = WrapAdd(ComponentOf(a, i), ComponentOf(b, i));
}

void GraphicsDevice::SubtractVectors(Vector4* out, const Vector4* a, const Vector4* b) {
  for (int i = 0; i < 4; ++i) *Component(out, i) = WrapSub(ComponentOf(a, i), ComponentOf(b, i));
}

void GraphicsDevice::MultiplyVectors(Vector4* out, const Vector4* a, const Vector4* b) {
  for (int i = 0; i < 4; ++i) *Component(out, i) = FixedMul(ComponentOf(a, i), ComponentOf(b, i));
}

// The factor s is 16.16 and scales w too: 0x8000 halves all four words.
void GraphicsDevice::ScaleVector(Vector4* out, const Vector4* v, std::int32_t s) {
  for (int i = 0; i < 4; ++i) *Component(out, i) = FixedMul(ComponentOf(v, i), s);
}

void GraphicsDevice::TranslateMatrix(Matrix4* out, const Matrix4* m, const Vector4* t) {
  Matrix4 r = *m;
  // Adds to the last row as it stands, so t is not turned by m first. The loop covers w as well: t
  // needs w = 0 if the corner m[3][3] is to keep its value.
  for (int i = 0; i < 4; ++i) r.m[3][i] = WrapAdd(r.m[3][i], ComponentOf(t, i));
  *out = r;
}

void GraphicsDevice::CopyVector(Vector4* out, const Vector4* v) { *out = *v; }
void GraphicsDevice::CopyMatrix(Matrix4* out, const Matrix4* m) { *out = *m; }
void GraphicsDevice::SetIdentity(Matrix4* m) { SetIdentityMatrix(m); }

// The rotation stands on the left of in, so it acts on a vector before in does. A quarter turn
// takes the x axis to the y axis, because row 0 becomes (0, 1.0, 0, 0).
void GraphicsDevice::RotationZ(Matrix4* out, const Matrix4* in, std::int32_t angle) {
  Matrix4 r;
  SetIdentityMatrix(&r);
  std::int32_t c, s, ms;
  AngleSinCos(angle, &c, &s, &ms);
  r.m[0][0] = c;
  r.m[0][1] = s;
  r.m[1][0] = ms;
  r.m[1][1] = c;
  MultiplyMatrices(out, &r, in);
}

// Same scheme as RotationZ, turning the y axis toward z.
void GraphicsDevice::RotationX(Matrix4* out, const Matrix4* in, std::int32_t angle) {
  Matrix4 r;
  SetIdentityMatrix(&r);
  std::int32_t c, s, ms;
  AngleSinCos(angle, &c, &s, &ms);
  r.m[1][1] = c;
  r.m[1][2] = s;
  r.m[2][1] = ms;
  r.m[2][2] = c;
  MultiplyMatrices(out, &r, in);
}

// Same scheme again, turning the x axis toward z and the z axis toward minus x.
void GraphicsDevice::RotationY(Matrix4* out, const Matrix4* in, std::int32_t angle) {
  Matrix4 r;
  SetIdentityMatrix(&r);
  std::int32_t c, s, ms;
  AngleSinCos(angle, &c, &s, &ms);
  r.m[0][0] = c;
  r.m[0][2] = s;
  r.m[2][0] = ms;
  r.m[2][2] = c;
  MultiplyMatrices(out, &r, in);
}

// The result is Z x X x Y x in, so a vector meets the Z rotation first. The matrix behind in
// serves as the intermediate store and is overwritten, so a shared matrix must not be passed
// there.
void GraphicsDevice::RotationXYZ(Matrix4* out, Matrix4* in, const std::int32_t angles[3]) {
  RotationY(out, in, angles[1]);
  RotationX(in, out, angles[0]);
  RotationZ(out, in, angles[2]);
}

void GraphicsDevice::ClampVector(Vector4* out, const Vector4* v, std::int32_t low, std::int32_t high) {
  for (int i = 0; i < 4; ++i) {
    std::int32_t x = ComponentOf(v, i);
    // The upper bound is applied last and wins if low is greater than high.
    if (x < low) x = low;
    if (x > high) x = high;
    *Component(out, i) = x;
  }
}

// The view builders place their directions through ReservedVectorOp, which
// does nothing, so their result keeps the identity orientation and only the eye
// translation takes effect. Nothing in the game calls them.
void GraphicsDevice::LookAlong(Matrix4* out, const Vector4* eye, const Vector4* direction, const Vector4* up) {
  Matrix4 b;
  SetIdentityMatrix(&b);
  Vector4 side;
  CrossProduct(&side, up, direction);
  ReservedVectorOp(b.m[0], &side);
  ReservedVectorOp(b.m[2], direction);
  Vector4 row2{b.m[2][0], b.m[2][1], b.m[2][2], b.m[2][3]};
  Vector4 row0{b.m[0][0], b.m[0][1], b.m[0][2], b.m[0][3]};
  Vector4 row1;
  CrossProduct(&row1, &row2, &row0);
  b.m[1][0] = row1.x;
  b.m[1][1] = row1.y;
  b.m[1][2] = row1.z;
  b.m[1][3] = row1.w;
  Matrix4 t;
  TransposeMatrix(&t, &b);
  TranslateMatrix(&b, &t, eye);
  InvertRigidMatrix(out, &b);
}

void GraphicsDevice::OrbitLookAt(Matrix4* out, const Vector4* eye, const Vector4* target, const Vector4* up,
                                 const std::int32_t angles[3]) {
  Matrix4 a, b;
  RotationX(&a, &identityMatrix, angles[0]);
  RotationY(&b, &a, angles[1]);
  RotationZ(&a, &b, angles[2]);
  Vector4 e, t, u;
  TransformVector(&e, &a, eye);
  TransformVector(&t, &a, target);
  TransformVector(&u, &a, up);
  LookAlong(out, &e, &t, &u);
}

void GraphicsDevice::MatrixFromDirections(Matrix4* out, const Vector4* a, const Vector4* b, const Vector4* c) {
  const Vector4* dirs[3] = {a, b, c};
  for (int i = 0; i < 3; ++i) {
    Vector4 scaled;
    ScaleVector(&scaled, dirs[i], -1);
    ReservedVectorOp(out->m[i], &scaled);
  }
  out->m[0][3] = out->m[1][3] = out->m[2][3] = 0;
  out->m[3][3] = kFixedOne;
}

void GraphicsDevice::MatrixFromRows(Matrix4* out, const Vector4* r0, const Vector4* r1, const Vector4* r2,
                                    const Vector4* r3) {
  Matrix4 rows;
  const Vector4* r[4] = {r0, r1, r2, r3};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) rows.m[i][j] = ComponentOf(r[i], j);
  // The transpose turns the four vectors into the columns of out: r0 = (1, 2, 3, 4) fills m[0][0],
  // m[1][0], m[2][0] and m[3][0].
  TransposeMatrix(out, &rows);
}

void GraphicsDevice::ShadeColour(Vector4* out, const Matrix4* m1, const Matrix4* m2, const Vector4* normal,
                                 const Vector4* colour) {
  Vector4 n1, n2, lit;
  TransformVector(&n1, m1, normal);
  TransformVector(&n2, m2, &n1);
  // The transformed normal acts as one 16.16 factor per channel. A colour word of 200 with a
  // factor of 0.5 gives 100; with 2.0 it gives 400, which the clamp brings to 255, and a negative
  // factor ends at 0.
  MultiplyVectors(&lit, colour, &n2);
  ClampVector(out, &lit, 0, 255);
}

void GraphicsDevice::SetDepthRange(Matrix4* out, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                                   std::int32_t e, std::int32_t g, std::int32_t h, std::int32_t nearZ,
                                   std::int32_t farZ) {
  // Equal planes make this 0; FixedDiv then returns an extreme value instead of trapping.
  std::int32_t range = WrapSub(farZ, nearZ);
  std::int32_t depthA = FixedDiv(WrapAdd(FixedMul(WrapNeg(h), nearZ), FixedMul(g, farZ)), range);
  std::int32_t depthB = FixedDiv(WrapSub(h, g), range);
  std::int32_t k = FixedMul(FixedMul(farZ, nearZ), depthB);
  Matrix4 p, q;
  SetIdentityMatrix(&p);
  p.m[0][0] = p.m[1][1] = a;
  p.m[2][2] = 0;
  p.m[3][3] = 0;
  p.m[2][3] = p.m[3][2] = kFixedOne;
  SetIdentityMatrix(&q);
  q.m[0][0] = b;
  q.m[1][1] = c;
  q.m[2][2] = k;
  q.m[3][0] = d;
  q.m[3][1] = e;
  q.m[3][2] = depthA;
  // With q on the left, z and w change places: out gets k in m[2][3], 1.0 in m[3][2] and depthA in
  // m[3][3], while a scales b, c, d and e.
  MultiplyMatrices(out, &q, &p);
}

void GraphicsDevice::SetFieldOfView(float fov, std::int32_t* outScale) {
  float aspect = static_cast<float>(longSide) / static_cast<float>(shortSide);
  BuildPerspective(&matrices[2], fov, aspect, 4.0f, 600.0f, outScale);
}

void GraphicsDevice::BuildPerspective(Matrix4* out, float fov, float aspect, float nearZ, float farZ,
                                      std::int32_t* outScale) {
  // The angle is the full opening in radians, hence the half. It must not be 0, and farZ must
  // differ from nearZ, or the divisions below have no finite result.
  float t = std::tan(fov / 2.0f);
  float a = 1.0f / t;
  float b = aspect / t;
  float q = farZ / (farZ - nearZ);
  float p = q * nearZ;
  // The scale is optional. It is half the chosen screen side times b: a side of 220 with b at 1.25
  // gives 137.5, stored as 137.
  if (outScale) {
    float side = static_cast<float>(rotated ? width : height);
    *outScale = static_cast<std::int32_t>(side * 0.5f * b);
  }
  std::memset(out, 0, sizeof *out);
  out->m[0][0] = static_cast<std::int32_t>(a * 65536.0f);
  out->m[1][1] = static_cast<std::int32_t>(b * 65536.0f);
  out->m[2][2] = static_cast<std::int32_t>(q * 65536.0f);
  // Copies the view depth into w. After the division by w, depth nearZ comes out as 0 and farZ as
  // 1.0.
  out->m[2][3] = kFixedOne;
  out->m[3][2] = static_cast<std::int32_t>(-(p * 65536.0f));
}

void GraphicsDevice::ProjectVector(Vector4* out, const Matrix4* m, const Vector4* v) {
  Vector4 r;
  TransformVector(&r, m, v);
  // One reciprocal serves all three components, at a small loss: for w = 3.0 it is 21845, so x =
  // 6.0 gives 131070 instead of 131072. The w itself stays undivided in the result.
  std::int32_t inv = FixedDiv(kFixedOne, r.w);
  r.x = FixedMul(r.x, inv);
  r.y = FixedMul(r.y, inv);
  r.z = FixedMul(r.z, inv);
  *out = r;
}

void GraphicsDevice::LookAt(Matrix4* out, const Vector4* eye, const Vector4* target, const Vector4* up) {
  Vector4 direction;
  SubtractVectors(&direction, target, eye);
  LookAlong(out, eye, &direction, up);
}
