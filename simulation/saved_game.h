// The saved-game stream: a 776-byte little-endian image of the match record,
// the ball table, the game settings and a 64-byte tail, which a hold stores in
// the career record or the quick-play hold file and a resume reads back.
#pragma once

#include <cstdint>

constexpr int kSavedGameBytes = 776;
constexpr int kSavedGameTailOffset = 712;
constexpr std::uint16_t kSavedGameTag = 0xAA55;  // the tail's first word in the current form

// Writes the live match, ball table and settings into `destination` (at least
// kSavedGameBytes writable bytes). Clears the match-over bit of the live
// flags first; the caller sets it again. The last 36 bytes of the tail are not
// written: the destination keeps what it held there.
void WriteSavedGame(std::uint8_t* destination);

// Reads a stream of kSavedGameBytes into the undo copies (`savedMatch`,
// `savedBalls`) and the live settings; the caller then restores the table
// state to make it live. Returns 1. A stream holding a value that no game can
// produce (a side, game, level, ball, mode, verdict, ball state or colour out
// of range) is refused as a whole: it returns 0 and stores nothing.
int ReadSavedGame(const std::uint8_t* source);

// 1 when ReadSavedGame would take the stream, else 0; stores nothing.
int CheckSavedGame(const std::uint8_t* source);
