// Ball sprites.
#include "scene/ball_sprite.h"

#include <cstdlib>
#include <cstring>

#include "engine/graphics/texture.h"
#include "simulation/fixed_math.h"

GapiDevice* ballDevice = nullptr;
Texture* ballNumbersTexture = nullptr;
Texture* ballShadowTexture = nullptr;
Texture* ballLightMaps[6] = {};
BallSprite* ballSprites[16] = {};

// ballDevice, when set, takes the place of the global device. The result can be null, so callers
// here test it before use.
GapiDevice* SceneDevice() { return ballDevice ? ballDevice : AsGapiDevice(graphicsDevice); }

// Points 0 to 15 lie on the front of the ball and 16 to 31 on the back; the small set below splits
// the same way at 5. These arrays and the stripes are shared by all balls, so nothing in them may
// depend on one ball.
Vertex decalVertices[32];
Vertex smallDecalVertices[10];
Vertex shadowVertices[4];
Vertex* stripeVertices[3] = {};
FlatQuadFace* stripeFaces[3] = {};
// Segments round the stripe for each detail level, indexed by StripeLevel.
const int stripeSegments[3] = {6, 8, 14};

namespace {

// Decal points in 1/32 of the ball radius, in four groups of four that form a 4 x 4 grid with
// lines at -20, -9, 9 and 20. kDecalUv gives each point its texel in a 32 x 32 cell, and the index
// table joins the points into nine quads.
const int kGrid[16][2] = {{-20, -20}, {-20, -9}, {-9, -9}, {-9, -20}, {9, -20}, {9, -9}, {20, -9}, {20, -20},
                          {-20, 9},   {-20, 20}, {-9, 20}, {-9, 9},   {9, 9},   {9, 20}, {20, 20}, {20, 9}};
const int kDecalUv[16][2] = {{0, 0},   {0, 9},   {9, 9},   {9, 0},   {21, 0},  {21, 9},  {31, 9},  {31, 0},
                             {0, 21},  {0, 31},  {9, 31},  {9, 21},  {21, 21}, {21, 31}, {31, 31}, {31, 21}};
const int kSmall[5][2] = {{-20, -20}, {-20, 20}, {20, 20}, {20, -20}, {0, 0}};
const int kSmallUv[5][2] = {{0, 0}, {0, 31}, {31, 31}, {31, 0}, {15, 15}};
const int kDecalQuadIndices[9][4] = {{0, 1, 2, 3},   {1, 8, 11, 2},   {8, 9, 10, 11}, {3, 2, 5, 4},   {2, 11, 12, 5},
                                     {11, 10, 13, 12}, {4, 5, 6, 7}, {5, 12, 15, 6}, {12, 13, 14, 15}};
// A fan of four triangles round the centre point, index 4.
const int kDecalTriangleIndices[4][3] = {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}};

// A decal point on the unit sphere's front (z < 0) or back.
Vertex SpherePoint(int gx, int gy, bool back) {
  Vertex v{};
  v.x = gx * 2048;
  v.y = gy * 2048;
  // In 32.32 this is 1.125 less one unit, so points lie about 1.06 from the centre, just outside
  // radius 1. A corner at 20/32 has x and y squares of 0.390625 each, which leaves 0.34375 and a z
  // of about 0.586. Larger grid values could make the difference negative.
  std::uint64_t s = (std::uint64_t{1} << 32) + (std::uint64_t{1} << 29) - 1;
  std::uint64_t q = static_cast<std::uint64_t>(static_cast<std::int64_t>(v.x) * v.x) +
                    static_cast<std::uint64_t>(static_cast<std::int64_t>(v.y) * v.y);
  std::uint64_t d = s - q;
  Pair64 p{static_cast<std::uint32_t>(d), static_cast<std::uint32_t>(d >> 32)};
  std::int32_t z = static_cast<std::int32_t>(Sqrt64(p));
  v.z = back ? z : -z;
  // Negating x as well as z is a half turn about the y axis, so the number on the back is not
  // mirrored and its faces keep their winding with the same index order.
  if (back) v.x = -v.x;
  return v;
}

// Without a device the geometry is still built but nothing is bound.
void Bind(Vertex* vertices, int count) {
  GapiDevice* d = SceneDevice();
  if (!d) return;
  VertexBuffer* buffer = nullptr;
  d->CreateVertexBuffer(count, 0, 0, 0, &buffer);
  if (buffer) d->BindVertexBuffer(buffer, vertices);
}

// Runs at every Init and gives the same values each time; the stripe arrays are allocated once and
// refilled.
void BuildSharedGeometry() {
  for (int k = 0; k < 16; ++k) {
    decalVertices[k] = SpherePoint(kGrid[k][0], kGrid[k][1], false);
    decalVertices[16 + k] = SpherePoint(kGrid[k][0], kGrid[k][1], true);
  }
  for (int k = 0; k < 5; ++k) {
    smallDecalVertices[k] = SpherePoint(kSmall[k][0], kSmall[k][1], false);
    smallDecalVertices[5 + k] = SpherePoint(kSmall[k][0], kSmall[k][1], true);
  }
  const std::int32_t s = 0x16000;  // 1.375
  const std::int32_t shadow[4][3] = {{-s, 0x10000, -s}, {-s, 0x10000, s}, {s, 0x10000, s}, {s, 0x10000, -s}};
  for (int k = 0; k < 4; ++k) {
    shadowVertices[k] = Vertex{};
    shadowVertices[k].x = shadow[k][0];
    shadowVertices[k].y = shadow[k][1];
    shadowVertices[k].z = shadow[k][2];
  }
  for (int l = 0; l < 3; ++l) {
    const int n = stripeSegments[l];
    if (!stripeVertices[l]) stripeVertices[l] = new Vertex[3 * n];
    if (!stripeFaces[l]) stripeFaces[l] = new FlatQuadFace[2 * n];
    Vertex* v = stripeVertices[l];
    // Rounding down leaves a small remainder, 43690 x 6 = 262140 of 262144 for six segments. The
    // ring is closed by joining index n - 1 to 0, not by angle, so no gap appears.
    const std::int32_t step = 0x40000 / n;
    for (int k = 0; k < n; ++k) {
      SinCosPair sc;
      SinCosFromTable(k * step, &sc);
      v[k] = Vertex{};
      v[k].x = -FixMul30(0x11000, sc.cos);
      // The stripe has three rings of n points: the middle one at z = 0 with radius 1.0625, then
      // two at z = -0.4375 and 0.4375 with radius about 0.966. The outer rings are therefore about
      // 1.06 from the centre, like the decal points.
      v[k].y = -FixMul30(0x11000, sc.sin);
      v[n + k] = Vertex{};
      v[n + k].x = -FixMul30(63278, sc.cos);
      v[n + k].y = -FixMul30(63278, sc.sin);
      v[n + k].z = -28672;
      v[2 * n + k] = v[n + k];
      v[2 * n + k].z = 28672;
    }
    FlatQuadFace* f = stripeFaces[l];
    // The colour ends up in the mask, where FillDisc uses it as a shade table number; 63 is the
    // ball's own colour at full strength.
    auto set = [](FlatQuadFace& face, int a, int b, int c, int d) {
      face.index[0] = static_cast<std::uint16_t>(a);
      face.index[1] = static_cast<std::uint16_t>(b);
      face.index[2] = static_cast<std::uint16_t>(c);
      face.index[3] = static_cast<std::uint16_t>(d);
      for (std::int32_t& colour : face.colour) colour = 63;
    };
    int m = 0;
    // Each segment gives two quads, one towards each outer ring. The second takes its middle-ring
    // points in the opposite order so that both wind the same way; the two calls after the loop
    // wrap round to point 0.
    for (int k = 0; k + 1 < n; ++k) {
      set(f[m++], k, k + 1, 2 * n + k + 1, 2 * n + k);
      set(f[m++], k + 1, k, n + k, n + k + 1);
    }
    set(f[m++], n - 1, 0, 2 * n, 3 * n - 1);
    set(f[m++], 0, n - 1, 2 * n - 1, n);
    Bind(stripeVertices[l], 3 * n);
  }
  Bind(decalVertices, 32);
  Bind(smallDecalVertices, 10);
  Bind(shadowVertices, 4);
}

// The light map every ball samples: the hall's map 1 when it is a 32 x 32
// byte picture, else an even mid-grey.
const BYTE* LightMap() {
  static BYTE flat[kLightMapSize * kLightMapSize];
  static bool made = false;
  if (!made) {
    // Levels below 224 scale a colour without a highlight, so 160 shows it at about 160/223, or 72
    // percent.
    std::memset(flat, 160, sizeof flat);
    made = true;
  }
  const Texture* t = ballLightMaps[1];
  if (t && t->HasPixels() && t->format == kFormatAlpha8 && t->width == kLightMapSize && t->height == kLightMapSize)
    return t->pixels;
  return flat;
}

// The sheet holds 4 x 4 cells of 32 x 32 texels, one for each ball number.
bool NumbersUsable() {
  const Texture* t = ballNumbersTexture;
  return t && t->HasPixels() && t->format == kFormatShadeCode8 && t->width == 128 && t->height == 128;
}

}  // namespace

// Mixes a towards b, w from 0 (all a) to 32 (all b); a larger w would overflow. Moving green to
// the upper half leaves spare bits above each channel, so one multiplication blends all three. For
// a = 0, b = 0xFFFF and w = 16 the result is 0x7BEF: red 15, green 31, blue 15.
std::uint32_t BlendShadeRgb565(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
  std::uint32_t sa = (a & 0xF81F) | ((a & 0x07E0) << 16);
  std::uint32_t sb = (b & 0xF81F) | ((b & 0x07E0) << 16);
  std::uint32_t x = (sa + (((sb - sa) * w) >> 5)) & 0x07E0F81F;
  return (x | (x >> 16)) & 0xFFFF;
}

void BuildShadeTables(std::uint16_t (*tables)[kShadeEntries], int red5, int green6, int blue5) {
  // Decimal forms of 1/223, 1/11 and 1/31: the light levels 0 to 223 run from black to the full
  // colour, the highlight gains an eleventh per step, and the table number scales the colour.
  const float kT = 0.0044843052f, kS = 0.09090909f, kF = 0.032258064f;
  // Only the upper ends need clamping: highlights run past white from about step 11 on, but no
  // input is negative.
  auto pack = [](int r, int g, int b) {
    if (r > 31) r = 31;
    if (g > 63) g = 63;
    if (b > 31) b = 31;
    return static_cast<std::uint16_t>((r << 11) | (g << 5) | b);
  };
  // Tables 0 to 31 are greys, with green at 2k because it has six bits; table 31 is the white of a
  // ball.
  for (int k = 0; k < 32; ++k) {
    std::uint16_t* t = tables[k];
    for (int e = 0; e < 224; ++e) {
      float te = static_cast<float>(e) * kT;
      t[e] = pack(static_cast<int>(te * static_cast<float>(k)), static_cast<int>(te * static_cast<float>(2 * k)),
                  static_cast<int>(te * static_cast<float>(k)));
    }
    for (int j = 0; j < 32; ++j) {
      float s = static_cast<float>(j) * kS;
      t[224 + j] = pack(static_cast<int>(static_cast<float>(k) + s * static_cast<float>(32 - k)),
                        static_cast<int>(static_cast<float>(2 * k) + s * static_cast<float>(64 - 2 * k)),
                        static_cast<int>(static_cast<float>(k) + s * static_cast<float>(32 - k)));
    }
  }
  // Tables 32 to 63 hold the ball's colour at k/31 strength. With red5 = 20 and k = 31, light
  // level 112 gives 20 x 0.502, so red 10.
  for (int k = 0; k < 32; ++k) {
    std::uint16_t* t = tables[32 + k];
    const float f = static_cast<float>(k) * kF;
    const float R = static_cast<float>(red5) * f, G = static_cast<float>(green6) * f, B = static_cast<float>(blue5) * f;
    for (int e = 0; e < 224; ++e) {
      float te = static_cast<float>(e) * kT;
      t[e] = pack(static_cast<int>(R * te), static_cast<int>(G * te), static_cast<int>(B * te));
    }
    for (int j = 0; j < 32; ++j) {
      float s = static_cast<float>(j) * kS;
      t[224 + j] = pack(static_cast<int>(static_cast<float>(red5) + s * (32.0f - R)),
                        static_cast<int>(static_cast<float>(green6) + s * (64.0f - G)),
                        static_cast<int>(static_cast<float>(blue5) + s * (32.0f - B)));
    }
  }
}

// Sizes up to 14 use 6 segments, 15 to 29 use 8, and 30 upwards use 14.
int StripeLevel(int h) {
  int l = h / 15;
  return l > 2 ? 2 : l;
}

// Zeroed memory matters: Init allocates a buffer only where its pointer is null. Returns null when
// memory runs out, and the sprite must be given back through Destroy, which uses free to match.
BallSprite* BallSprite::Create() {
  auto* s = static_cast<BallSprite*>(std::calloc(1, sizeof(BallSprite)));
  return s;
}

void BallSprite::Init(int n, int red, int green, int blue) {
  // Wraps into 0 to 15, the range of the sheet's cells. Ball 0 is white whatever colour is passed.
  number = static_cast<std::int16_t>(n & 15);
  if (number == 0) red = green = blue = 255;
  red5 = static_cast<std::uint8_t>((red & 0xFF) >> 3);
  green6 = static_cast<std::uint8_t>((green & 0xFF) >> 2);
  blue5 = static_cast<std::uint8_t>((blue & 0xFF) >> 3);
  // The cell's top-left texel in 16.16: number 6 has column 2 and row 1, so U starts at 64 and V
  // at 32.
  const std::int32_t cellU = (number % 4) * (32 << 16), cellV = (number / 4) * (32 << 16);
  BuildSharedGeometry();
  if (!numberQuads) numberQuads = new TexturedQuadFace[18];
  // Faces 0 to 8 use the front points and 9 to 17 repeat them on the back, 16 vertices further on.
  // Both sides show the same number.
  for (int f = 0; f < 18; ++f)
    for (int j = 0; j < 4; ++j) {
      const int i = kDecalQuadIndices[f % 9][j];
      numberQuads[f].index[j] = static_cast<std::uint16_t>(i + (f >= 9 ? 16 : 0));
      numberQuads[f].u[j] = (kDecalUv[i][0] << 16) + cellU;
      numberQuads[f].v[j] = (kDecalUv[i][1] << 16) + cellV;
    }
  if (!numberTriangles) numberTriangles = new TexturedTriangleFace[8];
  for (int f = 0; f < 8; ++f)
    for (int j = 0; j < 3; ++j) {
      const int i = kDecalTriangleIndices[f % 4][j];
      numberTriangles[f].index[j] = static_cast<std::uint16_t>(i + (f >= 4 ? 5 : 0));
      numberTriangles[f].u[j] = (kSmallUv[i][0] << 16) + cellU;
      numberTriangles[f].v[j] = (kSmallUv[i][1] << 16) + cellV;
    }
  if (!shadowFace) shadowFace = new TexturedQuadFace[1];
  const std::uint16_t idx[4] = {0, 3, 2, 1};
  const std::int32_t su[4] = {0, 0, 0x1F0000, 0x1F0000}, sv[4] = {0, 0x1F0000, 0x1F0000, 0};
  for (int j = 0; j < 4; ++j) {
    shadowFace->index[j] = idx[j];
    shadowFace->u[j] = su[j];
    shadowFace->v[j] = sv[j];
  }
  if (!shadeTables) shadeTables = new std::uint16_t[kShadeTables][kShadeEntries];
  BuildShadeTables(shadeTables, red5, green6, blue5);
  SetIdentityMatrix(&placeMatrix);
  SetIdentityMatrix(&orientMatrix);
}

// free(this) ends the object, so the pointer is dead afterwards. The shared geometry stays, as
// other balls still use it.
void BallSprite::Destroy() {
  delete[] shadowFace;
  delete[] numberQuads;
  delete[] numberTriangles;
  delete[] shadeTables;
  std::free(this);
}

// Works in two passes: number and stripe are drawn into the mask as shade table numbers, then
// FillDisc lights the ball and uses the mask to pick each pixel's table. Swapping the passes would
// shade the ball from an old mask.
void BallSprite::Draw() {
  if (screenY + radius < 4 || screenX + radius < 4 || radius < 2) return;
  GapiDevice* d = SceneDevice();
  if (!d || !d->maskBuffer || !d->backBuffer) return;
  // Rounded radius plus a margin of 4 pixels: a radius of 18.5 rounds to 19 and gives 23, which
  // selects the quad decal and the 8-segment stripe.
  const std::int32_t h = static_cast<std::int16_t>(((radiusFixed + 0x8000) >> 16) + 4);
  const std::int32_t cx = (screenXFixed + 0x8000) >> 16, cy = (screenYFixed + 0x8000) >> 16;
  auto limit = [](std::int32_t v, std::int32_t hi) { return v < 0 ? 0 : v > hi ? hi : v; };
  Rect box{limit(cx - h, surfaceWidth), limit(cy - h, surfaceHeight), limit(cx + h, surfaceWidth),
           limit(cy + h, surfaceHeight)};
  // Up to number 8 the whole ball starts in its own colour; striped balls start as white and get
  // the colour from the stripe alone.
  d->FillMask(d->maskBuffer, &box, number <= 8 ? 63 : 31, d->width);
  d->SelectTarget(kTargetMask, 0, 0, 0, 0);
  d->SetMatrix(0, &orientMatrix);
  // The decal only when the sheet is the 128 x 128 shade-code picture the
  // 8-bit filler reads.
  if (NumbersUsable()) {
    d->SetTexture(0, ballNumbersTexture);
    if (h > 20) d->DrawIndexed(kModeTexturedQuads, 0, decalVertices, 32, numberQuads, 18, 1);
    else d->DrawIndexed(kModeTexturedTriangles, 0, smallDecalVertices, 10, numberTriangles, 8, 1);
  }
  // Stripe and number do not overlap on the ball: the stripe stays within 0.4375 of z = 0, while
  // the decal begins at about 0.586.
  if (number >= 9) {
    const int l = StripeLevel(h), n = stripeSegments[l];
    d->DrawIndexed(kModeFlatQuads, 0, stripeVertices[l], 3 * n, stripeFaces[l], 2 * n, 1);
  }
  // The device is shared, so the target goes back to the back buffer once the mask is done.
  d->SelectTarget(kTargetBackBuffer, 0, 0, 0, 0);
  FillDisc(radiusFixed, screenXFixed, screenYFixed);
}

void BallSprite::DrawShadow() {
  if (screenY + radius < 4 || screenX + radius < 4 || radius < 2) return;
  GapiDevice* d = SceneDevice();
  if (!d) return;
  if (ballShadowTexture && ballShadowTexture->HasPixels()) {
    d->SetTexture(0, ballShadowTexture);
    d->SetMatrix(0, &placeMatrix);
    // Put back after this one draw; later draws on the shared device would otherwise use the
    // shadow's span mode.
    d->spanMode = kSpanShadeMap;
    d->DrawIndexed(kModeTexturedQuads, 0, shadowVertices, 4, shadowFace, 1, 1);
    d->spanMode = kSpanOpaque;
  }
  d->SetTexture(0, ballNumbersTexture);
}

namespace {

std::int32_t Square16(std::int32_t v) {
  Pair64 p;
  SMul64(v, v, &p);
  return static_cast<std::int32_t>(Shr64Round16(p));
}

}  // namespace

// Draws the lit disc with soft edges from the centre row outwards, first up, then down. Each row
// has a walker from either side that tracks e = dx² + dy² - r² by small steps: e >= T is outside,
// e <= -T is inside, and the band between is blended with the background. radius, centre and e are
// all in 16.16.
void BallSprite::FillDisc(std::int32_t r, std::int32_t x, std::int32_t y) {
  GapiDevice* d = SceneDevice();
  if (!d || !d->backBuffer || !d->maskBuffer || !shadeTables || r <= 0) return;
  // Discs beyond any screen (the composer culls balls wholly off the frame)
  // are not drawn, so the set-up arithmetic below stays in range.
  const std::int32_t kFar = 0x20000000;  // 8192 pixels
  if (r > kFar / 2 || x > kFar || x < -kFar || y > kFar || y < -kFar) return;
  const std::int32_t W = surfaceWidth < d->width ? surfaceWidth : d->width;
  const std::int32_t H = surfaceHeight < d->height ? surfaceHeight : d->height;
  if (W <= 0 || H <= 0) return;
  WORD* back = reinterpret_cast<WORD*>(d->backBuffer);
  const BYTE* mask = d->maskBuffer;
  const BYTE* light = LightMap();
  const std::int32_t stride = d->width;

  const std::int32_t left = static_cast<std::int32_t>(static_cast<std::uint32_t>(x - r + 0x8000) & 0xFFFF0000u);
  const std::int32_t right = static_cast<std::int32_t>(static_cast<std::uint32_t>(x + r + 0x8000) & 0xFFFF0000u);
  // Near the rim e is about 2r times the distance from the circle, so T = 2r x 0.59375 makes the
  // soft band reach about 0.59 pixel to each side. T must be above 0, as it divides below.
  const std::int32_t T = static_cast<std::int32_t>(UFixMul16(static_cast<std::uint32_t>(2 * r), 0x9800));
  if (T <= 0 || right <= left) return;
  Pair64 num{0, 0x1000}, q;
  UDiv64By32(num, T, &q);
  // k is 2^28 / T, so k times e, shifted down by 24, runs to 16 as e reaches T. For r = 10, T is
  // 11.875 and k is 344; e = T/2 gives 7 and a weight of 9 of 32, while e = 0 gives an even 16.
  const std::int32_t k = static_cast<std::int32_t>(Shr64(q, 16));
  // Spreads 30 light-map columns over the disc's width: 20 pixels wide means 1.5 columns per
  // pixel. Rows use the same step.
  const std::int32_t step = FixedDiv(30 << 16, right - left);
  const std::int32_t r2 = Square16(r);
  const std::int32_t fracL = 0xFFFF - ((x - r - 0x8000) & 0xFFFF);
  const std::int32_t fracR = 0xFFFF - ((x + r - 0x8000) & 0xFFFF);
  const std::int32_t fracRow = 0xFFFF - (y & 0xFFFF);

  // The row being drawn: whether it is on the surface, its pixels, mask and
  // light-map row (for the row's light-map coordinate).
  bool rowOn = false;
  WORD* backRow = back;
  const BYTE* maskRow = mask;
  const BYTE* lightRow = light;
  auto enterRow = [&](std::int32_t Y, std::int32_t lrow) {
    rowOn = Y >= 0 && Y < H;
    if (!rowOn) return;
    backRow = back + Y * stride;
    maskRow = mask + Y * stride;
    std::int32_t a = lrow >> 16;
    a = a < 0 ? 0 : a > 31 ? 31 : a;
    lightRow = light + a * kLightMapSize;
  };
  auto edge = [&](std::int32_t X, std::int32_t e, std::int32_t lcol) {
    if (!rowOn || X < 0 || X >= W) return;
    // At T or beyond the background stays untouched.
    if (e >= T) return;
    std::int32_t w;
    if (e < 0) w = 16 + (static_cast<std::int32_t>(static_cast<std::uint32_t>(k) * static_cast<std::uint32_t>(-e)) >> 24);
    else w = 16 - (static_cast<std::int32_t>(static_cast<std::uint32_t>(k) * static_cast<std::uint32_t>(e)) >> 24);
    w = w < 0 ? 0 : w > 32 ? 32 : w;
    std::int32_t b = lcol >> 16;
    b = b < 0 ? 0 : b > 31 ? 31 : b;
    // The tables end at 63, so a larger mask value is held there.
    const int m = maskRow[X] > 63 ? 63 : maskRow[X];
    WORD& p = backRow[X];
    p = static_cast<WORD>(BlendShadeRgb565(p, shadeTables[m][lightRow[b]], static_cast<std::uint32_t>(w)));
  };

  const std::int32_t cy = y >> 16;
  // The upper half takes the centre row and the lower half starts one below it, so no row is
  // blended twice. A half that lies wholly off the surface is skipped.
  for (int half = 0; half < 2; ++half) {
    const bool up = half == 0;
    std::int32_t row;
    if (up) {
      if (cy < 0) continue;
      row = cy < H - 1 ? cy : H - 1;
    } else {
      if (cy + 1 >= H) continue;
      row = cy + 1 < 0 ? 0 : cy + 1;
    }
    std::int64_t dy = static_cast<std::int64_t>(row) * 65536 - y;
    std::int32_t lrow = ((up ? 15 : 16) << 16) + fracRow;
    std::int32_t lx = left >> 16, rx = right >> 16;
    std::int64_t ldx = static_cast<std::int64_t>(left) - x, rdx = static_cast<std::int64_t>(right) - x;
    std::int32_t lcol = fracL, rcol = (31 << 16) + fracR;
    // Circle functions of the two walkers' pixels (64-bit: far-off centres).
    const std::int64_t dy2 = Square16(static_cast<std::int32_t>(dy));
    // Squared in full only at the start of a half; afterwards the walkers use (d + 1)² - d² = 2d +
    // 1. Moving from dx = -10 to -9 changes e by -19, that is 100 to 81.
    std::int64_t eL = static_cast<std::int64_t>(Square16(static_cast<std::int32_t>(ldx))) + dy2 - r2;
    std::int64_t eR = static_cast<std::int64_t>(Square16(static_cast<std::int32_t>(rdx))) + dy2 - r2;
    bool last = false;
    while (!last && (up ? (dy + 0x8000 >= -static_cast<std::int64_t>(r) && row >= 0)
                        : (dy - 0x8000 <= r && row < H))) {
      enterRow(row, lrow);
      // Left walker: edge pixels up to the first inside one.
      bool inside = false;
      for (;;) {
        if (eL <= -T) {
          inside = true;
          break;
        }
        edge(lx, static_cast<std::int32_t>(eL), lcol);
        // Stops a row that holds no inside pixel once dx is more than half a pixel right of the
        // centre.
        if (2 * ldx + 65536 > 2 * 65536) break;  // past the centre
        eL += 2 * ldx + 65536;
        ldx += 65536;
        ++lx;
        lcol += step;
      }
      if (!inside) {
        // No inside pixel in this row: the right walker finishes it, and the half ends.
        while (rx > lx) {
          edge(rx, static_cast<std::int32_t>(eR), rcol);
          eR -= 2 * rdx - 65536;
          rdx -= 65536;
          --rx;
          rcol -= step;
        }
        last = true;
        break;
      }
      // Right walker.
      while (rx > lx && eR > -T) {
        edge(rx, static_cast<std::int32_t>(eR), rcol);
        eR -= 2 * rdx - 65536;
        rdx -= 65536;
        --rx;
        rcol -= step;
      }
      // The inside span, cut to the surface: each pixel's light-map column
      // steps on from the span's first.
      if (rowOn) {
        const std::int32_t first = lx > 0 ? lx : 0, end = rx < W - 1 ? rx : W - 1;
        WORD* out = backRow;
        // Skips the columns of pixels cut off at the left: with lx = -3 the span starts three
        // steps on, so clipping does not shift the light. Unsigned arithmetic makes any wrap well
        // defined.
        std::uint32_t c = static_cast<std::uint32_t>(lcol) +
                          static_cast<std::uint32_t>(first - lx) * static_cast<std::uint32_t>(step);
        for (std::int32_t X = first; X <= end; ++X, c += static_cast<std::uint32_t>(step)) {
          std::int32_t b = static_cast<std::int32_t>(c) >> 16;
          b = b < 0 ? 0 : b > 31 ? 31 : b;
          const int m = maskRow[X] > 63 ? 63 : maskRow[X];
          // Inside pixels replace the background outright.
          out[X] = shadeTables[m][lightRow[b]];
        }
      }
      // Outwards by one pixel, and on to the next row.
      eL -= 2 * ldx - 65536;
      ldx -= 65536;
      --lx;
      lcol -= step;
      eR += 2 * rdx + 65536;
      rdx += 65536;
      ++rx;
      rcol += step;
      if (up) {
        eL -= 2 * dy - 65536;
        eR -= 2 * dy - 65536;
        dy -= 65536;
        --row;
        lrow -= step;
      } else {
        eL += 2 * dy + 65536;
        eR += 2 * dy + 65536;
        dy += 65536;
        ++row;
        lrow += step;
      }
    }
  }
}

// Keeps a copy of the pixels round the ball, with a 15-pixel margin, for RestoreBackground. A ball
// of radius 12 well inside the surface needs 54 x 54 pixels, or 5832 bytes. The memory comes from
// the device's scratch space and the sprite does not free it.
void BallSprite::SaveBackground() {
  GapiDevice* d = SceneDevice();
  if (!d) return;
  Rect rc{screenX - radius - 15 > 0 ? screenX - radius - 15 : 0, screenY - radius - 15 > 0 ? screenY - radius - 15 : 0,
          screenX + radius + 15 < surfaceWidth ? screenX + radius + 15 : surfaceWidth,
          screenY + radius + 15 < surfaceHeight ? screenY + radius + 15 : surfaceHeight};
  std::int64_t bytes = static_cast<std::int64_t>(rc.bottom - rc.top) * (rc.right - rc.left) * 2;
  if (bytes <= 0 || bytes > static_cast<std::int64_t>(d->width) * d->height * 2) {
    // Null tells RestoreBackground that there is nothing to put back.
    savedArea = nullptr;
    return;
  }
  savedArea = static_cast<WORD*>(d->ScratchAlloc(static_cast<std::int32_t>(bytes)));
  if (savedArea) SaveRect(d, savedArea, &rc);
}

void BallSprite::RestoreBackground() {
  GapiDevice* d = SceneDevice();
  if (!d || !savedArea) return;
  // Works out the same rectangle again, so screenX, screenY, radius and the surface size must not
  // change between saving and restoring.
  Rect rc{screenX - radius - 15 > 0 ? screenX - radius - 15 : 0, screenY - radius - 15 > 0 ? screenY - radius - 15 : 0,
          screenX + radius + 15 < surfaceWidth ? screenX + radius + 15 : surfaceWidth,
          screenY + radius + 15 < surfaceHeight ? screenY + radius + 15 : surfaceHeight};
  RestoreRect(d, savedArea, &rc);
}
