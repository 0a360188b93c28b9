// Default cue stick generator.
#include "tools/content/stick_content.h"

#include <algorithm>
#include <cmath>

namespace {

using i32 = std::int32_t;

// Both the taper and the texture's u coordinate divide by this length, so z must stay within 0 to
// -50.
constexpr double kLength = 50.0;
// File radii (the hall loader scales x and y by 1.25).
constexpr double kTipRadius = 0.18, kButtRadius = 0.42;

// Rounds to 16.16 fixed point instead of truncating: 0.18 becomes 11796.
i32 Fix(double v) { return static_cast<i32>(std::lround(v * 65536.0)); }

// Linear taper in -z: the middle, z = -25, gets radius 0.30.
double RadiusAt(double z) { return kTipRadius + (kButtRadius - kTipRadius) * (-z / kLength); }

// The octagon at z, corners at 22.5 + 45k degrees (a flat on top).
std::vector<FmoPoint> Ring(double z) {
  static const double kC[8] = {0.92387953, 0.38268343, -0.38268343, -0.92387953, -0.92387953, -0.38268343, 0.38268343, 0.92387953};
  static const double kS[8] = {0.38268343, 0.92387953, 0.92387953, 0.38268343, -0.38268343, -0.92387953, -0.92387953, -0.38268343};
  const double r = RadiusAt(z);
  std::vector<FmoPoint> out;
  for (int k = 0; k < 8; ++k) out.push_back(FmoPoint{Fix(r * kC[k]), Fix(r * kS[k]), Fix(z)});
  return out;
}

// Returns the index of an exactly equal point, or appends it. Equality suffices because Ring gives
// identical values for the same z. Indices are 16-bit, which bounds a group's point count.
std::uint16_t Point(FmoGroup& g, const FmoPoint& p) {
  for (std::size_t i = 0; i < g.points.size(); ++i)
    if (g.points[i].x == p.x && g.points[i].y == p.y && g.points[i].z == p.z) return static_cast<std::uint16_t>(i);
  g.points.push_back(p);
  return static_cast<std::uint16_t>(g.points.size() - 1);
}

// Expects four distinct corners, with u and v listed in the same order as c.
void AddFace(FmoGroup& g, std::vector<FmoPoint> c, FmoPoint facing, std::uint8_t r, std::uint8_t gr, std::uint8_t b,
             const std::uint8_t u[4], const std::uint8_t v[4]) {
  // Keep each corner's texels with it through the reordering.
  std::vector<FmoPoint> ordered = FacingOrder(c, facing);
  FmoFace f;
  for (std::size_t k = 0; k < ordered.size(); ++k) {
    f.index[k] = Point(g, ordered[k]);
    // FacingOrder returns only points, so each one's original position is looked up by value to
    // recover its texel.
    std::size_t from = 0;
    for (std::size_t j = 0; j < c.size(); ++j)
      if (c[j].x == ordered[k].x && c[j].y == ordered[k].y && c[j].z == ordered[k].z) from = j;
    f.u[k] = u[from];
    f.v[k] = v[from];
  }
  f.red = r;
  f.green = gr;
  f.blue = b;
  g.faces.push_back(f);
}

// Eight side quads between two rings, facing away from the axis.
void Sides(FmoGroup& g, double z0, double z1, std::uint8_t r, std::uint8_t gr, std::uint8_t b) {
  const std::vector<FmoPoint> a = Ring(z0), c = Ring(z1);
  // Maps z to texel columns 0 to 63, truncating: -17 gives 21, -25 gives 31 and -38 gives 47,
  // which are the band edges StickPictures paints.
  const std::uint8_t u0 = static_cast<std::uint8_t>(std::clamp(-z0 / kLength * 63.0, 0.0, 63.0));
  const std::uint8_t u1 = static_cast<std::uint8_t>(std::clamp(-z1 / kLength * 63.0, 0.0, 63.0));
  for (int k = 0; k < 8; ++k) {
    const int n = (k + 1) % 8;
    // The axis runs through x = y = 0, so an edge's midpoint doubles as its outward direction; z
    // is left 0 because the slight taper doesn't matter here.
    const FmoPoint mid{(a[k].x + a[n].x) / 2, (a[k].y + a[n].y) / 2, 0};
    const std::uint8_t u[4] = {u0, u0, u1, u1};
    // Each side takes its own eight texel rows, the last one 56 to 63.
    const std::uint8_t v[4] = {static_cast<std::uint8_t>(8 * k), static_cast<std::uint8_t>(8 * k + 7),
                               static_cast<std::uint8_t>(8 * k + 7), static_cast<std::uint8_t>(8 * k)};
    AddFace(g, {a[k], a[n], c[n], c[k]}, mid, r, gr, b, u, v);
  }
}

// The octagon at z closed by three quads, facing along +z or -z.
void Cap(FmoGroup& g, double z, int facing, std::uint8_t r, std::uint8_t gr, std::uint8_t b) {
  const std::vector<FmoPoint> p = Ring(z);
  const std::uint8_t u[4] = {0, 0, 0, 0}, v[4] = {0, 0, 0, 0};
  const FmoPoint dir{0, 0, facing};
  AddFace(g, {p[0], p[1], p[2], p[3]}, dir, r, gr, b, u, v);
  AddFace(g, {p[0], p[3], p[4], p[7]}, dir, r, gr, b, u, v);
  AddFace(g, {p[4], p[5], p[6], p[7]}, dir, r, gr, b, u, v);
}

}  // namespace

std::vector<FmoGroup> BuildStickGroups() {
  std::vector<FmoGroup> out;
  FmoGroup tip;
  tip.type = 4;
  Sides(tip, 0.0, -0.35, 0x38, 0x38, 0xF8);
  Cap(tip, 0.0, 1, 0x38, 0x38, 0xF8);
  out.push_back(tip);
  // Neighbouring lengths share a cut, so they meet without gaps. The first and last cuts must
  // equal the tip's and bumper's inner ends, and moving one also shifts its texel column against
  // the painted bands.
  const double cuts[8] = {-0.35, -1.3, -9.0, -17.0, -25.0, -26.0, -38.0, -49.6};
  for (int s = 0; s < 7; ++s) {
    FmoGroup g;
    g.type = 5;
    Sides(g, cuts[s], cuts[s + 1], 0x80, 0x80, 0x80);
    out.push_back(g);
  }
  FmoGroup bumper;
  bumper.type = 4;
  Sides(bumper, -49.6, -50.0, 0x20, 0x20, 0x20);
  Cap(bumper, -50.0, -1, 0x20, 0x20, 0x20);
  out.push_back(bumper);
  return out;
}

std::vector<std::uint8_t> WriteStickModel() { return WriteFmo("Stick", "Stick.tga", BuildStickGroups()); }

std::vector<HallPicture> StickPictures() {
  std::vector<HallPicture> out;
  const char* names[3] = {"Stick.tga", "StickShoot.tga", "StickTip.tga"};
  for (int which = 0; which < 3; ++which) {
    HallPicture p{names[which], 64, 64, std::vector<std::uint32_t>(64 * 64)};
    for (int v = 0; v < 64; ++v)
      for (int u = 0; u < 64; ++u) {
        int r, g, b;
        if (u < 2) { r = 240; g = 240; b = 236; }                           // ferrule
        else if (u < 31) { r = 0xE8; g = 0xC8; b = 0x90; }                  // maple shaft
        else if (u < 33) { r = 200; g = 204; b = 210; }                     // joint
        else if (u < 47) { r = 92; g = 40; b = 28; if ((u * 7 + v) % 23 == 0) { r = 230; g = 220; b = 200; } }
        else { r = 34; g = 30; b = 34; if ((v / 4 + u) % 3 == 0) { r = 60; g = 56; b = 64; } }  // wrap
        // Grain runs from -5 to 5, repeating every 11 texels; blue gets half, rounded towards
        // zero.
        const int grain = ((u * 13 + v * 5) % 11) - 5;
        r += grain; g += grain; b += grain / 2;
        // Column 31 is where the joint begins, and 21 below is the cut at z = -17, so each tint
        // ends on a submesh boundary.
        if (which == 1 && u >= 31) { r += 40; g += 20; }   // the butt, grabbed to stroke
        if (which == 2 && u < 21) { r += 30; g += 30; b += 30; }  // the front, grabbed to aim
        // Brightening can overflow a byte, as ferrule red reaches 240 + 5 + 30 = 275, which would
        // spill into the neighbouring channel unclamped.
        auto c = [](int x) { return static_cast<std::uint32_t>(std::clamp(x, 0, 255)); };
        p.argb[static_cast<std::size_t>(v * 64 + u)] = 0xFF000000u | (c(r) << 16) | (c(g) << 8) | c(b);
      }
    out.push_back(p);
  }
  return out;
}
