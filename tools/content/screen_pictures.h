// The front-end screens' pictures for res.ark: the main menu's background
// with the game's name and six button plates, the dark hall picture behind
// the other screens, the bill of the picture message, and the Back and Home
// glyphs. Pixels are 0xAARRGGBB, rows top-down, drawn upright in the
// landscape screen's orientation.
#pragma once

#include <vector>

#include "tools/content/hall_pictures.h"

// MainMenu.tga, HardTimes.tga, Bill.tga, Back.tga and Home.tga.
std::vector<HallPicture> ScreenPictures();

// Where the main menu's button plates lie: (46, y)-(162, y + 20).
constexpr int kMenuPlateLeft = 46;
constexpr int kMenuPlateRight = 162;
constexpr int kMenuPlateTop[6] = {56, 74, 92, 110, 128, 146};
constexpr int kMenuPlateHeight = 20;
