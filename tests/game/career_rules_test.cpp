/*
 * Checks the career's arithmetic (rating levels, rating changes, money texts, opponent skill and
 * handicaps) and the step that turns a match set-up into a running match. The cases are worked
 * examples, many of them placed on either side of a limit. Much of the code under test reads
 * globals such as inCareer, currentCareer and matchSetup, so the tests set these before each call.
 * The fixture supplies a roster and a career, and clears the pointers and the flag afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "game/apply_match_setup.h"
#include "game/career_rules.h"
#include "game/careers.h"
#include "game/data_folder.h"
#include "game/roster.h"
#include "platform/strings.h"
#include "simulation/computer_skill.h"
#include "simulation/match_setup.h"
#include "simulation/match_state.h"
#include "simulation/play_settings.h"
#include "simulation/shot_record.h"
#include "tests/platform/host_folders.h"

namespace {

std::string Text(const WCHAR* s) {
  std::string out;
  for (; *s; ++s) out.push_back(static_cast<char>(*s));
  return out;
}

// A roster from the program's table, and one career being played.
class CareerPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    opponentRoster = CreateRoster();
    ASSERT_NE(opponentRoster, nullptr);
    career.difficulty = DifficultyEasy;
    currentCareer = &career;
    inCareer = 0;
  }
  void TearDown() override {
    DestroyRoster(opponentRoster);
    currentCareer = nullptr;
    inCareer = 0;
  }
  // The first row of rows 0-116 at this rating level.
  static int RowAtLevel(int level) {
    for (int row = 0; row < 117; ++row)
      if (rosterTable[row].ratingLevel == level) return row;
    return -1;
  }
  ScratchFolders folders;
  CareerRecord career{};
};

// The levels begin at 1250, 1500, 1750, 2000 and 2250, and most are tried one point below and
// exactly on the limit. 65535 is the largest rating the 16-bit field holds and still gives level
// 5.
TEST(CareerRules, RatingLevelCountsTheThresholdsReached) {
  const int cases[][2] = {{0, 0},    {1249, 0}, {1250, 1}, {1499, 1}, {1500, 2}, {1750, 3},
                          {1999, 3}, {2000, 4}, {2249, 4}, {2250, 5}, {3000, 5}, {65535, 5}};
  for (const auto& c : cases) EXPECT_EQ(RatingLevel(c[0]), c[1]) << c[0];
}

// The sign changes after entry 128: up to there an entry is minus the expected score, above it one
// minus the expected score, both times 65536. Entry 128 is thus -32768 and entry 129 is 32296.
// Floor rounds the negative half away from zero, so about -1605.9 becomes -1606.
TEST(CareerRules, ExpectedScoreTableMatchesTheLogisticCurve) {
  for (int i = 0; i < 256; ++i) {
    const long double x = 5.0L * (i - 128);
    const long double e = 1.0L / (1.0L + std::pow(10.0L, -x / 400.0L));
    const long double v = i <= 128 ? -65536.0L * e : 65536.0L * (1.0L - e);
    EXPECT_EQ(expectedScoreTable[i], static_cast<std::int32_t>(std::floor(v))) << i;
  }
  EXPECT_EQ(expectedScoreTable[0], -1606);
  EXPECT_EQ(expectedScoreTable[128], -32768);
  EXPECT_EQ(expectedScoreTable[129], 32296);
  EXPECT_EQ(expectedScoreTable[255], 1651);
}

// Commas go in only from 1000 upwards and at most twice, so negative amounts stay ungrouped and
// the largest one starts with four digits. The smallest amount is written as a subtraction because
// 2147483648 does not fit an int.
TEST(CareerRules, MoneyTexts) {
  const struct {
    std::int32_t amount;
    const char* text;
  } cases[] = {{1234567, "$1,234,567"}, {5000, "$5,000"},        {-40, "$-40"},     {999, "$999"},
               {1000, "$1,000"},        {1000000, "$1,000,000"}, {1005, "$1,005"}, {0, "$0"},
               {-5000, "$-5000"},       {2147483647, "$2147,483,647"}, {-2147483647 - 1, "$-2147483648"}};
  for (const auto& c : cases) {
    WCHAR buffer[kMoneyTextLength];
    EXPECT_EQ(Text(FormatMoney(buffer, kMoneyTextLength, c.amount)), c.text);
  }
  // Five units hold four characters and the terminating zero.
  WCHAR small[5];
  EXPECT_EQ(Text(FormatMoney(small, 5, 1234567)), "$1,2");  // never past the buffer
}

TEST_F(CareerPlay, RatingUpdatesOfTheWorkedMatches) {
  // The index i is 128 plus a tenth of the rating difference, kept within 0 to 255. A win adds
  // (65536 - entry) * 48 >> 16: for 1100 against 1250, i is 113 and the gain 66; at i = 128 it is
  // 98304 * 48 >> 16 = 72. A loss above 128 adds -entry * 48 >> 16, and the shift rounds down, so
  // 1500 against 1200 loses 15 and not 14.
  const struct {
    int rating, opponent, won, after;
  } cases[] = {
      {1100, 1250, 1, 1166},  // i = 113
      {1100, 1250, 0, 1100},  // losing to the stronger player costs nothing
      {1500, 1200, 0, 1485},
      {1200, 1200, 1, 1272},  // i = 128
      {1210, 1200, 1, 1234},  // i = 129
      {1200, 4000, 1, 1200 + ((65536 + 1606) * 48 >> 16)},  // clamped to entry 0
      {4000, 1200, 0, 4000 + (-1651 * 48 >> 16)},           // clamped to entry 255
  };
  for (const auto& c : cases) {
    career.rating = static_cast<std::uint16_t>(c.rating);
    // No rating gives level 9, so a level that was not worked out again would show.
    career.ratingLevel = 9;
    UpdateRating(&career.rating, c.won, 3, 1, c.opponent, 1);
    EXPECT_EQ(career.rating, c.after) << c.rating << " vs " << c.opponent;
    EXPECT_EQ(career.ratingLevel, RatingLevel(c.after));
  }
  // Here i is 129 and the change -24, so 10 becomes 65522.
  std::uint16_t low = 10;
  UpdateRating(&low, 0, 0, 0, 0, 1);  // 16-bit arithmetic: the rating wraps
  EXPECT_EQ(low, static_cast<std::uint16_t>(10 + ((-expectedScoreTable[129]) * 48 >> 16)));
}

TEST_F(CareerPlay, SkillOfTheOpponentRowByDifficulty) {
  const int level0 = RowAtLevel(0), level3 = RowAtLevel(3);
  ASSERT_GE(level0, 0);
  ASSERT_GE(level3, 0);
  // Outside a career the skill is twice the rating level plus one, so level 3 gives 7. In a career
  // difficulty 0 takes off two and difficulty 1 takes off one, but level 0 stays at 1. Row 11
  // keeps its 11, and rows outside the roster count as skill 1.
  const struct {
    int row;
    bool playing;
    int difficulty, skill;
  } cases[] = {
      {level0, false, 0, 1}, {level0, true, 0, 1}, {level0, true, 1, 1}, {level0, true, 2, 1},
      {level3, false, 0, 7}, {level3, true, 0, 5}, {level3, true, 1, 6}, {level3, true, 2, 7},
      {level3, true, 3, 7},  {11, true, 3, 11},    {11, false, 0, 11},
      {kFirstProfileRow, false, 0, kMaxSkillLevel},  // profile rows carry 1200 as their level
      {kRosterRows, false, 0, 1},                    // no such row
      {-1, true, 1, 1},
  };
  for (const auto& c : cases) {
    inCareer = c.playing;
    career.difficulty = static_cast<std::uint8_t>(c.difficulty);
    EXPECT_EQ(OpponentSkillLevel(c.row), c.skill) << c.row << " " << c.difficulty;
  }
}

TEST_F(CareerPlay, HandicapsOfTheWorkedRacesAndOutsideACareer) {
  // own and opponent are ratings; player and other are the spots each side should get. In a race
  // to 3 the spot stays at 2 however wide the gap, and a race to 0 gives none. Difficulty 3
  // removes spots only inside a career, while difficulties 1 and 2 give the player some even
  // between equals: 3 and 2 in a race to 9.
  const struct {
    bool playing;
    int difficulty, race, own, opponent, player, other;
  } cases[] = {
      {true, 2, 3, 1100, 1650, 2, 0},  {true, 2, 3, 1100, 3000, 2, 0}, {true, 2, 3, 1650, 1100, 0, 2},
      {true, 0, 3, 1650, 1100, 0, 1},  {true, 0, 3, 1100, 1650, 2, 0}, {true, 3, 3, 1100, 1650, 0, 0},
      {true, 3, 3, 1650, 1100, 0, 0},  {true, 1, 9, 1100, 1100, 3, 0}, {true, 2, 9, 1100, 1100, 2, 0},
      {false, 3, 3, 1100, 1650, 2, 0}, {false, 0, 9, 1100, 1100, 0, 0}, {false, 0, 9, 1375, 1100, 0, 3},
      {false, 0, 11, 1000, 1100, 1, 0}, {false, 0, 0, 1000, 3000, 0, 0},
  };
  for (const auto& c : cases) {
    inCareer = c.playing;
    career.difficulty = static_cast<std::uint8_t>(c.difficulty);
    const Handicap h = ComputeHandicap(c.race, c.own, c.opponent);
    EXPECT_EQ(h.playerSpot, c.player) << c.difficulty << " race " << c.race << " " << c.own << "/" << c.opponent;
    EXPECT_EQ(h.opponentSpot, c.other) << c.difficulty << " race " << c.race << " " << c.own << "/" << c.opponent;
  }
}

TEST_F(CareerPlay, ApplyingASetUpStartsTheMatch) {
  // Applying a set-up writes the preferences file, so the data folder has to point at the scratch
  // home first.
  WideCopy(dataFolder, PersonalFolder());
  const int level2 = RowAtLevel(2);
  const struct {
    std::uint16_t kind, choice;
    int mode, skill, ramping, type;
  } cases[] = {
      {OpponentNone, 0, PlayPractice, -1, 0, GameSixBall},
      {OpponentComputer, 1, PlayVsComputer, 5, 0, GameEightBall},
      {OpponentHuman, 2, PlayTwoPlayers, -1, 0, GameNineBall},
      {OpponentRamping, 3, PlayVsComputer, 8, 1, GameTenBall},
      {OpponentComputer, 4, PlayVsComputer, 5, 0, GameRotation},
      {OpponentComputer, 5, PlayVsComputer, 5, 0, GameStraightPool},
      {OpponentHuman, 6, PlayTwoPlayers, -1, 0, GameStraightPool},  // no such choice: the game stays
  };
  // A value that none of the cases expects, so the first one must really set the game. It is not
  // reset in the loop: the last case relies on straight pool left by the case before it.
  gameType = GamePractice;
  for (const auto& c : cases) {
    skillLevel = 3;
    rampingOpponent = 7;
    // Filling the record with a non-zero pattern makes a field that ought to be cleared, but was
    // not, show up below.
    std::memset(&match, 0x5A, sizeof match);
    match.aimAngle = 1234;
    matchSetup = MatchSetup{c.kind, c.choice, 0, kCareerPlayerRow, static_cast<std::uint16_t>(level2), 60, 5, 2, 1, 3};
    ApplyMatchSetup();
    EXPECT_EQ(playMode, c.mode) << c.kind;
    EXPECT_EQ(skillLevel, c.skill < 0 ? 3 : c.skill) << c.kind;
    EXPECT_EQ(rampingOpponent, c.ramping) << c.kind;
    EXPECT_EQ(gameType, c.type) << c.choice;
    EXPECT_EQ(matchSetup.gameType, c.type);
    const bool straight = c.type == GameStraightPool;
    // The head starts of 2 and 1 count as points in straight pool and as games won in the other
    // games; the counter not used must be zero.
    EXPECT_EQ(match.score[0], straight ? 2 : 0);
    EXPECT_EQ(match.score[1], straight ? 1 : 0);
    EXPECT_EQ(match.gamesWon[0], straight ? 0 : 2);
    EXPECT_EQ(match.gamesWon[1], straight ? 0 : 1);
    EXPECT_EQ(match.raceLength, 5);
    EXPECT_EQ(match.pointsToWin, 60);
    // Or-ing the fields together checks them at once: a single bit left from the fill pattern
    // makes the result non-zero.
    EXPECT_EQ(match.fouls[0] | match.fouls[1] | match.pocketedThisShot | match.shooter | match.verdict | match.reason |
                  match.groupOwner,
              0);
    EXPECT_EQ(match.aimAngle, 1234);  // the rest of the record is left alone
    EXPECT_EQ(playViewValues[0], -2228224);
    EXPECT_EQ(playViewValues[1], -2228224);
    EXPECT_EQ(playViewValues[2], 2304);
    EXPECT_EQ(playViewValues[3], 2304);
    EXPECT_EQ(std::memcmp(&savedMatch, &match, sizeof match), 0);  // the undo point
  }
  EXPECT_EQ(ScratchFolders::Get(folders.Home() / "fmPrefs.dat").size(), 138u);
  dataFolder[0] = 0;
}

TEST(CareerRules, GameChoicesInMenuOrder) {
  const int types[] = {GameSixBall, GameEightBall, GameNineBall, GameTenBall, GameRotation, GameStraightPool};
  for (int choice = 0; choice < 6; ++choice) EXPECT_EQ(GameTypeForChoice(choice), types[choice]);
  // The values on either side of the menu give -1, which is why the set-up with choice 6 above
  // leaves the game unchanged.
  EXPECT_EQ(GameTypeForChoice(6), -1);
  EXPECT_EQ(GameTypeForChoice(-1), -1);
}

}  // namespace
