// The record that describes the next (or the held) match: who plays whom, at
// which game and for how long. The career record stores it as twenty bytes, ten
// 16-bit words in this order; the saved-game stream carries the two roster rows.
#pragma once

#include <cstdint>

// Who the opponent is (word 0).
enum OpponentKind : std::uint16_t {
  OpponentNone = 0,       // practice
  OpponentComputer = 1,
  OpponentHuman = 2,      // a second player on the same handset
  OpponentRamping = 3,    // the computer, its skill rising each of its turns
};

struct MatchSetup {
  std::uint16_t opponentKind;  // OpponentKind
  std::uint16_t gameChoice;    // menu order: 6-Ball, 8-Ball, 9-Ball, 10-Ball, Rotation, Straight Pool
  std::uint16_t gameType;      // GameType chosen, filled when the set-up is applied
  std::uint16_t playerRow;     // roster row of player 1 (160: the career player)
  std::uint16_t opponentRow;   // roster row of the opponent
  std::uint16_t pointsToWin;   // Straight Pool
  std::uint16_t raceLength;    // games needed to win the match
  std::uint16_t playerSpot;    // games (Straight Pool: points) spotted to player 1
  std::uint16_t opponentSpot;  // ... and to the opponent
  std::uint16_t hall;          // 0-5
};
static_assert(sizeof(MatchSetup) == 20, "the career record stores the set-up as twenty bytes");

extern MatchSetup matchSetup;
