/*
 * Paints a fixed set of pictures in memory, working from coordinates and colour tables. Each
 * builder starts with Blank, lays shapes on with Fill and Ellipse from back to front, and returns
 * the result; CareerPictures gathers them in a fixed order. Fill and Ellipse overwrite pixels
 * without blending, so the order of the calls decides what shows, and drawing with 0 cuts a
 * transparent hole. Pixels are 0xAARRGGBB, row after row, while the colour tables hold no alpha: a
 * table colour needs Shade or 0xFF000000 added before it is drawn. Variation comes from Hash, not
 * a random generator, so each run paints the same pictures.
 */
#include "tools/content/career_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "game/roster.h"
#include "tools/content/picture_text.h"

namespace {

constexpr int kScreenWidth = 220;
constexpr int kScreenHeight = 176;

// Edges in map pixels. The drawing code uses only the centre and the half-width and half-height
// derived from them.
struct Rect {
  int l, t, r, b;
};

// A hall icon's place on the map: 16.16 fractions, x of 220 across and y of 176 down.
Rect IconRect(int l, int t, int r, int b) {
  // The shift drops the fraction. For hall 0, 48407 * 220 >> 16 is 162 and 53173 * 220 >> 16 is
  // 178, so the icon is 16 pixels wide, the width HallIcon draws. Fractions up to 65536 keep the
  // products well inside an int.
  return Rect{(l * kScreenWidth) >> 16, (t * kScreenHeight) >> 16, (r * kScreenWidth) >> 16, (b * kScreenHeight) >> 16};
}

// Halls 0-5: where the map shows their icons.
const Rect kIconRects[6] = {
    IconRect(48407, 47104, 53173, 53061), IconRect(55556, 37422, 60322, 43380), IconRect(54365, 26251, 59131, 32209),
    IconRect(44236, 22528, 49003, 28485), IconRect(35300, 31464, 40066, 37422), IconRect(34704, 47104, 39470, 53061),
};

// This table, kSelectNames, kHallColours and kIconRects are all indexed by hall number, so a
// change of order has to be made in all four.
const char* const kHallTitles[6] = {"The Garage", "The Hawg Pen", "The Pit Stop",
                                    "Deep Pockets", "Hard Times", "The Beach House"};
const char* const kSelectNames[6] = {"SelectGarage.tga", "SelectHawgPen.tga", "SelectPitStop.tga",
                                     "SelectDeepPockets.tga", "SelectHardTimes.tga", "SelectBeachHouse.tga"};
const std::uint32_t kHallColours[6] = {0x8A8A86, 0x8C5A30, 0xC83030, 0x3C4C8C, 0x5A6A4A, 0x3C9CC0};

// Unsigned arithmetic wraps, which the mixing relies on. The shifts fold high bits into the low
// ones, where callers take their values with & and %. A change to any constant alters the map's
// texture and the portraits.
std::uint32_t Hash(std::uint32_t a, std::uint32_t b) {
  std::uint32_t h = a * 374761393u + b * 668265263u + 0x9E3779B9u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

// Clamping keeps a channel from spilling into its neighbour when added noise takes it below 0 or
// above 255. The result is opaque.
std::uint32_t Rgb(int r, int g, int b) {
  return 0xFF000000u | (static_cast<std::uint32_t>(std::clamp(r, 0, 255)) << 16) |
         (static_cast<std::uint32_t>(std::clamp(g, 0, 255)) << 8) | static_cast<std::uint32_t>(std::clamp(b, 0, 255));
}

// Scales each channel and drops any alpha passed in: 0x8A8A86 at 70 gives 96, 96, 93, which is
// 0xFF60605D. Above 100 it brightens up to the clamp. The arithmetic is unsigned, so percent must
// not be negative.
std::uint32_t Shade(std::uint32_t rgb, int percent) {
  return Rgb(((rgb >> 16) & 0xFF) * percent / 100, ((rgb >> 8) & 0xFF) * percent / 100, (rgb & 0xFF) * percent / 100);
}

HallPicture Blank(const std::string& name, int w, int h, std::uint32_t argb) {
  return HallPicture{name, w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w) * h, argb)};
}

// The right and bottom edges are exclusive, so l = 7, r = 9 paints columns 7 and 8. Parts outside
// the picture are clipped, and an empty or reversed range paints nothing.
void Fill(HallPicture& p, int l, int t, int r, int b, std::uint32_t argb) {
  for (int y = std::max(t, 0); y < std::min(b, p.height); ++y)
    for (int x = std::max(l, 0); x < std::min(r, p.width); ++x) p.argb[static_cast<std::size_t>(y) * p.width + x] = argb;
}

// An ellipse centred at (cx, cy) with radii rx, ry (in pixel units, centres at +0.5).
void Ellipse(HallPicture& p, double cx, double cy, double rx, double ry, std::uint32_t argb) {
  // Visits the whole picture, so a shape reaching past an edge needs no clipping; Portrait centres
  // the shoulders below the last row this way. The radii must not be zero.
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      if (dx * dx + dy * dy <= 1.0) p.argb[static_cast<std::size_t>(y) * p.width + x] = argb;
    }
}

HallPicture CareerMap() {
  HallPicture map = Blank("CareerMap.tga", kScreenWidth, kScreenHeight, 0);
  // Sea to the west and south, land with a little texture, a coast road.
  for (int y = 0; y < map.height; ++y)
    for (int x = 0; x < map.width; ++x) {
      // The two sines move the shoreline between x = 68 and x = 100. Rows 169 to 175 are sea
      // whatever x is.
      const double coast = 84 + 10 * std::sin(y * 0.09) + 6 * std::sin(y * 0.23 + 1.0);
      // Noise from -8 to 7, fixed for each pixel.
      const int n = static_cast<int>(Hash(x, y) & 15) - 8;
      std::uint32_t c = x < coast || y > 168 ? Rgb(30 + n / 2, 70 + n, 120 + n) : Rgb(96 + n, 118 + n, 62 + n / 2);
      map.argb[static_cast<std::size_t>(y) * map.width + x] = c;
    }
  // Roads joining the halls in the order they open.
  for (int h = 0; h + 1 < 6; ++h) {
    const Rect& a = kIconRects[h];
    const Rect& b = kIconRects[h + 1];
    const double ax = (a.l + a.r) / 2.0, ay = (a.t + a.b) / 2.0, bx = (b.l + b.r) / 2.0, by = (b.t + b.b) / 2.0;
    // The halls lie less than 200 pixels apart, so each step is shorter than a pixel and the 2 by
    // 2 dabs join into an unbroken line.
    for (int s = 0; s <= 200; ++s) {
      const double t = s / 200.0;
      const int x = static_cast<int>(ax + (bx - ax) * t), y = static_cast<int>(ay + (by - ay) * t);
      Fill(map, x - 1, y - 1, x + 1, y + 1, Rgb(196, 180, 140));
    }
  }
  // A spot under each hall's icon.
  for (int h = 0; h < 6; ++h) {
    const Rect& r = kIconRects[h];
    // The dark disc goes first and reaches two pixels beyond the coloured one, which leaves a rim.
    Ellipse(map, (r.l + r.r) / 2.0, (r.t + r.b) / 2.0, (r.r - r.l) / 2.0 + 3, (r.b - r.t) / 2.0 + 3, Rgb(40, 30, 20));
    Ellipse(map, (r.l + r.r) / 2.0, (r.t + r.b) / 2.0, (r.r - r.l) / 2.0 + 1, (r.b - r.t) / 2.0 + 1,
            kHallColours[h] | 0xFF000000u);
  }
  return map;
}

HallPicture SelectPicture(int hall) {
  HallPicture p = Blank(kSelectNames[hall], 96, 64, 0);
  const std::uint32_t base = kHallColours[hall];
  // A vertical gradient: 40 percent of the hall's colour in the top row, 103 percent in the bottom
  // one.
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) p.argb[static_cast<std::size_t>(y) * p.width + x] = Shade(base, 40 + y);
  // The hall's front: a wall, a door and a sign board.
  Fill(p, 14, 20, 82, 58, Shade(base, 70));
  Fill(p, 40, 36, 56, 58, Rgb(40, 28, 20));
  Fill(p, 10, 4, 86, 20, Rgb(20, 20, 24));
  DrawPictureTextCentred(p, 6, kHallTitles[hall], PictureFont::SansBold, 9, 0xFFE070);
  return p;
}

HallPicture HallIcon(int hall) {
  // Halls count from 0, but the file name and the number drawn count from 1: hall 0 is
  // "1_small.tga".
  HallPicture p = Blank(std::to_string(hall + 1) + "_small.tga", 16, 16, 0);
  Ellipse(p, 8, 8, 8, 8, Rgb(20, 20, 20));
  Ellipse(p, 8, 8, 7, 7, kHallColours[hall] | 0xFF000000u);
  Ellipse(p, 8, 8, 5, 5, Rgb(250, 250, 240));
  const std::string number = std::to_string(hall + 1);
  DrawPictureText(p, (16 - PictureTextWidth(number, PictureFont::SansBold, 9)) / 2, 2, number, PictureFont::SansBold, 9,
                  0x101010);
  return p;
}

HallPicture LockedRoom() {
  HallPicture p = Blank("LockedRoom.tga", 16, 16, 0);
  Ellipse(p, 8, 6, 5, 5, Rgb(150, 150, 160));
  // Drawing with 0 clears the inside of the shackle. It has to come before the body, because the
  // hole reaches down to row 8 and the body starts at row 7.
  Ellipse(p, 8, 6, 3, 3, 0);
  Fill(p, 2, 7, 14, 16, Rgb(200, 160, 40));
  Fill(p, 7, 10, 9, 14, Rgb(40, 30, 10));
  return p;
}

// A ring of light round a focused icon; its centre is clear, so the icon shows through.
HallPicture Glow() {
  HallPicture p = Blank("Glow.tga", 24, 24, 0);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) {
      const double d = std::hypot(x + 0.5 - 12, y + 0.5 - 12);
      // Full strength 10 pixels from the centre, falling to nothing 2.5 pixels to either side: at
      // 11.25 the ring is 0.5 and the alpha 128.
      const double ring = 1.0 - std::min(std::abs(d - 10.0) / 2.5, 1.0);
      const int a = static_cast<int>(ring * 255 + 0.5);
      p.argb[static_cast<std::size_t>(y) * 24 + x] = (static_cast<std::uint32_t>(a) << 24) | 0xFFF080;
    }
  return p;
}

// A head and shoulders, the features drawn from the roster row.
HallPicture Portrait(int row) {
  // One hash per row supplies all the features, each from its own shift, so a row keeps its face
  // from run to run. Some bit ranges overlap, which ties those features together.
  const std::uint32_t h = Hash(static_cast<std::uint32_t>(row), 77);
  const std::uint32_t skins[5] = {0xF1C8A0, 0xD9A077, 0xB07850, 0x8C5A38, 0x5E3A22};
  const std::uint32_t hairs[6] = {0x1E1610, 0x4A3018, 0x8A5A28, 0xC8A050, 0x8C8C8C, 0xA03018};
  const std::uint32_t skin = skins[h % 5], hair = hairs[(h >> 3) % 6];
  const std::uint32_t shirt = Rgb(40 + static_cast<int>((h >> 6) & 0x7F), 40 + static_cast<int>((h >> 13) & 0x7F),
                                  40 + static_cast<int>((h >> 20) & 0x7F));
  // The nickname becomes the member name, so renaming someone in the roster renames the picture
  // too.
  HallPicture p = Blank(std::string(rosterTable[row].nickname) + ".tga", 48, 64, 0);
  const int bgTone = 30 + static_cast<int>((h >> 24) & 0x3F);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 48; ++x) p.argb[static_cast<std::size_t>(y) * 48 + x] = Rgb(bgTone, bgTone + y / 4, bgTone + 20);
  Ellipse(p, 24, 66, 22, 16, shirt);                          // shoulders
  Fill(p, 20, 40, 28, 52, Shade(skin, 90) | 0xFF000000u);    // neck
  // Half-widths of 11 to 14 and half-heights of 15 to 17 pixels.
  const double faceW = 11 + (h >> 9) % 4, faceH = 15 + (h >> 11) % 3;
  const int hairStyle = static_cast<int>((h >> 15) % 4);
  // Long hair goes under the face, which then covers its middle; the cap of hair for styles 1 and
  // 3 goes on after the face. Style 0 draws no hair.
  if (hairStyle == 3) Ellipse(p, 24, 30, faceW + 4, faceH + 6, hair | 0xFF000000u);  // long hair behind
  Ellipse(p, 24, 28, faceW, faceH, skin | 0xFF000000u);
  if (hairStyle == 1 || hairStyle == 3) Ellipse(p, 24, 17, faceW + 1, 8, hair | 0xFF000000u);
  if (hairStyle == 2) Fill(p, 24 - static_cast<int>(faceW), 11, 24 + static_cast<int>(faceW), 17, hair | 0xFF000000u);
  // Nose, moustache and mouth are placed from eyeY, so the features move up or down together.
  const int eyeY = 27 + static_cast<int>((h >> 17) % 3), eyeGap = 5 + static_cast<int>((h >> 19) % 2);
  Ellipse(p, 24 - eyeGap, eyeY, 2.2, 1.6, Rgb(250, 250, 250));
  Ellipse(p, 24 + eyeGap, eyeY, 2.2, 1.6, Rgb(250, 250, 250));
  Ellipse(p, 24 - eyeGap, eyeY, 1, 1, Rgb(30, 30, 40));
  Ellipse(p, 24 + eyeGap, eyeY, 1, 1, Rgb(30, 30, 40));
  Fill(p, 23, eyeY + 2, 25, eyeY + 6, Shade(skin, 80) | 0xFF000000u);  // nose
  const int mouthW = 3 + static_cast<int>((h >> 21) % 4);
  Fill(p, 24 - mouthW, eyeY + 9, 24 + mouthW, eyeY + 10, Rgb(120, 40, 40));
  if ((h >> 23) & 1) Fill(p, 24 - mouthW - 1, eyeY + 7, 24 + mouthW + 1, eyeY + 8, hair | 0xFF000000u);  // moustache
  return p;
}

}  // namespace

std::vector<HallPicture> CareerPictures() {
  std::vector<HallPicture> pictures;
  pictures.push_back(CareerMap());
  for (int hall = 0; hall < 6; ++hall) pictures.push_back(SelectPicture(hall));
  for (int hall = 0; hall < 6; ++hall) pictures.push_back(HallIcon(hall));
  pictures.push_back(LockedRoom());
  pictures.push_back(Glow());
  // The bound is inclusive: rows 0 to 116 make 117 portraits, and rosterTable must have at least
  // that many rows.
  for (int row = 0; row <= 116; ++row) pictures.push_back(Portrait(row));
  return pictures;
}
