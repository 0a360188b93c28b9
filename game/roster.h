// The opponents and players a match can name: a fixed table of 161 rows. Rows
// 0-127 are the computer opponents (the halls' regulars and bosses), 128 and
// 129 the two quick-play players, 130-160 the 31 player profiles. Row 160 is
// the career player, whose name the career room sets before each match.
#pragma once

#include <cstdint>

constexpr int kRosterRows = 161;
constexpr int kComputerRows = 128;
constexpr int kFirstProfileRow = 130;
constexpr int kCareerPlayerRow = 160;
constexpr int kCareerPlayerNameBytes = 32;
constexpr std::uint8_t kFreeProfileRow = 255;

struct RosterEntry {
  const char* nickname;     // the display name
  const char* secondName;   // not displayed
  const char* biography;
  std::int32_t lowestStake;   // -1 where the row has no stake
  std::int32_t highestStake;  // equal to the lowest for a hall's boss
  std::uint8_t hall;          // 0-5; with the next byte also read as a 16-bit word
  std::uint8_t hallHigh;      // 0
  std::uint8_t rowIndex;      // 255 for a free profile row
  std::uint8_t parameter;     // 0-34
  std::uint16_t rating;
  std::uint16_t ratingLevel;
  std::uint16_t reserved[2];
};

struct Roster {
  std::uint32_t count;  // kRosterRows
  RosterEntry* rows;
  char* careerPlayerName;  // row 160's own name buffer, kCareerPlayerNameBytes
};

// The program's table; rows 130-160 are filled when the roster is created.
extern RosterEntry rosterTable[kRosterRows];

extern Roster* opponentRoster;

// Loads the profiles and binds them to the table; null when out of memory.
Roster* CreateRoster();
// Rows 130-160 from the profiles: name, row index byte, and the four words at
// profile offsets 72, 74, 76 and 78 as rating, rating level and the two
// reserved words. Row 160 keeps the roster's own name buffer.
void BindProfilesToRoster(Roster* roster);
void DestroyRoster(Roster* roster);

// The row of opponentRoster, or null when there is no such row.
const RosterEntry* RosterRow(int row);

// Copies a career name into row 160's buffer: at most 31 bytes and a zero.
void SetCareerPlayerName(const char* name);
