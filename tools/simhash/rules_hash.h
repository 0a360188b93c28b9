// The part of simhash's sweep that covers the game layer: racks of every game
// on both tables, broken, skipped to the end through the shot driver and judged.
#pragma once

#include <cstdint>

std::uint64_t RulesHash();
