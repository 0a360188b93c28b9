// The pictures of the career screens for res.ark: the map of the halls with a
// spot under each hall's icon, each hall's picture with its name, the numbered
// hall icons and the lock, the focus glow, and a portrait of every hall
// regular and boss (named after the roster's nickname).
#pragma once

#include <vector>

#include "tools/content/hall_pictures.h"

std::vector<HallPicture> CareerPictures();
