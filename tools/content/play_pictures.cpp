/*
 * Paints the same button bar twice, once plain and once selected. A shaded background with
 * bevelled edges goes down first and the icons are drawn over it, all through a canvas that drops
 * pixels outside the picture. Selection changes only colours, so the two pictures match position
 * for position and one can replace the other.
 */
#include "tools/content/play_pictures.h"

#include <cmath>
#include <cstdint>

namespace {

// Seven buttons of 46. The icon loop divides by the button width, so this must stay a whole
// multiple.
constexpr int kBarWidth = 322;
constexpr int kBarHeight = 20;
constexpr int kButton = 46;

// Holds a reference, so the picture must outlive the canvas.
struct Canvas {
  HallPicture& p;
  void Put(int x, int y, std::uint32_t c) {
    if (x >= 0 && y >= 0 && x < p.width && y < p.height) p.argb[static_cast<std::size_t>(y) * p.width + x] = c;
  }
  void Line(int x0, int y0, int x1, int y1, std::uint32_t c) {
    // Stepping along the longer axis leaves no gaps. A line from a point to itself has n = 0, and
    // the guard below then divides by 1 and puts one pixel.
    const int n = std::abs(x1 - x0) > std::abs(y1 - y0) ? std::abs(x1 - x0) : std::abs(y1 - y0);
    for (int i = 0; i <= n; ++i) Put(x0 + (x1 - x0) * i / (n ? n : 1), y0 + (y1 - y0) * i / (n ? n : 1), c);
  }
  void Ring(int cx, int cy, int r, std::uint32_t c, bool fill) {
    for (int y = -r; y <= r; ++y)
      for (int x = -r; x <= r; ++x) {
        const int d = x * x + y * y;
        // The outline keeps squared distances from (r - 1)² to r², so radius 6 takes 25 to 36.
        if (fill ? d <= r * r : (d <= r * r && d >= (r - 1) * (r - 1))) Put(cx + x, cy + y, c);
      }
  }
};

// Button i's glyph centred at (cx, 10): move ball, aim, zoom, move view,
// rotate, pick ball, replay.
void Glyph(Canvas& k, int i, int cx, std::uint32_t ink) {
  const int cy = kBarHeight / 2;
  switch (i) {
    case 0:
      k.Ring(cx, cy, 5, ink, true);
      k.Line(cx - 12, cy + 6, cx - 7, cy + 6, ink);
      break;
    case 1:
      k.Ring(cx, cy, 6, ink, false);
      k.Line(cx - 9, cy, cx + 9, cy, ink);
      k.Line(cx, cy - 8, cx, cy + 8, ink);
      break;
    case 2:
      k.Ring(cx - 2, cy - 2, 5, ink, false);
      k.Line(cx + 2, cy + 2, cx + 7, cy + 7, ink);
      break;
    case 3:
      k.Line(cx - 8, cy, cx + 8, cy, ink);
      k.Line(cx, cy - 7, cx, cy + 7, ink);
      // Arrowheads: each step moves back from a tip and spreads one pixel up and down.
      for (int d = 1; d <= 3; ++d) {
        k.Put(cx - 8 + d, cy - d, ink);
        k.Put(cx - 8 + d, cy + d, ink);
        k.Put(cx + 8 - d, cy - d, ink);
        k.Put(cx + 8 - d, cy + d, ink);
      }
      break;
    case 4:
      // An open arc from 20 to 296 degrees. Four degrees at radius 6 is under half a pixel, so the
      // dots join up; sine is subtracted because rows run downwards.
      for (int a = 20; a < 300; a += 4) {
        const double r = a * 3.14159265358979 / 180.0;
        k.Put(cx + static_cast<int>(std::lround(6 * std::cos(r))), cy - static_cast<int>(std::lround(6 * std::sin(r))),
              ink);
      }
      k.Line(cx + 6, cy - 2, cx + 8, cy + 1, ink);
      break;
    case 5:
      k.Ring(cx - 5, cy + 1, 4, ink, true);
      k.Ring(cx + 5, cy - 1, 4, ink, false);
      break;
    default:
      // A solid triangle pointing right: row y is 6 - |y| steps long, so the middle row reaches cx
      // + 1 and the outer rows are single pixels.
      for (int y = -6; y <= 6; ++y) k.Line(cx - 5, cy + y, cx - 5 + (6 - std::abs(y)), cy + y, ink);
      k.Line(cx + 3, cy - 6, cx + 3, cy + 6, ink);
      break;
  }
}

HallPicture Bar(const char* name, bool selected) {
  HallPicture p{name, kBarWidth, kBarHeight, std::vector<std::uint32_t>(kBarWidth * kBarHeight)};
  Canvas k{p};
  for (int y = 0; y < kBarHeight; ++y) {
    for (int x = 0; x < kBarWidth; ++x) {
      // Lighter towards the top: unselected runs from 108 down to 51. Selected peaks at 172, so no
      // channel overflows into its neighbour.
      const int shade = (selected ? 0x70 : 0x30) + (kBarHeight - y) * 3;
      const int bx = x % kButton;
      std::uint32_t c = 0xFF000000u | static_cast<std::uint32_t>(shade / 2) << 16 | static_cast<std::uint32_t>(shade) << 8 |
                        static_cast<std::uint32_t>(shade / 2 + 0x10);
      if (y == 0 || bx == 0) c = selected ? 0xFFE0F0D0u : 0xFF90A090u;  // lit edges
      // Tested after the lit edges, so the shadow wins at the corners where both apply.
      if (y == kBarHeight - 1 || bx == kButton - 1) c = 0xFF102010u;   // shadowed edges
      k.Put(x, y, c);
    }
  }
  // Centres fall at 23, 69 and so on up to 299.
  for (int i = 0; i < kBarWidth / kButton; ++i) Glyph(k, i, i * kButton + kButton / 2, selected ? 0xFFFFFF40u : 0xFFE8E8E8u);
  return p;
}

}  // namespace

std::vector<HallPicture> PlayPictures() { return {Bar("ButtonBar.tga", false), Bar("ButtonBarS.tga", true)}; }
