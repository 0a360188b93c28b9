// The key map's picture for res.ark: the handset's keypad as the landscape
// screen shows it ("keys.tga", 220 x 176, opaque), each key a cap with its
// name, placed above the label the key map writes beside it.
#pragma once

#include "tools/content/hall_pictures.h"

HallPicture KeyMapPicture();
