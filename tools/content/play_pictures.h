// The play view's pictures for res.ark: the button bar along the bottom of
// the screen (seven 46-pixel buttons, 322 x 20) and its selected form.
#pragma once

#include <vector>

#include "tools/content/hall_pictures.h"

// "ButtonBar.tga" and "ButtonBarS.tga", opaque.
std::vector<HallPicture> PlayPictures();
