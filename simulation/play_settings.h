// Settings of the game in progress that the front end owns and a held game
// carries: the input mode shown in the overlay, the four play-view values, two
// reserved settings kept for the stream's sake, and the player names of holds
// written by older versions.
#pragma once

#include <cstdint>

// The overlay's mode caption: 0 "Quit" ... 12 "Remote", 13 the computer's turn.
extern std::int16_t controlMode;
constexpr int kControlModeCount = 14;

// Set when a match is set up (-34.0, -34.0, 2304, 2304 raw 16.16 words); kept
// and restored by holds, read by nothing else.
extern std::int32_t playViewValues[4];

// Kept and restored by holds; nothing else uses them.
extern std::int32_t reservedSetting32;
extern std::int16_t reservedSetting16;

// The two player names of a hold in the older form, each terminated within its
// 32 bytes ("Player A" and "Player B" until such a hold is read).
constexpr int kHeldNameBytes = 32;
extern char heldPlayerNames[2][kHeldNameBytes];
