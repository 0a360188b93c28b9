// The names the screens show for the game choices (menu order), the career
// difficulties and the halls.
#pragma once

#include "game/careers.h"
#include "game/preferences.h"
#include "platform/types.h"

extern const WCHAR* const kGameChoiceNames[kGameChoiceCount];  // "6-Ball" ... "Straight"
extern const WCHAR* const kDifficultyNames[kDifficultyCount];  // "Easy" ... "Good Luck"
extern const WCHAR* const kHallTitles[kHallCount];              // "The Garage" ... "The Beach House"
