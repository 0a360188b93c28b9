/*
 * Holds the computer opponent's skill level, which starts at 8.
 */
#include "simulation/computer_skill.h"

std::int16_t skillLevel = 8;
