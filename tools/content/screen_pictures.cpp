/*
 * Draws the menu background, a hall background, a banknote and two small round icons. Each is
 * painted in layers on a canvas, back to front, so the order of the calls decides what shows. The
 * canvas's pixels are then moved into a named picture, and lettering is added last because the
 * text routine works on pictures, not canvases. The menu's plates take their places from shared
 * constants instead of local numbers.
 */
#include "tools/content/screen_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "tools/content/picture_text.h"

namespace {

const char kTitle[] = "Feltmoor";
constexpr int kTitleSize = 28;

struct Canvas {
  int width, height;
  std::vector<std::uint32_t> px;
  Canvas(int w, int h, std::uint32_t fill) : width(w), height(h), px(static_cast<std::size_t>(w) * h, fill) {}
  // Unchecked: callers must keep x and y inside, as blend and fill do before they call it.
  std::uint32_t& at(int x, int y) { return px[static_cast<std::size_t>(y) * width + x]; }
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  // Blends an opaque colour over the pixel with coverage 0-255.
  void blend(int x, int y, std::uint32_t rgb, int cover) {
    if (!inside(x, y) || cover <= 0) return;
    std::uint32_t& d = at(x, y);
    if (cover >= 255) {
      d = 0xFF000000u | (rgb & 0xFFFFFF);
      return;
    }
    auto mix = [cover](std::uint32_t a, std::uint32_t b) { return (a * (255 - cover) + b * cover + 127) / 255; };
    const std::uint32_t r = mix((d >> 16) & 0xFF, (rgb >> 16) & 0xFF), g = mix((d >> 8) & 0xFF, (rgb >> 8) & 0xFF),
                        b = mix(d & 0xFF, rgb & 0xFF);
    // Alpha never falls. An opaque pixel stays opaque, while on a clear canvas a half-covered edge
    // pixel gets alpha 128, which keeps the icons' rims smooth.
    const std::uint32_t a = std::max<std::uint32_t>(d >> 24, static_cast<std::uint32_t>(cover));
    d = a << 24 | r << 16 | g << 8 | b;
  }
  void fill(int l, int t, int r, int b, std::uint32_t rgb) {
    // Clipped to the canvas; the right and bottom bounds are exclusive.
    for (int y = std::max(t, 0); y < std::min(b, height); ++y)
      for (int x = std::max(l, 0); x < std::min(r, width); ++x) at(x, y) = 0xFF000000u | rgb;
  }
  // A rounded rectangle, edges smoothed over a pixel.
  void rounded(double l, double t, double r, double b, double radius, std::uint32_t rgb, int alpha = 255) {
    for (int y = static_cast<int>(t); y < static_cast<int>(std::ceil(b)); ++y)
      for (int x = static_cast<int>(l); x < static_cast<int>(std::ceil(r)); ++x) {
        // Finds the nearest point of the rectangle shrunk by the radius; the distance to it, less
        // the radius, is how far the pixel's centre lies outside the rounded edge. The radius must
        // not exceed half of either side, or the clamp's bounds would cross.
        const double cx = std::clamp(x + 0.5, l + radius, r - radius), cy = std::clamp(y + 0.5, t + radius, b - radius);
        const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) - radius;
        // A pixel centred on the edge is half covered; half a pixel further in is full and half a
        // pixel further out is empty.
        const double c = std::clamp(0.5 - d, 0.0, 1.0);
        blend(x, y, rgb, static_cast<int>(c * alpha + 0.5));
      }
  }
  void disc(double cx, double cy, double radius, std::uint32_t rgb) {
    // With the radius equal to half of each side, the shrunk rectangle is just the centre point,
    // which leaves a circle.
    rounded(cx - radius, cy - radius, cx + radius, cy + radius, radius, rgb);
  }
};

std::uint32_t Lerp(std::uint32_t a, std::uint32_t b, double f) {
  auto ch = [f](std::uint32_t x, std::uint32_t y) {
    // The difference is taken in double because the channels are unsigned: a falling channel would
    // otherwise wrap round. From 11 to 31 at 0.5 gives 21. The packed result has no alpha, so
    // callers writing pixels directly add it.
    return static_cast<std::uint32_t>(std::lround(x + (static_cast<double>(y) - x) * f)) & 0xFF;
  };
  return ch(a >> 16 & 0xFF, b >> 16 & 0xFF) << 16 | ch(a >> 8 & 0xFF, b >> 8 & 0xFF) << 8 | ch(a & 0xFF, b & 0xFF);
}

// Felt-green cloth lit from above, inside a dark wooden frame.
Canvas MainMenu() {
  Canvas c(220, 176, 0xFF000000u);
  for (int y = 0; y < 176; ++y)
    for (int x = 0; x < 220; ++x) {
      const double dx = (x - 110) / 130.0, dy = (y - 70) / 120.0;
      // Brightest at (110, 70), fading with squared distance. At the top left corner the sum is
      // about 1.06, so the clamp leaves the darkest green.
      const double light = std::clamp(1.0 - (dx * dx + dy * dy), 0.0, 1.0);
      c.at(x, y) = 0xFF000000u | Lerp(0x0B2A16, 0x1F6B3A, light);
    }
  for (int i = 0; i < 5; ++i) {  // the frame, lighter at its inner edge
    // Five nested one-pixel rings; i / 4.0 takes the colour from the first wood tone at the rim to
    // exactly the second at the innermost ring.
    const std::uint32_t wood = Lerp(0x2A160A, 0x6B4220, i / 4.0);
    c.fill(i, i, 220 - i, i + 1, wood);
    c.fill(i, 175 - i, 220 - i, 176 - i, wood);
    c.fill(i, i, i + 1, 176 - i, wood);
    c.fill(219 - i, i, 220 - i, 176 - i, wood);
  }
  // Three balls racked on the right, the cue ball on the left.
  const struct {
    double x, y;
    std::uint32_t rgb;
  } balls[] = {{186, 112, 0xD8B020}, {194, 104, 0x2040B0}, {194, 120, 0xB02020}, {30, 120, 0xF2F0E8}};
  for (const auto& b : balls) {
    // Shadow, ball, then highlight: the shadow is offset down and right and must go first so that
    // the ball covers most of it.
    c.disc(b.x + 1.5, b.y + 2, 6.5, 0x06180C);
    c.disc(b.x, b.y, 6.5, b.rgb);
    c.disc(b.x - 2, b.y - 2.5, 1.8, Lerp(b.rgb, 0xFFFFFF, 0.7));
  }
  // Measured with the title's own font and size, so the line beneath is as wide as the name that
  // is drawn later.
  const int w = PictureTextWidth(kTitle, PictureFont::SerifBold, kTitleSize);
  c.fill((220 - w) / 2, 47, (220 + w) / 2, 48, 0xB89850);
  for (int top : kMenuPlateTop) {
    // Each plate is four layers: a translucent shadow set down and right, a light plate, a dark
    // face one pixel smaller that leaves the light colour as a rim, and a faint sheen on the upper
    // half.
    c.rounded(kMenuPlateLeft + 1, top + 1.5, kMenuPlateRight + 1, top + kMenuPlateHeight + 1.5, 5, 0x041008, 160);
    c.rounded(kMenuPlateLeft, top, kMenuPlateRight, top + kMenuPlateHeight, 5, 0xB89850);
    c.rounded(kMenuPlateLeft + 1, top + 1, kMenuPlateRight - 1, top + kMenuPlateHeight - 1, 4, 0x3A2412);
    c.rounded(kMenuPlateLeft + 2, top + 2, kMenuPlateRight - 2, top + kMenuPlateHeight / 2, 3, 0x5A3A1E, 90);
  }
  return c;
}

// A dim hall at night: dark panelled walls over a darker floor, a faint
// lamp-lit table in the middle, nothing bright enough to fight with text.
Canvas HardTimes() {
  Canvas c(220, 176, 0xFF000000u);
  for (int y = 0; y < 176; ++y)
    for (int x = 0; x < 220; ++x) {
      std::uint32_t rgb;
      if (y < 112) {
        // A seam every 36 columns, from 0 to 216, at half the wall's brightness.
        const bool seam = x % 36 == 0;
        rgb = Lerp(0x141820, 0x1E2430, y / 112.0);
        if (seam) rgb = Lerp(rgb, 0x000000, 0.5);
      } else {
        rgb = Lerp(0x121214, 0x08080A, (y - 112) / 64.0);
        if ((x + y) % 12 == 0) rgb = Lerp(rgb, 0x202024, 0.5);
      }
      const double dx = (x - 110) / 90.0, dy = (y - 20) / 110.0;
      // Falls off evenly from (110, 20) and reaches zero 90 pixels to the side or 110 down. Even
      // at its centre the lamp colour is mixed in at only 35 percent, which keeps the wall dark.
      const double glow = std::clamp(1.0 - std::sqrt(dx * dx + dy * dy), 0.0, 1.0);
      c.at(x, y) = 0xFF000000u | Lerp(rgb, 0x3A3220, glow * 0.35);
    }
  // Painted after the glow, so the table keeps its flat colours; the smaller cloth leaves a wooden
  // rim about it.
  c.rounded(40, 104, 180, 136, 6, 0x1A0E06);
  c.rounded(44, 107, 176, 133, 4, 0x0E2A18);
  c.fill(0, 111, 220, 112, 0x05060A);
  return c;
}

// A dark green banknote with a light border and a dollar sign at each end.
Canvas Bill() {
  Canvas c(192, 74, 0xFF000000u);
  for (int y = 0; y < 74; ++y)
    for (int x = 0; x < 192; ++x) {
      const double dx = (x - 96) / 96.0, dy = (y - 37) / 37.0;
      c.at(x, y) = 0xFF000000u | Lerp(0x16402A, 0x0A2416, std::clamp(dx * dx + dy * dy, 0.0, 1.0));
    }
  // Outlines come from nested filled shapes: each darker one is a pixel smaller on every side than
  // the light one before it, leaving two one-pixel borders.
  c.rounded(2, 2, 190, 72, 4, 0x8CC8A0);
  c.rounded(3, 3, 189, 71, 3, 0x123A24);
  c.rounded(6, 5, 186, 69, 2, 0x3C7852);
  c.rounded(7, 6, 185, 68, 2, 0x0E3020);
  return c;
}

// A 16 x 16 round glyph, keyed (alpha 0) outside the disc.
Canvas Glyph(std::uint32_t face, bool home) {
  // Starts fully clear, and only what the discs cover gains alpha, so the corners stay keyed out.
  Canvas c(16, 16, 0x00000000u);
  c.disc(8, 8, 7.6, 0x101010);
  c.disc(8, 8, 6.6, face);
  // The highlight reaches about 6 pixels from the icon's centre towards the upper left. The face
  // disc painted next has radius 5.2 and hides all but a thin crescent of it.
  c.disc(7, 6.5, 4.2, Lerp(face, 0xFFFFFF, 0.25));
  c.disc(8, 8, 5.2, face);
  const std::uint32_t ink = 0xFFFFFF;
  if (home) {  // a house: roof and walls
    // Each roof row is two pixels wider than the one above: columns 7-8 on row 4, out to 4-11 on
    // row 7.
    for (int y = 4; y <= 7; ++y)
      for (int x = 8 - (y - 3); x <= 7 + (y - 3); ++x) c.blend(x, y, ink, 255);
    c.fill(5, 8, 11, 12, ink);
    // The door is cut by painting the face colour back over the walls.
    c.fill(7, 10, 9, 12, face);
  } else {  // an arrow pointing left
    // The head widens to the right: i = 1 gives two rows at column 5 and i = 3 gives six at column
    // 7, where the shaft begins.
    for (int i = 0; i < 4; ++i) c.fill(4 + i, 8 - i, 5 + i, 8 + i, ink);
    c.fill(7, 6, 12, 10, ink);
  }
  return c;
}

HallPicture Named(const char* name, Canvas c) { return HallPicture{name, c.width, c.height, std::move(c.px)}; }

// The game's name over the cloth, with a dark shadow.
HallPicture MainMenuPicture() {
  HallPicture p = Named("MainMenu.tga", MainMenu());
  const int x = (220 - PictureTextWidth(kTitle, PictureFont::SerifBold, kTitleSize)) / 2, y = 10;
  // The shadow goes first, two pixels down and right; drawn second, it would cover the lettering.
  DrawPictureText(p, x + 2, y + 2, kTitle, PictureFont::SerifBold, kTitleSize, 0x041008);
  DrawPictureText(p, x, y, kTitle, PictureFont::SerifBold, kTitleSize, 0xF0D890);
  return p;
}

// A dollar sign at each end of the bill.
HallPicture BillPicture() {
  HallPicture p = Named("Bill.tga", Bill());
  const int w = PictureTextWidth("$", PictureFont::SerifBold, 14);
  DrawPictureText(p, 10, 26, "$", PictureFont::SerifBold, 14, 0x8CC8A0);
  // The sign's own width is taken off, so it ends 10 pixels from the right edge, matching the left
  // one.
  DrawPictureText(p, 192 - 10 - w, 26, "$", PictureFont::SerifBold, 14, 0x8CC8A0);
  return p;
}

}  // namespace

std::vector<HallPicture> ScreenPictures() {
  std::vector<HallPicture> out;
  out.push_back(MainMenuPicture());
  out.push_back(Named("HardTimes.tga", HardTimes()));
  out.push_back(BillPicture());
  out.push_back(Named("Back.tga", Glyph(0xB03020, false)));
  out.push_back(Named("Home.tga", Glyph(0x208040, true)));
  return out;
}
