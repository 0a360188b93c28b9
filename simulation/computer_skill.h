// How well the computer opponent plays: the level set up for the match (or
// reached by the ramping opponent), which selects a row of every table the
// computer's shot search and its aim noise read.
#pragma once

#include <cstdint>

constexpr int kMinSkillLevel = 1;
constexpr int kMaxSkillLevel = 14;

// The level for the computer's next turn, kMinSkillLevel..kMaxSkillLevel.
extern std::int16_t skillLevel;
