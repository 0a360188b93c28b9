#include "tools/content/key_map_picture.h"

#include <cstdint>
#include <string>

#include "tools/content/picture_text.h"

namespace {

constexpr int kWidth = 220, kHeight = 176;

struct Cap {
  const char* name;
  int x0, x1;  // the label's span across the screen, 1/65536
  int row;     // 0, 1, 2: the three label rows; 3 the top (Talk), 4 the bottom (End),
               // 5 the first row below Talk's label
};

// The keys the labels stand for, in the labels' places.
const Cap kCaps[] = {
    {"*", 744, 12064, 0},    {"7", 10873, 22192, 0},   {"4", 21597, 32916, 0},    {"1", 32321, 43641, 0},
    {"Home", 41853, 53173, 5}, {"Soft 1", 53173, 65089, 5}, {"0", 744, 12064, 1},  {"8", 10873, 22192, 1},
    {"5", 21597, 32916, 1},  {"2", 32321, 43641, 1},   {"#", 744, 12064, 2},      {"9", 10873, 22192, 2},
    {"6", 21597, 32916, 2},  {"3", 32321, 43641, 2},   {"Back", 41853, 53173, 2}, {"Soft 2", 53769, 65089, 2},
    {"Talk", 48407, 59727, 3}, {"End", 47811, 59131, 4},
};

// The cap's top row for each row kind (the labels sit below at 30, 76, 122; Talk's and End's beside).
constexpr int kCapTop[6] = {15, 61, 107, 2, 150, 27};
constexpr int kCapHeight = 13;

void Fill(HallPicture& p, int l, int t, int r, int b, std::uint32_t c) {
  for (int y = t < 0 ? 0 : t; y < b && y < p.height; ++y)
    for (int x = l < 0 ? 0 : l; x < r && x < p.width; ++x) p.argb[static_cast<std::size_t>(y) * p.width + x] = c;
}

void CapAt(HallPicture& p, int cx, int top, const char* name) {
  const int w = PictureTextWidth(name, PictureFont::SansBold, 9) + 8;
  const int l = cx - w / 2, r = l + w;
  Fill(p, l, top, r, top + kCapHeight, 0xFF3A4A5Au);
  Fill(p, l, top, r, top + 1, 0xFF8FA3B8u);                           // lit top edge
  Fill(p, l, top + kCapHeight - 1, r, top + kCapHeight, 0xFF10161Cu);  // shadowed bottom edge
  DrawPictureText(p, l + 4, top + 1, name, PictureFont::SansBold, 9, 0xF0F4F8);
}

}  // namespace

HallPicture KeyMapPicture() {
  HallPicture p{"keys.tga", kWidth, kHeight, std::vector<std::uint32_t>(kWidth * kHeight)};
  // The handset's face: a dark gradient with a lighter keypad panel.
  for (int y = 0; y < kHeight; ++y) Fill(p, 0, y, kWidth, y + 1, 0xFF000000u | static_cast<std::uint32_t>(0x18 + y / 8) * 0x010101u);
  Fill(p, 2, 12, 218, 150, 0xFF202830u);
  for (const Cap& c : kCaps) {
    const int cx = ((c.x0 + c.x1) / 2 * kWidth) >> 16;
    const int top = kCapTop[c.row];
    // Talk and End sit left of their labels.
    const int x = c.row == 3 || c.row == 4 ? ((c.x0 * kWidth) >> 16) - 18 : cx;
    CapAt(p, x, top, c.name);
  }
  // The arrows: a four-way pad above their label.
  const int px = ((42449 + 65089) / 2 * kWidth) >> 16, py = 68;
  Fill(p, px - 14, py - 2, px + 14, py + 3, 0xFF3A4A5Au);
  Fill(p, px - 2, py - 8, px + 3, py + 9, 0xFF3A4A5Au);
  Fill(p, px - 1, py - 1, px + 2, py + 2, 0xFF8FA3B8u);
  return p;
}
