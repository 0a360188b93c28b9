/*
 * Holds the referee's shared shot state, which starts out zeroed.
 */
#include "simulation/shot_record.h"

ShotRecord shotRecord;
std::int32_t calledEightPocket = 0;
std::uint32_t gameBallMask = 0;
std::uint8_t rampingOpponent = 0;
