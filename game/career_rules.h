// The arithmetic of career play: rating levels, the computer's skill for a
// roster row, rating updates after a match, the games spotted before one, and
// the money texts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/types.h"

// The number of the thresholds 1250, 1500, 1750, 2000 and 2250 the rating
// reaches: 0-5.
int RatingLevel(int rating);

// 2 x the row's rating level + 1, eased on "Easy" (-2) and "Medium" (-1) while
// a career is played (never below 1); held to the skill range. A row that does
// not exist counts as level 0.
int OpponentSkillLevel(int row);

// Entry i: the expected-score value of a rating difference of 10 x (i - 128).
extern const std::int32_t expectedScoreTable[256];

// Updates *rating after a match against opponentRating, and the current
// career's rating level. The update always uses the factor 48 and does not
// look at matchesPlayed or wins (every caller passes flag 1).
void UpdateRating(std::uint16_t* rating, int won, int matchesPlayed, int wins, int opponentRating, int flag);

struct Handicap {
  int playerSpot;    // games spotted to the player
  int opponentSpot;  // games spotted to the opponent
};
Handicap ComputeHandicap(int raceLength, int ownRating, int opponentRating);

// "$1,234,567", "$5,000", "$-40": millions and thousands are grouped, larger
// amounts keep their digits before the first comma ("$2147,483,647").
// Writes at most capacity units with the terminator, cutting the text short
// when it does not fit (the longest needs 14).
constexpr std::size_t kMoneyTextLength = 16;
WCHAR* FormatMoney(WCHAR* buffer, std::size_t capacity, std::int32_t amount);
