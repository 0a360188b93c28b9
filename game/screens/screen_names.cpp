/*
 * Display texts whose position is their meaning: index 2 gives "9-Ball", "Hard" and "The Pit
 * Stop", so reordering a table changes what a stored number shows.
 */
#include "game/screens/screen_names.h"

const WCHAR* const kGameChoiceNames[kGameChoiceCount] = {u"6-Ball",  u"8-Ball",   u"9-Ball",
                                                         u"10-Ball", u"Rotation", u"Straight"};
const WCHAR* const kDifficultyNames[kDifficultyCount] = {u"Easy", u"Medium", u"Hard", u"Good Luck"};
const WCHAR* const kHallTitles[kHallCount] = {u"The Garage",   u"The Hawg Pen", u"The Pit Stop",
                                              u"Deep Pockets", u"Hard Times",   u"The Beach House"};
