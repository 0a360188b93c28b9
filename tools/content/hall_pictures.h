// The pictures of each hall's archive that the table scene draws: the room's
// walls, floor and ceiling, the table's cloth/wood and pocket/underside
// atlases, and the balls' number decals (shade codes), light maps and shadow. Pixels are 0xAARRGGBB, rows top-down; all sizes are powers of two.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct HallPicture {
  std::string name;  // archive member, e.g. "Wall0.tga"
  int width, height;
  std::vector<std::uint32_t> argb;
};

// Halls 0-5 in the game's order.
constexpr int kHallCount = 6;
const char* HallName(int hall);
// The table's half width and half length (16.16) for a hall: the small table
// in halls 0-2, the large one in halls 3-5.
void HallTableSize(int hall, std::int32_t* halfWidth, std::int32_t* halfLength);

std::vector<HallPicture> HallPictures(int hall);
// The overlay's ball icons for res.ark: 16 icons of 11 x 11 in a 4 x 4 grid,
// ball n at (11 (n mod 4), 11 (n div 4)), keyed (alpha 0) round each disc.
HallPicture BallIcons();
