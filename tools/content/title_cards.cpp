/*
 * Paints two fixed splash pictures and the frames of an animated title card into 0xAARRGGBB pixel
 * vectors. A Canvas points at the caller's vector, and the helpers draw straight into it.
 * FillBackground has to run first because it overwrites the whole canvas; balls and text then go
 * on top in drawing order. Text goes through the picture_text functions, while balls go through
 * Canvas::Blend, which clips to the canvas.
 */
#include "tools/content/title_cards.h"

#include <algorithm>
#include <cmath>

#include "tools/content/picture_text.h"

namespace {

constexpr PictureFont kTitleFont = PictureFont::SerifCondensedBold;
constexpr int kTitleSize = 24;
constexpr PictureFont kCaptionFont = PictureFont::SansCondensed;
constexpr int kCaptionSize = 11;

struct Canvas {
  int width, height;
  std::vector<std::uint32_t>* argb;

  // Mixes rgb over the pixel and leaves it opaque; points off the canvas are ignored, so callers
  // need not clip. Adding 127 rounds to nearest: 100 under 200 at alpha 128 is (12700 + 25600 +
  // 127) / 255 = 150.
  void Blend(int x, int y, std::uint32_t rgb, int alpha) {
    if (x < 0 || y < 0 || x >= width || y >= height || alpha <= 0) return;
    if (alpha > 255) alpha = 255;
    std::uint32_t& p = (*argb)[static_cast<std::size_t>(y * width + x)];
    std::uint32_t out = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
      const int a = (p >> shift) & 0xFF, b = (rgb >> shift) & 0xFF;
      out |= static_cast<std::uint32_t>((a * (255 - alpha) + b * alpha + 127) / 255) << shift;
    }
    p = out;
  }
};

// A line centred across the canvas, with a drop shadow shadow pixels down and right.
void DrawCentred(Canvas& canvas, PictureFont font, int size, const std::string& text, int y, std::uint32_t rgb,
                 int shadow) {
  const PixelTarget target{canvas.width, canvas.height, canvas.argb->data()};
  const int x = (canvas.width - PictureTextWidth(text, font, size)) / 2;
  // The shadow goes first so that the text covers it; an offset of 0 means no shadow.
  if (shadow) DrawPictureText(target, x + shadow, y + shadow, text, font, size, 0x000000);
  DrawPictureText(target, x, y, text, font, size, rgb);
}

// A shaded ball with a highlight, anti-aliased at its edge.
void DrawBall(Canvas& canvas, double cx, double cy, double r, std::uint32_t rgb, bool stripe) {
  for (int y = static_cast<int>(cy - r - 1); y <= static_cast<int>(cy + r + 1); ++y) {
    for (int x = static_cast<int>(cx - r - 1); x <= static_cast<int>(cx + r + 1); ++x) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy, d = std::sqrt(dx * dx + dy * dy);
      // Coverage falls from 1 to 0 over the one pixel around the rim: with r 10, a pixel centre at
      // distance 10.2 gets 0.3.
      const double edge = std::clamp(r - d + 0.5, 0.0, 1.0);
      if (edge <= 0) continue;
      // The colour stays as a horizontal band 0.9 r high, with white above and below it.
      const bool white = stripe && std::fabs(dy) > r * 0.45;
      std::uint32_t base = white ? 0xF4F4F0 : rgb;
      // Light falls off towards the rim and to the lower right. With r 10, the offset (-5, -5)
      // gets about 0.91 and (5, 5) about 0.41.
      const double light = std::clamp(1.05 - (d / r) * 0.55 - (dx + dy) / (r * 4), 0.25, 1.2);
      std::uint32_t shaded = 0;
      for (int shift = 0; shift <= 16; shift += 8) {
        const double v = ((base >> shift) & 0xFF) * light;
        shaded |= static_cast<std::uint32_t>(std::clamp(v, 0.0, 255.0)) << shift;
      }
      canvas.Blend(x, y, shaded, static_cast<int>(edge * 255));
      const double hx = dx + r * 0.35, hy = dy + r * 0.35, h = std::sqrt(hx * hx + hy * hy);
      if (h < r * 0.25) canvas.Blend(x, y, 0xFFFFFF, static_cast<int>((1 - h / (r * 0.25)) * 200 * edge));
    }
  }
}

// A vertical gradient from top to bottom with a soft light at (lx, ly).
void FillBackground(Canvas& canvas, std::uint32_t top, std::uint32_t bottom, double lx, double ly, double radius) {
  for (int y = 0; y < canvas.height; ++y) {
    const double t = static_cast<double>(y) / (canvas.height - 1);
    for (int x = 0; x < canvas.width; ++x) {
      const double dx = x - lx, dy = y - ly;
      // The glow peaks at 0.45, where a channel is scaled by 1.45 and raised by 18: 16 becomes
      // 41.2, stored as 41.
      const double glow = std::exp(-(dx * dx + dy * dy) / (radius * radius)) * 0.45;
      std::uint32_t p = 0xFF000000u;
      for (int shift = 0; shift <= 16; shift += 8) {
        const double a = (top >> shift) & 0xFF, b = (bottom >> shift) & 0xFF;
        const double v = (a + (b - a) * t) * (1 + glow) + 40 * glow;
        p |= static_cast<std::uint32_t>(std::clamp(v, 0.0, 255.0)) << shift;
      }
      (*canvas.argb)[static_cast<std::size_t>(y * canvas.width + x)] = p;
    }
  }
}

HallPicture Picture(const char* name, int width, int height) {
  return HallPicture{name, width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width * height))};
}

}  // namespace

std::vector<HallPicture> SplashPictures() {
  std::vector<HallPicture> out;
  {
    HallPicture p = Picture("Norvane.tga", 220, 176);
    Canvas c{p.width, p.height, &p.argb};
    FillBackground(c, 0x101826, 0x02040A, 110, 70, 90);
    DrawBall(c, 110, 62, 26, 0x1E5AC8, false);
    DrawCentred(c, kTitleFont, kTitleSize, "NORVANE", 100, 0xE8ECF4, 2);
    DrawCentred(c, kCaptionFont, kCaptionSize, "presents", 134, 0x9AA8C0, 0);
    out.push_back(p);
  }
  {
    HallPicture p = Picture("Copyright.tga", 220, 176);
    Canvas c{p.width, p.height, &p.argb};
    FillBackground(c, 0x0C4A26, 0x03180B, 110, 60, 110);
    static const struct {
      double x, y;
      std::uint32_t rgb;
      bool stripe;
    } kBalls[] = {{78, 44, 0xE8C020, false}, {96, 34, 0x2050C8, true}, {114, 44, 0xC82020, false},
                  {132, 34, 0x7A2A9A, true}, {150, 44, 0x202020, false}};
    // Neighbouring centres are about 20.6 pixels apart, just over two radii, so the zigzag row
    // looks closely packed.
    for (const auto& b : kBalls) DrawBall(c, b.x, b.y, 10, b.rgb, b.stripe);
    DrawCentred(c, kTitleFont, kTitleSize, "Feltmoor", 66, 0xF4E8B8, 2);
    DrawCentred(c, kCaptionFont, kCaptionSize, "Copyright (c) Norvane.", 122, 0xD0E0D0, 0);
    DrawCentred(c, kCaptionFont, kCaptionSize, "All rights reserved.", 138, 0xD0E0D0, 0);
    out.push_back(p);
  }
  return out;
}

void DrawTitleCard(const std::string& title, const std::string& caption, std::uint32_t tint, int frame, int frames,
                   int width, int height, std::vector<std::uint32_t>* argb) {
  // Sizing comes before data() is taken below, since assign may move the buffer.
  argb->assign(static_cast<std::size_t>(width * height), 0);
  Canvas c{width, height, argb};
  const double t = frames > 1 ? static_cast<double>(frame) / (frames - 1) : 0;
  // The masks drop bits shifted in from the neighbouring channel: 0x1E5AC8 gives 0x071632 and
  // 0x01050C.
  const std::uint32_t dark = ((tint >> 2) & 0x3F3F3F), deep = ((tint >> 4) & 0x0F0F0F);
  FillBackground(c, dark, deep, width * (0.2 + 0.6 * t), height * 0.35, width * 0.5);
  // The title slides in from the right and settles by a third of the way.
  const double settle = std::min(1.0, t * 3);
  // Fast at first, then slowing: at t = 1/6 settle is 0.5 and ease 0.75, so a quarter of the width
  // is left to travel.
  const double ease = 1 - (1 - settle) * (1 - settle);
  const PixelTarget target{width, height, argb->data()};
  const int tw = PictureTextWidth(title, kTitleFont, kTitleSize);
  const int x = static_cast<int>((width - tw) / 2 + (1 - ease) * width);
  DrawPictureText(target, x + 2, height / 4 + 2, title, kTitleFont, kTitleSize, 0x000000);
  DrawPictureText(target, x, height / 4, title, kTitleFont, kTitleSize, 0xF4ECD0);
  // The caption fades in once the title has settled.
  if (t > 0.4 && !caption.empty()) {
    const int opacity = static_cast<int>(std::min(1.0, (t - 0.4) * 4) * 255);
    DrawPictureText(target, (width - PictureTextWidth(caption, kCaptionFont, kCaptionSize)) / 2,
                    height / 4 + PictureTextHeight(kTitleFont, kTitleSize) + 6, caption, kCaptionFont, kCaptionSize,
                    0xE0E0E0, opacity);
  }
  // A ball rolls across the lower third, its stripe turning.
  const double r = height / 12.0;
  // The centre runs from -r to width + r, so the ball enters and leaves completely.
  const double bx = -r + (width + 2 * r) * t, by = height * 0.78;
  DrawBall(c, bx, by, r, tint, (frame / 3) % 2 == 0);
}
