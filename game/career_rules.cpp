/*
 * Holds the arithmetic behind a career: rating levels, computer skill, rating changes, handicaps
 * and money text. Skill and handicap start from roster or rating figures and are then eased by
 * difficulty, but only while PlayingCareer finds a career in play; other matches get the plain
 * values. Fractions are kept as scaled integers, so the rounding at each shift or division is part
 * of the result.
 */
#include "game/career_rules.h"

#include <initializer_list>

#include "game/careers.h"
#include "game/roster.h"
#include "platform/wide_format.h"
#include "simulation/computer_skill.h"

namespace {

// A career match is being played: the difficulty applies.
const CareerRecord* PlayingCareer() { return inCareer && currentCareer ? currentCareer : nullptr; }

}  // namespace

// floor(-65536 x E(x)) up to entry 128, floor(65536 x (1 - E(x))) above, with
// E(x) = 1 / (1 + 10^(-x / 400)) and x = 5 x (i - 128).
const std::int32_t expectedScoreTable[256] = {
#include "game/expected_score_table.inc"
};

// Counts the thresholds reached, giving 0 to 5; a rating of exactly 1500 is already level 2.
int RatingLevel(int rating) {
  int level = 0;
  for (int threshold : {1250, 1500, 1750, 2000, 2250})
    if (rating >= threshold) ++level;
  return level;
}

int OpponentSkillLevel(int row) {
  const RosterEntry* entry = RosterRow(row);
  const int level = entry ? entry->ratingLevel : 0;
  // Levels 0 to 5 become odd skills 1 to 11, leaving room for the difficulty steps: level 3 gives
  // 7, or 6 on medium and 5 on easy. A missing row counts as level 0.
  int s = 2 * level + 1;
  if (const CareerRecord* career = PlayingCareer()) {
    if (career->difficulty == DifficultyEasy) s = s - 2 < 1 ? 1 : s - 2;
    else if (career->difficulty == DifficultyMedium) s = s - 1 < 1 ? 1 : s - 1;
  }
  if (s < kMinSkillLevel) s = kMinSkillLevel;
  if (s > kMaxSkillLevel) s = kMaxSkillLevel;
  return s;
}

void UpdateRating(std::uint16_t* rating, int won, int /*matchesPlayed*/, int /*wins*/, int opponentRating,
                  int /*flag*/) {
  const int d = static_cast<int>(*rating) - opponentRating;
  // Ten rating points make one table step, and division truncates towards zero, so differences
  // from -9 to 9 share entry 128. Larger gaps are held at the table's ends.
  int i = d / 10 + 128;
  if (i < 0) i = 0;
  if (i > 255) i = 255;
  const std::int64_t t = expectedScoreTable[i];
  std::int64_t u = won ? 65536 - t : (-t < 0 ? -t : 0);
  // Scales a 16.16 fraction to 48 points: 32768 gives 24. The shift rounds down, so a fractional
  // loss costs the next whole point.
  const std::int64_t delta = (u * 48) >> 16;
  *rating = static_cast<std::uint16_t>((static_cast<std::int64_t>(*rating) + delta) & 0xFFFF);
  // Done after the write above so that the level follows when rating points into the current
  // career.
  if (currentCareer) currentCareer->ratingLevel = static_cast<std::uint8_t>(RatingLevel(currentCareer->rating));
}

Handicap ComputeHandicap(int raceLength, int ownRating, int opponentRating) {
  const std::int64_t r = static_cast<std::uint16_t>(raceLength);
  // Despite its name, this is two thirds of the race, the largest spot either side can get.
  const std::int64_t third = 2 * r / 3;
  std::int64_t diff = static_cast<std::int64_t>(opponentRating) - ownRating;
  if (diff < -550) diff = -550;
  if (diff > 550) diff = 550;
  const std::int64_t scaled = diff * 4096 / 550;
  // Adding 2048 before the shift rounds to the nearest whole game. In a race to 9 against an
  // opponent rated 275 higher, scaled is 2048 and the limit 6, so the player gets 3; hard
  // difficulty adds 2 more.
  std::int64_t spot = (scaled * third + 2048) >> 12;
  const CareerRecord* career = PlayingCareer();
  if (career) {
    switch (career->difficulty) {
      case DifficultyEasy: spot += r / 2; break;
      case DifficultyMedium: spot += third / 2; break;
      case DifficultyHard: spot += third / 3; break;
      default: break;
    }
  }
  // Limited again because the difficulty bonus can push the spot past two thirds of the race.
  if (spot < -third) spot = -third;
  if (spot > third) spot = third;
  Handicap h{0, 0};
  if (career && career->difficulty >= DifficultyGoodLuck) return h;
  // The sign picks the side that receives the spot, so at least one of the two fields stays zero.
  if (spot > 0) h.playerSpot = static_cast<int>(spot);
  if (spot < 0) h.opponentSpot = static_cast<int>(-spot);
  return h;
}

// The lower groups are padded to three digits, so 1005 reads "$1,005". Negative amounts take the
// last form, without separators.
WCHAR* FormatMoney(WCHAR* buffer, std::size_t capacity, std::int32_t amount) {
  if (amount >= 1000000)
    FormatWide(buffer, capacity, u"$%d,%03d,%03d", amount / 1000000, amount / 1000 % 1000, amount % 1000);
  else if (amount >= 1000)
    FormatWide(buffer, capacity, u"$%d,%03d", amount / 1000, amount % 1000);
  else
    FormatWide(buffer, capacity, u"$%d", amount);
  return buffer;
}
