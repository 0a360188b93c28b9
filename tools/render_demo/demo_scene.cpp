// The graphics test scene: procedural textures, a room, a table, a pyramid,
// decals, line lists, the 2-D overlay and a pass through the 8-bit mask.
#include "tools/render_demo/demo_scene.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/graphics/gapi_device.h"
#include "engine/graphics/texture.h"

namespace {

// Converts to 16.16 fixed point, rounding to nearest: 1.5 becomes 98304 and -2.2 becomes -144179.
std::int32_t Fix(double v) { return static_cast<std::int32_t>(std::lround(v * 65536.0)); }

WORD Rgb(unsigned r, unsigned g, unsigned b) { return static_cast<WORD>(RgbToRgb565((r << 16) | (g << 8) | b)); }

// Makes a texture with zeroed pixels, w x h of the format's pixel size. The loaded size is set to
// the same values as the size.
std::unique_ptr<Texture> NewTexture(std::uint16_t format, int w, int h) {
  auto t = std::make_unique<Texture>();
  t->format = format;
  t->width = t->loadedWidth = static_cast<std::uint16_t>(w);
  t->height = t->loadedHeight = static_cast<std::uint16_t>(h);
  t->log2Width = FloorLog2(w);
  t->pixels = static_cast<BYTE*>(std::calloc(static_cast<std::size_t>(w) * h, TexturePixelBytes(format)));
  return t;
}

WORD* Texels(Texture* t) { return reinterpret_cast<WORD*>(t->pixels); }

// Keyed colours never use 0, which means transparent.
WORD Opaque(WORD c) { return c ? c : 1; }

struct Textures {
  std::unique_ptr<Texture> tiles, gradient, ring, shadow, stripe8, sprite, glow;
};

// A logical image stored the way the device draws it: turned on a rotated device.
void PutLogical(Texture* t, bool turned, int logicalW, int u, int v, std::uint32_t value) {
  // Turned, a logical column becomes a stored row, counted from the far end. For the 24-wide
  // badge, (0, 0) lands in column 0 of row 23 and (23, 5) in column 5 of row 0.
  int col = turned ? v : u, row = turned ? (logicalW - 1 - u) : v;
  // The other branch writes four bytes, so a texture passed here must be keyed 565 or have 32-bit
  // pixels.
  if (t->format == kFormatKeyed565) Texels(t)[row * t->width + col] = static_cast<WORD>(value);
  else std::memcpy(t->pixels + (static_cast<std::size_t>(row) * t->width + col) * 4, &value, 4);
}

Textures MakeTextures(bool turned) {
  Textures t;
  t.tiles = NewTexture(kFormatKeyed565, 64, 64);
  for (int v = 0; v < 64; ++v)
    for (int u = 0; u < 64; ++u) {
      // Bricks are 32 texels square with two texels of mortar at their left and top. The parity of
      // the brick's column plus row picks dark or light, and shade adds a grain of 0 to 16.
      bool mortar = (u % 32) < 2 || (v % 32) < 2;
      bool dark = ((u / 32) + (v / 32)) & 1;
      int shade = ((u * 7 + v * 13) % 17);
      WORD c = mortar ? Rgb(200, 190, 170) : dark ? Rgb(120 + shade, 60, 40) : Rgb(170 + shade, 100, 60);
      Texels(t.tiles.get())[v * 64 + u] = Opaque(c);
    }
  t.gradient = NewTexture(kFormatKeyed565, 64, 64);
  for (int v = 0; v < 64; ++v)
    for (int u = 0; u < 64; ++u)
      Texels(t.gradient.get())[v * 64 + u] = Opaque(Rgb(u * 4, v * 4, 255 - (u + v) * 2));
  t.ring = NewTexture(kFormatKeyed565, 32, 32);
  for (int v = 0; v < 32; ++v)
    for (int u = 0; u < 32; ++u) {
      // The centre is 15.5 because it lies between texels 15 and 16 of the 32.
      double r = std::hypot(u - 15.5, v - 15.5);
      // A yellow ring and a dark dot; the texels between and around them stay 0 and show the table
      // through.
      WORD c = (r > 9 && r < 15) ? Opaque(Rgb(250, 220, 40)) : (r <= 4 ? Opaque(Rgb(20, 20, 20)) : 0);
      Texels(t.ring.get())[v * 32 + u] = c;
    }
  t.shadow = NewTexture(kFormatAlpha8, 32, 32);
  for (int v = 0; v < 32; ++v)
    for (int u = 0; u < 32; ++u) {
      double r = std::hypot(u - 15.5, v - 15.5);
      // The value grows with the distance from the centre, from 68 to at most 239, and jumps to
      // 255 outside the disc. It cannot overflow a byte, as r is below 15 here.
      t.shadow->pixels[v * 32 + u] = r >= 15 ? 255 : static_cast<BYTE>(60 + r * 12);
    }
  t.stripe8 = NewTexture(kFormatAlpha8, 128, 16);
  for (int v = 0; v < 16; ++v)
    for (int u = 0; u < 128; ++u) t.stripe8->pixels[v * 128 + u] = static_cast<BYTE>(((u / 8 + v / 4) & 1) ? 200 : 90);
  // UI images, stored turned for the rotated panel: a keyed 24 x 16 badge and
  // a 32 x 16 picture whose alpha falls off to the right.
  t.sprite = turned ? NewTexture(kFormatKeyed565, 16, 24) : NewTexture(kFormatKeyed565, 24, 16);
  for (int v = 0; v < 16; ++v)
    for (int u = 0; u < 24; ++u) {
      bool inside = std::abs(u - 12) + std::abs(v - 8) < 9;
      // A bar five rows high inside the diamond, whose right-hand edges cut its end to a point:
      // row 8 reaches u = 20, rows 6 and 10 reach 18.
      bool arrow = inside && u > 6 && std::abs(v - 8) < 3;
      PutLogical(t.sprite.get(), turned, 24, u, v, !inside ? 0 : arrow ? Opaque(Rgb(255, 255, 255)) : Opaque(Rgb(30, 90, 220)));
    }
  t.glow = turned ? NewTexture(kFormatArgb32, 16, 32) : NewTexture(kFormatArgb32, 32, 16);
  for (int v = 0; v < 16; ++v)
    for (int u = 0; u < 32; ++u) {
      // Alpha runs from 255 at the left to 7 at u = 31, so it does not go below zero.
      std::uint32_t alpha = 255 - u * 8;
      PutLogical(t.glow.get(), turned, 32, u, v, (alpha << 24) | (255u << 16) | (static_cast<std::uint32_t>(v * 16) << 8) | 64);
    }
  return t;
}

struct Mesh {
  std::vector<Vertex> vertices;
  // Appends a vertex in fixed point and returns its index, which the faces store. Faces keep
  // 16-bit indices, so a mesh must not grow past 65536 vertices.
  int Add(double x, double y, double z, WORD colour = 0) {
    Vertex v{};
    v.x = Fix(x);
    v.y = Fix(y);
    v.z = Fix(z);
    v.attribute[0] = colour;
    vertices.push_back(v);
    return static_cast<int>(vertices.size()) - 1;
  }
};

// World space: x right, y down, z forward (the eye space of the device).
struct Scene {
  Mesh room, table, pyramid, decals, lines;
  std::vector<TexturedQuadFace> roomFaces;
  std::vector<FlatQuadFace> tableFaces;
  std::vector<TexturedTriangleFace> pyramidFaces;
  std::vector<FlatTriangleFace> pyramidBase;
  TexturedQuadFace ringFace{}, shadowFace{}, stripeFace{};
  FlatQuadFace maskFace{};
  std::vector<std::uint16_t> lineIndices, dashIndices;
  std::vector<LineRecord> lineRecords;
};

// Corner a gets texel (0, 0), b (0, vs), c (us, vs) and d (us, 0), so v runs along a-b and u along
// b-c. Corner order therefore sets both the winding and the way the texture lies.
TexturedQuadFace QuadFace(int a, int b, int c, int d, double us, double vs) {
  TexturedQuadFace f{};
  f.index[0] = static_cast<std::uint16_t>(a);
  f.index[1] = static_cast<std::uint16_t>(b);
  f.index[2] = static_cast<std::uint16_t>(c);
  f.index[3] = static_cast<std::uint16_t>(d);
  const double u[4] = {0, 0, us, us}, v[4] = {0, vs, vs, 0};
  for (int k = 0; k < 4; ++k) {
    f.u[k] = Fix(u[k]);
    f.v[k] = Fix(v[k]);
  }
  return f;
}

FlatQuadFace FlatFace(int a, int b, int c, int d, WORD colour) {
  FlatQuadFace f{};
  const int idx[4] = {a, b, c, d};
  for (int k = 0; k < 4; ++k) {
    f.index[k] = static_cast<std::uint16_t>(idx[k]);
    f.colour[k] = colour;
  }
  return f;
}

// Builds the geometry once; later frames change the camera and not these vertices.
Scene BuildScene() {
  Scene s;
  // Room: x -12..12, y -6 (ceiling) .. 3 (floor), z -20..30. Faces wound to be
  // seen from inside.
  Mesh& r = s.room;
  // The near end at z -40 is behind the camera, which SetCamera puts at z -28, so the viewer
  // stands inside the room.
  const double X0 = -12, X1 = 12, Y0 = -6, Y1 = 3, Z0 = -40, Z1 = 30;
  int c[8];
  // The bits of i choose the corner: 1 for X1, 2 for Y1, 4 for Z1. So c[5] is (X1, Y0, Z1).
  for (int i = 0; i < 8; ++i) c[i] = r.Add(i & 1 ? X1 : X0, i & 2 ? Y1 : Y0, i & 4 ? Z1 : Z0);
  auto quad = [&](int a, int b, int cc, int d, double us, double vs) { s.roomFaces.push_back(QuadFace(a, b, cc, d, us, vs)); };
  // Here v covers 200 texels along the depth and u 96 across the width, one and a half times the
  // 64-texel tile picture.
  quad(c[3], c[7], c[6], c[2], 96, 200);   // floor (crosses the near plane)
  quad(c[4], c[5], c[1], c[0], 96, 200);   // ceiling
  quad(c[2], c[6], c[4], c[0], 200, 36);   // left wall
  quad(c[5], c[7], c[3], c[1], 200, 36);   // right wall
  quad(c[6], c[7], c[5], c[4], 96, 36);    // far wall
  // Table: a green top and four brown rails, flat shaded.
  Mesh& t = s.table;
  const double tx0 = -4, tx1 = 4, tz0 = 6, tz1 = 18, ty = 1.0, rail = 0.6;
  // The three rings list their corners in one order, so equal indices lie above each other. As y
  // points down, the rail's upper edge is at 1.0 - 0.6 = 0.4 and the feet stand at 3.
  int top[4] = {t.Add(tx0, ty, tz0), t.Add(tx1, ty, tz0), t.Add(tx1, ty, tz1), t.Add(tx0, ty, tz1)};
  int up[4] = {t.Add(tx0, ty - rail, tz0), t.Add(tx1, ty - rail, tz0), t.Add(tx1, ty - rail, tz1), t.Add(tx0, ty - rail, tz1)};
  int foot[4] = {t.Add(tx0, Y1, tz0), t.Add(tx1, Y1, tz0), t.Add(tx1, Y1, tz1), t.Add(tx0, Y1, tz1)};
  s.tableFaces.push_back(FlatFace(top[0], top[1], top[2], top[3], Rgb(20, 120, 50)));
  const WORD railColour[4] = {Rgb(110, 60, 20), Rgb(90, 50, 15), Rgb(130, 75, 30), Rgb(100, 55, 18)};
  for (int k = 0; k < 4; ++k) {
    // The modulo closes the ring: side 3 joins corner 3 to corner 0.
    int a = k, b = (k + 1) % 4;
    s.tableFaces.push_back(FlatFace(top[a], top[b], up[b], up[a], railColour[k]));      // inner rail
    // The outer side takes the colour of the opposite rail, so the two faces of one side differ in
    // shade.
    s.tableFaces.push_back(FlatFace(up[a], foot[a], foot[b], up[b], railColour[(k + 2) % 4]));  // outer side
  }
  // Pyramid on the table.
  Mesh& p = s.pyramid;
  int apex = p.Add(0, -2.2, 12);
  int base[4] = {p.Add(-1.4, ty - 0.01, 10.6), p.Add(1.4, ty - 0.01, 10.6), p.Add(1.4, ty - 0.01, 13.4), p.Add(-1.4, ty - 0.01, 13.4)};
  for (int k = 0; k < 4; ++k) {
    TexturedTriangleFace f{};
    f.index[0] = static_cast<std::uint16_t>(apex);
    f.index[1] = static_cast<std::uint16_t>(base[k]);
    f.index[2] = static_cast<std::uint16_t>(base[(k + 1) % 4]);
    const double u[3] = {32, 0, 64}, v[3] = {0, 64, 64};
    for (int j = 0; j < 3; ++j) {
      // Each side starts 16 texels further along, so the four sides show different parts of the
      // gradient: u spans 0 to 64 on the first and 48 to 112 on the last.
      f.u[j] = Fix(u[j] + k * 16);
      f.v[j] = Fix(v[j]);
    }
    s.pyramidFaces.push_back(f);
  }
  // Decals lying on the table cloth and the floor.
  Mesh& d = s.decals;
  int rq[4] = {d.Add(1.6, ty - 0.02, 7.0), d.Add(1.6, ty - 0.02, 9.4), d.Add(3.6, ty - 0.02, 9.4), d.Add(3.6, ty - 0.02, 7.0)};
  // The corners go in backwards, which gives the decals the same winding as the table top. 32 x 32
  // shows the whole texture once.
  s.ringFace = QuadFace(rq[3], rq[2], rq[1], rq[0], 32, 32);
  int sq[4] = {d.Add(-3.8, ty - 0.02, 13.5), d.Add(-3.8, ty - 0.02, 17.0), d.Add(-0.6, ty - 0.02, 17.0), d.Add(-0.6, ty - 0.02, 13.5)};
  s.shadowFace = QuadFace(sq[3], sq[2], sq[1], sq[0], 32, 32);
  int mq[4] = {d.Add(-9, -1, 8), d.Add(-9, 2.5, 8), d.Add(-6, 2.5, 10), d.Add(-6, -1, 10)};
  s.stripeFace = QuadFace(mq[0], mq[1], mq[2], mq[3], 128, 16);
  // The mask panel uses the same four vertices as the striped one, so both passes cover the same
  // place.
  s.maskFace = FlatFace(mq[0], mq[1], mq[2], mq[3], 0);
  // Lines: an aim line across the table (dashed) and a polyline that leaves the
  // screen on both sides.
  Mesh& l = s.lines;
  for (int k = 0; k <= 6; ++k) l.Add(-3 + k, ty - 0.05, 8 + k * 1.5);
  for (int k = 0; k <= 4; ++k) l.Add(-30 + k * 15, -4 + (k % 2) * 3, 5 + k * 2);
  for (int k = 0; k <= 6; ++k) s.dashIndices.push_back(static_cast<std::uint16_t>(k));
  // The aim line took vertices 0 to 6, so the polyline starts at 7.
  for (int k = 0; k <= 4; ++k) s.lineIndices.push_back(static_cast<std::uint16_t>(7 + k));
  // The first field counts segments, one fewer than the indices: seven points make six. The record
  // keeps the address of the index data, so neither index vector may grow after this.
  s.lineRecords.push_back(LineRecord{6, s.dashIndices.data(), Rgb(255, 255, 255), Rgb(255, 40, 40), kLineDashed});
  s.lineRecords.push_back(LineRecord{4, s.lineIndices.data(), Rgb(80, 255, 255), 0, 0});
  // The result is moved out and moved again into DemoScene. That hands over the index buffers
  // without relocating them, so the pointers in the line records stay valid.
  return s;
}

void SetCamera(GapiDevice& device, int frame) {
  // A slow turn about the vertical axis and a slight tilt down.
  std::int32_t yaw = static_cast<std::int32_t>((frame * 6) % 4096) - 40;
  Matrix4 turn, tilt;
  device.RotationY(&turn, &device.identityMatrix, yaw);
  device.RotationX(&tilt, &turn, 80);
  // Camera at (0, -4, -28): eye = (world - camera) x R.
  Vector4 camera{0, Fix(-4.0), Fix(-28.0), 0}, shifted;
  // (world - camera) x R equals world x R - camera x R, so the rotated camera position, negated,
  // becomes the translation row of the view.
  device.TransformVector(&shifted, &tilt, &camera);
  Matrix4 view = tilt;
  view.m[3][0] = -shifted.x;
  view.m[3][1] = -shifted.y;
  view.m[3][2] = -shifted.z;
  view.m[3][3] = kFixedOne;
  device.SetMatrix(0, &device.identityMatrix);
  device.SetMatrix(1, &view);
}

// Draws one frame in a fixed order: the 3-D scene, the mask pass that reworks the finished pixels,
// then the overlay, which the mask therefore does not darken. The frame number affects the camera
// alone.
void DrawFrame(GapiDevice& device, Scene& scene, Textures& tex, int frame) {
  device.ScratchReset();
  device.BeginDraw();
  device.Clear();
  SetCamera(device, frame);
  device.SetTexture(0, tex.tiles.get());
  device.DrawIndexed(kModeTexturedQuads, 0, scene.room.vertices.data(), static_cast<int>(scene.room.vertices.size()),
                     scene.roomFaces.data(), static_cast<int>(scene.roomFaces.size()), 1);
  device.DrawIndexed(kModeFlatQuads, 0, scene.table.vertices.data(), static_cast<int>(scene.table.vertices.size()),
                     scene.tableFaces.data(), static_cast<int>(scene.tableFaces.size()), 1);
  device.SetTexture(0, tex.gradient.get());
  device.DrawIndexed(kModeTexturedTriangles, 0, scene.pyramid.vertices.data(),
                     static_cast<int>(scene.pyramid.vertices.size()), scene.pyramidFaces.data(),
                     static_cast<int>(scene.pyramidFaces.size()), 1);
  const Vertex* decals = scene.decals.vertices.data();
  int decalCount = static_cast<int>(scene.decals.vertices.size());
  // One transform serves both decal draws below, which pass 0 as their last argument to reuse it.
  device.TransformVertices(decals, decalCount, &device.matrices[3]);
  device.spanMode = kSpanColourKey;
  device.SetTexture(0, tex.ring.get());
  device.DrawIndexed(kModeTexturedQuads, 0, decals, decalCount, &scene.ringFace, 1, 0);
  device.spanMode = kSpanShadeMap;
  device.SetTexture(0, tex.shadow.get());
  device.DrawIndexed(kModeTexturedQuads, 0, decals, decalCount, &scene.shadowFace, 1, 0);
  // The span mode stays set on the device, so it is put back before the lines and the mask pass.
  device.spanMode = kSpanOpaque;
  device.DrawIndexed(kModeLines, 0, scene.lines.vertices.data(), static_cast<int>(scene.lines.vertices.size()),
                     scene.lineRecords.data(), static_cast<int>(scene.lineRecords.size()), 1);

  // Mask pass: the panel on the left wall goes into the 8-bit mask (flat, then
  // striped through the 8-bit textured filler), and the mask then darkens the
  // frame where it is set.
  device.SelectTarget(kTargetMask, 0, 0, 0, 0);
  Rect whole{0, 0, device.width, device.height};
  // Cleared to 0 first, since any non-zero byte left from the last frame would darken pixels
  // again.
  device.FillMask(device.maskBuffer, &whole, 0, device.width);
  // Works on a copy, so the scene's own face keeps its colour.
  FlatQuadFace maskFace = scene.maskFace;
  for (std::int32_t& c : maskFace.colour) c = 160;
  // The decals share the default transformed buffer with the lines: transform again.
  device.DrawIndexed(kModeFlatQuads, 0, decals, decalCount, &maskFace, 1, 1);
  device.SetTexture(0, tex.stripe8.get());
  device.DrawIndexed(kModeTexturedQuads, 0, decals, decalCount, &scene.stripeFace, 1, 0);
  device.SelectTarget(kTargetBackBuffer, 0, 0, 0, 0);
  WORD* back = reinterpret_cast<WORD*>(device.backBuffer);
  // Runs after the target is back on the frame. A mask byte of 0 leaves its pixel as it was.
  for (int i = 0; i < device.width * device.height; ++i)
    if (device.maskBuffer[i]) back[i] = static_cast<WORD>(ScaleRgb565(back[i], device.maskBuffer[i]));

  // The 2-D overlay in logical coordinates: a HUD bar, a highlight, a
  // checkered box, an arrow and two images.
  Rect bar{0, 150, 220, 176};
  device.FillRect(&bar, kFillOn | kFillBlend, Rgb(0, 0, 60));
  Rect score{6, 154, 60, 172};
  device.FillRect(&score, kFillOn, Rgb(230, 230, 230));
  Rect check{160, 154, 214, 172};
  // Two RGB565 colours share one 32-bit argument: yellow in the high half, dark grey in the low
  // half.
  device.FillRect(&check, kFillOn | kFillPattern, (static_cast<std::uint32_t>(Rgb(255, 200, 0)) << 16) | Rgb(40, 40, 40));
  // Three x, y pairs: (70, 156), (70, 170) and (84, 163), a triangle pointing right.
  const std::int32_t arrow[6] = {70, 156, 70, 170, 84, 163};
  device.FillTriangle(arrow, 0, Rgb(255, 80, 0));
  // Source rectangles are in logical size, 24 x 16, even when the texture is stored turned as 16 x
  // 24.
  Rect spriteSrc{0, 0, 24, 16}, spriteDst{92, 156, 116, 172};
  device.BlitImage(tex.sprite.get(), &spriteDst, &spriteSrc, 1);
  Rect glowSrc{0, 0, 32, 16}, glowDst{122, 156, 154, 172};
  device.BlitImage(tex.glow.get(), &glowDst, &glowSrc, 0);
  Rect edge{200, -10, 240, 12};  // off the corner: cut to the screen
  device.FillRect(&edge, kFillOn | kFillBlend, Rgb(255, 0, 0));
  device.Present();
  device.EndDraw();
}

}  // namespace

// Keeps textures and geometry together between frames, so that a frame does not have to rebuild
// them.
struct DemoScene {
  Textures textures;
  Scene scene;
};

// The caller owns the result and gives it back to DeleteDemoScene. The value of turned is fixed
// into the UI images here, so it has to match the device that will draw them.
DemoScene* CreateDemoScene(bool turned) {
  auto* s = new DemoScene;
  s->textures = MakeTextures(turned);
  s->scene = BuildScene();
  return s;
}

void DeleteDemoScene(DemoScene* scene) { delete scene; }

void DrawDemoFrame(GapiDevice& device, DemoScene& scene, int frame) {
  DrawFrame(device, scene.scene, scene.textures, frame);
}
