/*
 * Defines the play settings and the values they hold at program start.
 */
#include "simulation/play_settings.h"

std::int16_t controlMode = 2;  // "Aim Mode"
std::int32_t playViewValues[4] = {-2228224, -2228224, 2304, 2304};
std::int32_t reservedSetting32 = 0;
std::int16_t reservedSetting16 = 0;
char heldPlayerNames[2][kHeldNameBytes] = {"Player A", "Player B"};
