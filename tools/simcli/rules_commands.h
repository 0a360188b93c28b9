// simcli's game-level commands: breaking the real rack of a game, and playing
// whole matches of random strokes judged by the referee.
#pragma once

#include <cstdint>

#include "tools/simcli/shot_setup.h"

namespace simcli {

// The opening rack of the game on the current table (drawn from the handset
// generator seeded with `seed`), the cue ball moved across the head spot by cueX.
void RackForBreak(int game, std::uint32_t seed, std::int32_t cueX);

// simcli break's set-up: the table, the game's rack from the seed with the cue
// ball moved across the head spot by up to 4 radii (in 1/256-radius steps), and
// the stroke at the apex.
Stroke SetUpGameBreak(int game, bool large, std::uint32_t seed, std::int32_t speed);

// simcli selfplay --game G --shots N --seed S [--table small|large] [--race R]
int RunSelfplay(int argc, char** argv);

}  // namespace simcli
