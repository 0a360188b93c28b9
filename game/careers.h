// The player's careers, kept in "fmCareers.dat": money, rating, halls
// unlocked and the match on hold, one record each.
//
// The file: the 32-bit marker 0xAA55, the 32-bit count, then the records.
// Files of the older form start with the count and hold 868-byte records,
// converted on load and written in the new form at the next save.
#pragma once

#include <cstddef>
#include <cstdint>

#include "simulation/match_setup.h"
#include "simulation/saved_game.h"

constexpr std::uint32_t kCareersMarker = 0xAA55;
constexpr int kCareerRecordBytes = 1384;
constexpr int kOldCareerRecordBytes = 868;
constexpr int kCareerNameBytes = 32;
constexpr int kGameChoiceCount = 6;
constexpr int kDifficultyCount = 4;

enum Difficulty : std::uint8_t {
  DifficultyEasy = 0,      // "Easy"
  DifficultyMedium = 1,    // "Medium"
  DifficultyHard = 2,      // "Hard"
  DifficultyGoodLuck = 3,  // "Good Luck"
};

// In memory exactly as in the file.
struct CareerRecord {
  std::int32_t money;              // 0: dollars
  std::uint16_t playerRow;         // 4: player's row in the stored set-up
  std::uint16_t rating;            // 6
  std::uint16_t wins;              // 8: matches won
  std::uint16_t matches;           // 10: matches played
  std::uint8_t unused12[13];
  std::uint8_t gameChoice;         // 25: menu order 0-5
  std::uint8_t difficulty;         // 26: Difficulty
  std::uint8_t unused27;           // 1
  std::uint8_t ratingLevel;        // 28: RatingLevel of the rating
  std::uint8_t hallsUnlocked;      // 29
  std::uint8_t unused30;           // 1
  std::uint8_t onHold;             // 31: a match is on hold
  std::uint8_t matchHall;          // 32: hall of the current or held match
  std::uint8_t unused33[3];
  std::int32_t stake;              // 36: stake of the current match
  std::uint8_t unused40[3];
  std::uint8_t opponentPosition;   // 43: 0 the hall's boss
  char name[kCareerNameBytes];     // 44: zero-terminated
  MatchSetup setup;                // 76: the current or held match
  std::uint8_t heldGame[kSavedGameBytes];  // 96: the held match
  std::uint8_t unused872[512];
};
static_assert(sizeof(CareerRecord) == kCareerRecordBytes);
static_assert(offsetof(CareerRecord, gameChoice) == 25 && offsetof(CareerRecord, stake) == 36 &&
              offsetof(CareerRecord, opponentPosition) == 43 && offsetof(CareerRecord, name) == 44 &&
              offsetof(CareerRecord, setup) == 76 && offsetof(CareerRecord, heldGame) == 96 &&
              offsetof(CareerRecord, unused872) == 872);

extern CareerRecord* careers;
extern std::int32_t careerCount;
extern CareerRecord* currentCareer;  // the selected record, or null
extern std::uint8_t inCareer;        // a career match is being played
extern std::uint8_t careerMatchHeld; // the career match just played was put on hold

// Grows the array by one new career (money 75, rating 1100, 10-Ball) and
// returns it; null, with nothing changed, when memory runs out. The array may
// move: currentCareer then points at the same career in the new array.
CareerRecord* AddCareer();

// Reads the personal folder's file, else the program folder's; currentCareer
// is then the first record. A missing file, or one whose count its records do
// not fill, gives no careers. Bytes out of range are brought into it; a held
// match whose set-up or saved game cannot be resumed is dropped (the career
// stays).
void LoadCareers();
// Writes the whole file into the personal folder; a failure is silent and
// leaves the file that was there.
void SaveCareers();
// Frees the records.
void FreeCareers();
// Removes one record; the later ones move up and currentCareer becomes the
// first record (null when none is left). False for an index that is not there.
bool RemoveCareer(std::int32_t index);

// Converts one record of the older form into a new record.
void ConvertOldCareer(const std::uint8_t* old, CareerRecord* record);
