// The pictures with words on them: the two splash screens of res.ark (220 x
// 176, opaque, upright as the player sees them) and the frames of the movies'
// moving title cards. Text is drawn from fonts rasterised at build time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/content/hall_pictures.h"

// "Norvane.tga" (the maker's card) and "Copyright.tga" (the title and the
// notice).
std::vector<HallPicture> SplashPictures();

// A movie's title card at frame `frame` of `frames`: width x height 0xAARRGGBB
// pixels, rows top-down. The title slides in and settles, a ball rolls
// across under it, the background's light drifts; `tint` colours the card.
void DrawTitleCard(const std::string& title, const std::string& caption, std::uint32_t tint, int frame, int frames,
                   int width, int height, std::vector<std::uint32_t>* argb);
