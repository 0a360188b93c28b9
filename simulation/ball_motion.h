// Flags of the ball motion that the game layer reads (the full motion module
// replaces this header).
#pragma once

#include <cstdint>

#include "simulation/ball_table.h"

extern std::uint8_t motionRunning;  // balls are still moving on the table
extern std::uint8_t replayBlocked;  // the ring no longer holds a replayable shot
