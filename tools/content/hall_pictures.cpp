// Procedural hall pictures.
#include "tools/content/hall_pictures.h"

#include <algorithm>
#include <cmath>

namespace {

struct Rgb {
  int r, g, b;
};

// Clamping happens here, so Scale and Jitter may leave channels below 0 or above 255 until a
// colour is packed. Alpha ends up in the top byte, then red, green and blue.
std::uint32_t Pack(Rgb c, int alpha = 255) {
  auto clamp = [](int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); };
  return (clamp(alpha) << 24) | (clamp(c.r) << 16) | (clamp(c.g) << 8) | clamp(c.b);
}

Rgb Scale(Rgb c, int percent) { return Rgb{c.r * percent / 100, c.g * percent / 100, c.b * percent / 100}; }
Rgb Mix(Rgb a, Rgb b, int t) {  // t of 256 toward b
  return Rgb{a.r + (b.r - a.r) * t / 256, a.g + (b.g - a.g) * t / 256, a.b + (b.b - a.b) * t / 256};
}

// A small deterministic hash noise, 0..255.
int Noise(int x, int y, int seed) {
  // Unsigned arithmetic makes the wrap-around well defined, so the same x, y and seed give the
  // same value on each run.
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<int>((h ^ (h >> 16)) & 0xFF);
}

// One offset goes to all three channels, which varies the brightness and keeps the tint. With
// amount 10 the offset runs from -10 to 9.
Rgb Jitter(Rgb c, int x, int y, int seed, int amount) {
  int n = Noise(x, y, seed) - 128;
  return Rgb{c.r + n * amount / 128, c.g + n * amount / 128, c.b + n * amount / 128};
}

// The colours and pattern choices that set one hall apart; Wall, Floor and Ceiling read them.
// featureColour is used only on wall 0.
struct HallStyle {
  const char* name;
  Rgb wall, trim, wainscot, ceiling;
  int floorKind;  // 0 planks, 1 tiles, 2 carpet, 3 concrete
  Rgb floorA, floorB;
  int feature;    // 0 window, 1 door, 2 neon sign, 3 dartboard
  Rgb featureColour;
};

const HallStyle kHalls[kHallCount] = {
    {"Garage", {120, 118, 110}, {70, 70, 74}, {86, 84, 80}, {60, 60, 62}, 3, {110, 110, 108}, {90, 90, 90}, 1, {140, 40, 30}},
    {"HawgPen", {122, 84, 52}, {70, 44, 26}, {92, 60, 34}, {54, 38, 26}, 0, {128, 86, 48}, {100, 64, 36}, 3, {30, 120, 40}},
    {"PitStop", {150, 150, 156}, {200, 40, 40}, {60, 60, 66}, {70, 70, 76}, 1, {220, 220, 220}, {30, 30, 30}, 2, {255, 60, 40}},
    {"DeepPockets", {60, 70, 110}, {180, 150, 80}, {70, 46, 36}, {40, 40, 60}, 2, {120, 24, 30}, {90, 16, 24}, 0, {150, 190, 230}},
    {"HardTimes", {96, 104, 84}, {50, 50, 40}, {70, 64, 50}, {46, 46, 40}, 0, {96, 72, 50}, {74, 56, 40}, 2, {60, 220, 255}},
    {"BeachHouse", {214, 200, 160}, {240, 240, 232}, {120, 170, 190}, {200, 196, 180}, 0, {200, 170, 120}, {176, 146, 100}, 0, {120, 200, 240}},
};

// An upright wall picture (x along the wall seen from inside, y down from the
// top), stored transposed as the room maps it.
HallPicture Wall(const HallStyle& s, int number, int seed) {
  const int n = 64;
  std::vector<std::uint32_t> upright(n * n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Bands from the top: 4 rows of trim, the wall field down to row 39, 2 rows of trim,
      // wainscot down to row 58 with a darker groove every 16 texels, and a 5-row skirting.
      Rgb c;
      if (y < 4) c = s.trim;
      else if (y < 40) c = Jitter(s.wall, x, y, seed, 10);
      else if (y == 40 || y == 41) c = s.trim;
      else if (y < 59) c = Jitter(x % 16 == 0 ? Scale(s.wainscot, 75) : s.wainscot, x, y, seed + 1, 8);
      else c = Scale(s.trim, 80);
      // A picture rail motif: small frames along the field.
      if (y >= 14 && y < 30 && (x % 32 == 8 || x % 32 == 23) && number != 0) c = Scale(s.trim, 90);
      // Closes the frames at top and bottom. Each is 16 x 16 texels, at x 8-23 and 40-55. Wall 0
      // goes without, as its feature takes that space.
      if ((y == 14 || y == 29) && x % 32 >= 8 && x % 32 <= 23 && number != 0) c = Scale(s.trim, 90);
      upright[static_cast<std::size_t>(y * n + x)] = Pack(c);
    }
  if (number == 0) {
    // The wall the players face: its feature.
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        Rgb c;
        // Stays false outside the feature's shape, so the wall painted in the first pass remains
        // there.
        bool set = false;
        switch (s.feature) {
          case 0:  // window with a cross bar
            if (x >= 18 && x < 46 && y >= 8 && y < 36) {
              set = true;
              // The blend toward white grows with y, from 36/256 at row 9 to 136/256 at row 34, so
              // the pane gets lighter downwards.
              c = (x == 18 || x == 45 || y == 8 || y == 35 || x == 31 || y == 21) ? s.trim : Mix(s.featureColour, Rgb{255, 255, 255}, y * 4);
            }
            break;
          case 1:  // door
            // The door ends at row 58, just above the skirting, and so has no frame along the
            // bottom.
            if (x >= 22 && x < 42 && y >= 10 && y < 59) {
              set = true;
              c = (x == 22 || x == 41 || y == 10) ? Scale(s.featureColour, 60) : Jitter(s.featureColour, x, y, seed + 2, 8);
              if (x == 38 && y == 36) c = Rgb{230, 200, 60};
            }
            break;
          case 2: {  // neon sign: a glowing ring with a bar
            // Squared distances avoid a root: 100 to 144 is a ring of radius 10 to 12 around (32,
            // 22). The bar is 3 rows high and sticks out 2 texels on either side.
            int dx = x - 32, dy = y - 22, r2 = dx * dx + dy * dy;
            if ((r2 >= 100 && r2 <= 144) || (dy >= -1 && dy <= 1 && dx >= -14 && dx <= 14)) {
              set = true;
              c = s.featureColour;
            }
            break;
          }
          default: {  // dartboard
            int dx = x - 32, dy = y - 22, r2 = dx * dx + dy * dy;
            if (r2 <= 144) {
              set = true;
              // Rings are 3 texels wide: a distance of 7 gives ring 2. Ring 4 holds only texels at
              // exactly 12.
              int ring = static_cast<int>(std::sqrt(static_cast<double>(r2))) / 3;
              // Crossing an axis or a diagonal flips one of the three tests, so the eight
              // 45-degree sectors alternate between 0 and 1.
              int sector = ((dx > 0) ^ (dy > 0) ^ (std::abs(dx) > std::abs(dy))) ? 1 : 0;
              c = r2 <= 2 ? Rgb{200, 30, 30} : ((ring + sector) & 1) ? Rgb{20, 20, 20} : Rgb{230, 220, 190};
              // Rings 2 and 3, distances 6 up to 12, swap black and cream for red and the hall's
              // feature colour. The bull's-eye lies in ring 0 and is not touched.
              if (ring == 2 || ring == 3) c = ((ring + sector) & 1) ? Rgb{200, 30, 30} : s.featureColour;
            }
            break;
          }
        }
        if (set) upright[static_cast<std::size_t>(y * n + x)] = Pack(c);
      }
  }
  // The transposing copy comes last, so all the painting above can work in upright coordinates.
  // Upright texel (x 5, y 10) ends up at row 5, column 10.
  HallPicture p{"Wall" + std::to_string(number) + ".tga", n, n, std::vector<std::uint32_t>(n * n)};
  // stored(row i, column j) = upright(x = i, y = j)
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) p.argb[static_cast<std::size_t>(i * n + j)] = upright[static_cast<std::size_t>(j * n + i)];
  return p;
}

HallPicture Floor(const HallStyle& s, int seed) {
  const int n = 64;
  HallPicture p{"Floor.tga", n, n, std::vector<std::uint32_t>(n * n)};
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      Rgb c;
      switch (s.floorKind) {
        case 0: {  // planks: 8 texels wide, staggered joints
          // Multiplying by 23 spreads the joints so that neighbouring planks don't line up: planks
          // 0 to 3 have theirs at rows 0, 23, 46 and 5.
          int plank = x / 8, joint = (plank * 23) % 64;
          // Halving x gives two adjacent columns the same noise, which makes the grain two texels
          // wide.
          c = (x % 8 == 0 || y == joint) ? Scale(s.floorB, 70) : Jitter((plank & 1) ? s.floorA : s.floorB, x / 2, y, seed, 10);
          break;
        }
        case 1:  // tiles
          // Joints lie on the first row and column of each 16-texel tile. Four tiles fit each way,
          // an even number, so the chequer continues unbroken where the picture repeats.
          c = (x % 16 == 0 || y % 16 == 0) ? Scale(s.floorB, 60) : (((x / 16) + (y / 16)) & 1) ? s.floorA : s.floorB;
          c = Jitter(c, x, y, seed, 4);
          break;
        case 2:  // carpet with a small diamond pattern
          // Points whose horizontal and vertical distances from the cell centre add up to 6 form a
          // diamond outline, one in each 16 x 16 cell. Scaling by 140 brightens it, and Pack
          // limits the result.
          c = ((std::abs((x % 16) - 8) + std::abs((y % 16) - 8)) == 6) ? Scale(s.floorA, 140) : Jitter(s.floorA, x, y, seed, 12);
          break;
        default:  // concrete
          c = Jitter(s.floorA, x, y, seed, 14);
          // Draws thin slanting lines: x + 2y stays constant when a step down goes with two steps
          // left.
          if ((x + 2 * y) % 61 == 0) c = Scale(s.floorB, 80);
          break;
      }
      p.argb[static_cast<std::size_t>(y * n + x)] = Pack(c);
    }
  return p;
}

HallPicture Ceiling(const HallStyle& s, int seed) {
  const int n = 64;
  HallPicture p{"Ceiling.tga", n, n, std::vector<std::uint32_t>(n * n)};
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      Rgb c = Jitter(s.ceiling, x, y, seed, 6);
      // Lines fall on 0, 21, 42 and 63, which divides the ceiling into 3 x 3 panels. The lamp is
      // painted afterwards and covers part of the middle one.
      if (x % 21 == 0 || y % 21 == 0) c = Scale(s.ceiling, 80);
      // The lamp over the table: the centre cell of the 3 x 3 grid.
      if (x >= 24 && x < 40 && y >= 26 && y < 38) c = (x == 24 || x == 39 || y == 26 || y == 37) ? Rgb{60, 60, 50} : Rgb{255, 246, 210};
      p.argb[static_cast<std::size_t>(y * n + x)] = Pack(c);
    }
  return p;
}

// Cloth on the left half (columns 0-63), rail wood on the right (64-127).
HallPicture Cloth(int seed) {
  const int n = 128;
  HallPicture p{"Table.tga", n, n, std::vector<std::uint32_t>(n * n)};
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      Rgb c;
      if (x < 64) {
        c = Jitter(Rgb{0x1C, 0x7A, 0x3C}, x, y, seed, 6);
      } else {
        // The first term, 0 to 15, is constant down 9-texel columns. The second is a zigzag of 0
        // to 9 with a period of 18 rows, shifted by up to 7 rows for every 5 columns. With the -4
        // the grain lies between -4 and 20.
        int grain = Noise(x / 9, 0, seed + 5) / 16 + std::abs(((y + Noise(x / 5, 1, seed) / 32) % 18) - 9) - 4;
        // Red takes the full grain, green half and blue none, so lighter streaks also turn warmer.
        // Dividing y by 4 stretches the noise along the column.
        c = Jitter(Rgb{0x6E + grain, 0x3A + grain / 2, 0x1C}, x, y / 4, seed + 3, 6);
      }
      p.argb[static_cast<std::size_t>(y * n + x)] = Pack(c);
    }
  return p;
}

// Pocket picture in texels 0-31 x 0-31 (keyed outside the hole), dark wood elsewhere.
HallPicture Alternate(int seed) {
  const int n = 64;
  HallPicture p{"TableAlt.tga", n, n, std::vector<std::uint32_t>(n * n)};
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      std::uint32_t v;
      if (x < 32 && y < 32) {
        // 15.5 is the middle of texels 0 to 31, so the hole comes out symmetrical. The dark hole
        // reaches radius 11 and a brown rim 12.2.
        double dx = x - 15.5, dy = y - 15.5, r = std::sqrt(dx * dx + dy * dy);
        if (r <= 11.0) v = Pack(Rgb{8, 8, 8});
        else if (r <= 12.2) v = Pack(Rgb{70, 40, 22});
        else v = 0;  // alpha 0: the cloth below shows
      } else {
        v = Pack(Jitter(Rgb{0x3C, 0x20, 0x10}, x, y / 3, seed, 8));
      }
      p.argb[static_cast<std::size_t>(y * n + x)] = v;
    }
  return p;
}

// 5 x 7 digits, one row a byte (bit 4 = left column).
const std::uint8_t kDigits[10][7] = {
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}};

// A shade-table number as the 8-bit shade-code format reads it back.
std::uint32_t ShadeCode(int v) {
  // Takes 0 to 63. Equal red and blue mark the lower half, red one above blue the upper: 12 gives
  // 96 and 96, 63 gives red 249 and blue 248. The shift by 3 keeps the blue value even in both
  // cases.
  if (v <= 31) return 0xFF000000u | (static_cast<std::uint32_t>(v << 3) << 16) | static_cast<std::uint32_t>(v << 3);
  const std::uint32_t b = static_cast<std::uint32_t>((v - 32) << 3);
  return 0xFF000000u | ((b + 1) << 16) | b;
}

// The number decals: ball n's 32 x 32 cell at (32 (n mod 4), 32 (n div 4)).
HallPicture Numbers() {
  const int n = 128;
  HallPicture p{"Numbers.tga", n, n, std::vector<std::uint32_t>(n * n)};
  for (int ball = 0; ball < 16; ++ball) {
    const int x0 = 32 * (ball % 4), y0 = 32 * (ball / 4);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const double dx = x - 15.5, dy = y - 15.5, r2 = dx * dx + dy * dy;
        // The value around the disc. For balls 9 and up it equals the disc's own 31, so only their
        // digits stand out.
        int v = ball >= 9 ? 31 : 63;
        if (ball == 0) {
          // Ball 0 has no number, just a dot of radius 3.
          v = r2 <= 9.0 ? 12 : 63;
        } else if (r2 <= 11.5 * 11.5) {
          v = 31;
          // The number: 5 x 7 digits doubled, two side by side for 10-15.
          const int digits = ball >= 10 ? 2 : 1;
          // Two digits need 10 + 2 + 10 texels and start at 5, a single one at 11, so both are
          // centred on 16.
          const int width = digits == 2 ? 22 : 10, left = 16 - width / 2, top = 9;
          const int gx = x - left, gy = y - top;
          if (gx >= 0 && gx < width && gy >= 0 && gy < 14) {
            int d = digits == 2 ? (gx < 10 ? ball / 10 : ball % 10) : ball;
            // The two gap columns, gx 10 and 11, become -2 and -1 and fail the test below. For
            // ball 12, gx 13 is column 1 of the units digit and halves to the glyph's leftmost
            // column.
            int cx = digits == 2 ? (gx < 10 ? gx : gx - 12) : gx;
            if (cx >= 0 && cx < 10 && ((kDigits[d][gy / 2] >> (4 - cx / 2)) & 1)) v = 0;
          }
        }
        p.argb[static_cast<std::size_t>((y0 + y) * n + x0 + x)] = ShadeCode(v);
      }
  }
  return p;
}

std::uint32_t Value8(int v) { return 0xFF000000u | static_cast<std::uint32_t>(std::clamp(v, 0, 255)); }

// Light map: intensity of a sphere lit from the upper left front, 0-223
// diffuse, 224 and up the highlight.
HallPicture LightMap(int number) {
  // The number goes only into the file name; the texels are the same for each light map.
  HallPicture p{"BallLightMap" + std::to_string(number) + ".tga", 32, 32, std::vector<std::uint32_t>(32 * 32)};
  double L[3] = {-0.45, -0.55, 0.70}, H[3];
  double ll = std::sqrt(L[0] * L[0] + L[1] * L[1] + L[2] * L[2]);
  for (double& c : L) c /= ll;
  // The half vector between the light and a viewer straight ahead on +z. L must already have unit
  // length here, or the highlight would shift toward one of the two.
  H[0] = L[0];
  H[1] = L[1];
  H[2] = L[2] + 1.0;
  double hl = std::sqrt(H[0] * H[0] + H[1] * H[1] + H[2] * H[2]);
  for (double& c : H) c /= hl;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      double nx = (x - 15.5) / 16.0, ny = (y - 15.5) / 16.0, r2 = nx * nx + ny * ny;
      // Texels past the rim are pulled back onto it along their radius, which keeps the root below
      // real. The corner has r2 of about 1.88 and takes the normal at (0.70, 0.70).
      if (r2 > 0.98) {  // outside the disc: the rim's value
        double s = std::sqrt(0.98 / r2);
        nx *= s;
        ny *= s;
        r2 = 0.98;
      }
      double n[3] = {nx, ny, std::sqrt(1.0 - r2)};
      double d = n[0] * L[0] + n[1] * L[1] + n[2] * L[2];
      // 40 is the ambient floor for the side turned away from the light; facing it fully adds 183
      // and gives 223.
      int v = 40 + static_cast<int>(183.0 * (d > 0 ? d : 0));
      double h = n[0] * H[0] + n[1] * H[1] + n[2] * H[2], hp = 1.0;
      // The 30th power keeps the highlight small: it passes 0.35 only where h is above about
      // 0.966.
      for (int i = 0; i < 30; ++i) hp *= h > 0 ? h : 0;
      // Replaces the diffuse value and rises from 224 at the highlight's edge to 236 at its peak.
      if (hp > 0.35) v = 224 + static_cast<int>((hp - 0.35) / 0.65 * 12.0);
      p.argb[static_cast<std::size_t>(y * 32 + x)] = Value8(std::min(v, 236));
    }
  return p;
}

// The shadow: 112 (darkens to 14/32) out to radius 9, up to 248 at 12.5, 255 beyond.
HallPicture Shadow() {
  HallPicture p{"BallShadow.tga", 32, 32, std::vector<std::uint32_t>(32 * 32)};
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      double r = std::sqrt((x - 15.5) * (x - 15.5) + (y - 15.5) * (y - 15.5));
      // The ramp is linear: halfway, at radius 10.75, it gives 112 + 68 = 180. Beyond 12.5 the
      // value jumps from 248 to 255.
      int v = r <= 9.0 ? 112 : r <= 12.5 ? 112 + static_cast<int>((r - 9.0) / 3.5 * 136.0) : 255;
      p.argb[static_cast<std::size_t>(y * 32 + x)] = Value8(v);
    }
  return p;
}

}  // namespace

// Returns null for a number outside the table, so a caller can use it to test whether a hall
// exists.
const char* HallName(int hall) { return hall >= 0 && hall < kHallCount ? kHalls[hall].name : nullptr; }

// Sizes are 16.16 fixed point. The hall number isn't checked: anything below 3 gets the 16 x 32
// half size, anything else the larger one.
void HallTableSize(int hall, std::int32_t* halfWidth, std::int32_t* halfLength) {
  if (hall < 3) {
    *halfWidth = 16 << 16;
    *halfLength = 32 << 16;
  } else {
    *halfWidth = 1259520;   // 19.21875
    *halfLength = 2519040;  // 38.4375
  }
}

// The hall must be from 0 to kHallCount - 1, as it indexes the table directly. Seeds step by 16
// per hall, and the largest offset used is 12 (Cloth's seed + 5), so halls don't share noise.
// Numbers, light maps and shadow take no seed and come out the same for each hall.
std::vector<HallPicture> HallPictures(int hall) {
  const HallStyle& s = kHalls[hall];
  std::vector<HallPicture> out;
  for (int w = 0; w < 4; ++w) out.push_back(Wall(s, w, hall * 16 + w));
  out.push_back(Floor(s, hall * 16 + 5));
  out.push_back(Ceiling(s, hall * 16 + 6));
  out.push_back(Cloth(hall * 16 + 7));
  out.push_back(Alternate(hall * 16 + 8));
  out.push_back(Numbers());
  for (int m = 0; m < 6; ++m) out.push_back(LightMap(m));
  out.push_back(Shadow());
  return out;
}

HallPicture BallIcons() {
  static const Rgb kColours[8] = {{255, 255, 255}, {255, 255, 0}, {0, 0, 255},   {255, 0, 0},
                                  {189, 0, 189},   {255, 132, 0}, {0, 132, 132}, {173, 82, 82}};
  const int n = 44;
  // Starts fully transparent, so the texels skipped outside each disc stay see-through.
  HallPicture p{"Balls.tga", n, n, std::vector<std::uint32_t>(n * n, 0)};
  for (int ball = 0; ball < 16; ++ball) {
    const int x0 = 11 * (ball % 4), y0 = 11 * (ball / 4);
    // Balls 9 to 15 reuse the colours of 1 to 7: ball 11 takes entry 3, red.
    const Rgb colour = ball == 8 ? Rgb{23, 23, 23} : kColours[ball % 8 == 0 && ball != 0 ? 0 : ball % 8];
    for (int y = 0; y < 11; ++y)
      for (int x = 0; x < 11; ++x) {
        const int dx = x - 5, dy = y - 5, r2 = dx * dx + dy * dy;
        // Cuts an 11 x 11 cell to a disc: offset (5, 2) gives 29 and stays, (5, 3) gives 34 and
        // goes.
        if (r2 > 30) continue;
        Rgb c = colour;
        // Striped balls keep their colour in the five middle rows and are near white above and
        // below.
        if (ball >= 9) c = (y >= 3 && y <= 7) ? colour : Rgb{240, 240, 240};
        // Follows the stripe step so that the rim is darkened over both the colour and the white.
        if (r2 > 20) c = Scale(c, 60);
        if (ball == 8 && r2 == 0) c = Rgb{255, 255, 255};
        // A single highlight texel up and left of the centre. Ball 8 has a white centre texel
        // instead.
        if (dx == -2 && dy == -2 && ball != 8) c = Rgb{255, 255, 255};
        p.argb[static_cast<std::size_t>((y0 + y) * n + x0 + x)] = Pack(c);
      }
  }
  return p;
}
