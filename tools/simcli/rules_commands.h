// simcli's game-level commands: breaking the real rack of a game, and playing
// whole matches of random strokes judged by the referee.
#pragma once

#include <cstdint>

namespace simcli {

// The opening rack of the game on the current table (drawn from the handset
// generator seeded with `seed`), the cue ball moved across the head spot by cueX.
void RackForBreak(int game, std::uint32_t seed, std::int32_t cueX);

// simcli selfplay --game G --shots N --seed S [--table small|large] [--race R]
int RunSelfplay(int argc, char** argv);

}  // namespace simcli
