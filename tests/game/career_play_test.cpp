/*
 * Checks how a career hall's opponents are offered and how a finished match is settled. The offers
 * are worked out a second time from the roster table and a separate random generator, then
 * compared row by row with what DrawOpponentOffers returns. Both generators must start from the
 * same seed and make the same number of draws, or every later stake drifts apart. The settlement
 * cases run from a table, with hooks that record the messages and films in the order they arrive.
 */
#include "game/career_play.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/career_rules.h"
#include "game/careers.h"
#include "game/preferences.h"
#include "game/roster.h"
#include "platform/runtime.h"
#include "simulation/match_setup.h"
#include "simulation/match_state.h"
#include "tests/platform/host_folders.h"

namespace {

// Narrows each unit by a plain cast, so only ASCII text compares faithfully; the input must end in
// a zero.
std::string Text(const WCHAR* s) {
  std::string out;
  for (; *s; ++s) out.push_back(static_cast<char>(*s));
  return out;
}

// The handset runtime's generator, written out again so the reference does not
// lean on the code under test.
struct ReferenceRand {
  std::uint32_t state;
  // The state moves on before bits 16 to 30 are returned, giving 0 to 32767. From seed 1 the state
  // becomes 2745024 and the first result is 41. The multiplication relies on unsigned 32-bit
  // wrap-around.
  int Next() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
  }
};

struct ExpectedRow {
  std::string text;
  int row;
  int stake;
};

// Builds the offer's four columns, each closed by a tab, the last one too. The rating level
// indexes ranks unchecked, so it must be 0 to 5.
std::string ReferenceText(int row, int stake, const Handicap& h) {
  const char* ranks[] = {"D", "D", "C", "B", "A", "Champ"};
  const RosterEntry& e = rosterTable[row];
  std::string money;
  if (stake >= 1000000) {
    char b[32];
    // The groups after the first are padded to three digits, so 1005 becomes $1,005 and not $1,5.
    std::snprintf(b, sizeof b, "$%d,%03d,%03d", stake / 1000000, stake / 1000 % 1000, stake % 1000);
    money = b;
  } else if (stake >= 1000) {
    char b[32];
    std::snprintf(b, sizeof b, "$%d,%03d", stake / 1000, stake % 1000);
    money = b;
  } else {
    money = "$" + std::to_string(stake);
  }
  // The spot is told from the player's side: points the opponent receives are "Give". An even
  // match falls to the second branch and reads "Get 0".
  std::string spot = h.opponentSpot ? "Give " + std::to_string(h.opponentSpot) : "Get " + std::to_string(h.playerSpot);
  return std::string(e.nickname) + "\t" + ranks[e.ratingLevel] + "\t" + money + "\t" + spot + "\t";
}

// The hall's offers worked out from the roster table alone.
std::vector<ExpectedRow> ReferenceOffers(const CareerRecord& career, int hall, ReferenceRand& rng) {
  const int bosses[] = {4, 55, 100, 30, 81, 11};
  const int races[] = {3, 5, 6, 8, 9, 11};
  const int points[] = {15, 30, 45, 60, 75, 90};
  const int multipliers[] = {1, 2, 5, 10};
  // Game choice 5 is straight pool, which is played to points; the other choices race to a number
  // of games.
  const int race = career.gameChoice == 5 ? points[hall] : races[hall];
  const int boss = bosses[hall];
  const int bossStake = rosterTable[boss].highestStake * multipliers[career.difficulty];
  std::vector<ExpectedRow> rows;
  // The boss is the first row and costs no random draw.
  rows.push_back({ReferenceText(boss, bossStake, ComputeHandicap(race, career.rating, rosterTable[boss].rating)),
                  boss, bossStake});
  if (hall == 5) return rows;
  std::vector<int> candidates;
  // Candidates keep roster order and stop at 31. The order matters, since each one is paired with
  // the next number drawn.
  for (int row = 0; row <= 116; ++row)
    if (row != boss && rosterTable[row].hall == hall && candidates.size() < 31) candidates.push_back(row);
  int picks = 0;
  for (int row : candidates) {
    // The draw comes before both tests below, so a candidate that is turned down, or comes after
    // the list is full, still uses up one number.
    int r = rng.Next();
    // Half of the 32768 possible values pass, and those that do are used again below to set the
    // stake.
    if (r >= 16384) continue;
    // At most 15 regulars are listed, 16 rows with the boss. After this line picks is the 1-based
    // place among the accepted ones.
    if (picks++ >= 15) continue;
    float f = static_cast<float>(r) / 16384.0f;
    // Pulls both ends inwards, so the share of the boss's stake stays between about 0.2 and 0.8.
    if (f < 0.2f) f += 0.2f;
    if (f > 0.8f) f -= 0.2f;
    // Rounds down to a multiple of 5. With a boss stake of 500 and r = 5000, f is about 0.305, the
    // product 152 and the stake 150.
    int stake = static_cast<int>(static_cast<float>(bossStake) * f) / 5 * 5;
    if (stake == 0) stake = 5;
    // The fourth regular of the first hall ignores the drawn share and never asks for more than
    // the player has. With $75 the stake is 50 at difficulty 0 and 75 at difficulty 1, where the
    // multiplier alone would give 100.
    if (hall == 0 && picks == 4) stake = std::min(50 * multipliers[career.difficulty], static_cast<int>(career.money));
    rows.push_back({ReferenceText(row, stake, ComputeHandicap(race, career.rating, rosterTable[row].rating)), row,
                    stake});
  }
  return rows;
}

class CareerHalls : public ::testing::Test {
 protected:
  void SetUp() override {
    opponentRoster = CreateRoster();
    ASSERT_NE(opponentRoster, nullptr);
    career.money = 75;
    career.rating = 1100;
    career.gameChoice = 3;
    currentCareer = &career;
    inCareer = 1;
  }
  void TearDown() override {
    DestroyRoster(opponentRoster);
    currentCareer = nullptr;
    inCareer = 0;
  }
  // As a member it exists before SetUp and outlasts TearDown, so the roster is created and
  // destroyed while the scratch folders are in place.
  ScratchFolders folders;
  CareerRecord career{};
};

TEST_F(CareerHalls, OffersEqualTheReferenceForEveryHallDifficultyAndSeed) {
  for (unsigned seed : {1u, 99u, 12345u}) {
    for (int game : {3, 5}) {
      for (int difficulty = 0; difficulty < 4; ++difficulty) {
        for (int hall = 0; hall < 6; ++hall) {
          career.gameChoice = static_cast<std::uint8_t>(game);
          career.difficulty = static_cast<std::uint8_t>(difficulty);
          // Both generators get the same seed, shifted by 7 for each hall so that the halls don't
          // share one sequence.
          crt::srand(seed + 7 * hall);
          ReferenceRand rng{seed + 7 * hall};
          OpponentOffer offers[kMaxOffers];
          const int n = DrawOpponentOffers(career, hall, offers);
          std::vector<ExpectedRow> expected = ReferenceOffers(career, hall, rng);
          // This has to stop the test on a mismatch, because the loop below indexes expected up to
          // n.
          ASSERT_EQ(n, static_cast<int>(expected.size())) << "seed " << seed << " hall " << hall;
          for (int i = 0; i < n; ++i) {
            EXPECT_EQ(Text(offers[i].text), expected[i].text);
            EXPECT_EQ(static_cast<int>(offers[i].rosterRow), expected[i].row);
            EXPECT_EQ(offers[i].stake, expected[i].stake);
            EXPECT_TRUE(offers[i].give == 0 || offers[i].get == 0);
          }
          // The generator has moved on exactly one draw per candidate.
          EXPECT_EQ(crt::rand(), rng.Next());
        }
      }
    }
  }
}

// The early return for hall 5 is checked through the generator: the next number is still the first
// one of seed 5.
TEST_F(CareerHalls, TheLastHallOffersOnlyItsBossAndDrawsNothing) {
  crt::srand(5);
  OpponentOffer offers[kMaxOffers];
  EXPECT_EQ(DrawOpponentOffers(career, 5, offers), 1);
  EXPECT_EQ(offers[0].rosterRow, 11u);
  ReferenceRand rng{5};
  EXPECT_EQ(crt::rand(), rng.Next());
}

// Levels 0 and 1 share the name D. The levels just outside the range, -1, 6 and 7, must give an
// empty text rather than read past the names.
TEST(CareerRanks, RankNamesAndUnknownLevelsGiveAnEmptyText) {
  const char* expected[] = {"D", "D", "C", "B", "A", "Champ", "", ""};
  for (int level = 0; level < 8; ++level) EXPECT_EQ(Text(RankName(level)), expected[level]) << level;
  EXPECT_EQ(Text(RankName(-1)), "");
}

// One settled match: the career before, the match result, and what follows.
struct SettlementCase {
  // The fields ending in 2 are the values expected after settlement. Position 0 is the boss, as in
  // the offer list.
  const char* name;
  int money, stake, difficulty, position, matchHall, unlocked, highestHall;
  bool won;
  int money2, matches2, wins2, unlocked2, highestHall2;
  bool hallOpened;
  const char* message;
  int movie;  // -1: none
};

// A boss win opens a hall only when matchHall equals the halls unlocked so far; the film is then
// the new count, and highestHall never drops. After a loss, a balance below the gift has the gift
// added: 140 - 100 = 40 becomes 90, while 150 - 100 = 50 gets nothing.
const SettlementCase kSettlements[] = {
    {"win a regular", 100, 40, 0, 3, 0, 0, 0, true, 140, 1, 1, 0, 0, false, "You won $40", -1},
    {"win the boss of the open hall", 600, 500, 0, 0, 0, 0, 0, true, 1100, 1, 1, 1, 1, true,
     "You won $500 and beat the Boss!!", 1},
    {"win the last boss", 600, 500, 0, 0, 5, 5, 5, true, 1100, 1, 1, 6, 6, true, "You won $500 and beat the Boss!!", 6},
    {"win a passed boss", 9000, 1500, 1, 0, 1, 3, 3, true, 10500, 1, 1, 3, 3, false, "You won $1,500", -1},
    {"highest hall already beyond", 600, 500, 0, 0, 0, 0, 4, true, 1100, 1, 1, 1, 4, true,
     "You won $500 and beat the Boss!!", 1},
    {"loss above the gift", 300, 100, 0, 2, 0, 0, 0, false, 200, 1, 0, 0, 0, false,
     "You lost $100.  Better luck next time.", -1},
    {"loss to exactly the gift", 150, 100, 0, 2, 0, 0, 0, false, 50, 1, 0, 0, 0, false,
     "You lost $100.  Better luck next time.", -1},
    {"nearly broke", 140, 100, 0, 2, 0, 0, 0, false, 90, 1, 0, 0, 0, false,
     "You lost $100 and are nearly broke. Fortunately, a kind soul has given you $50", -1},
    {"nearly broke on good luck", 1000, 1000, 3, 2, 0, 0, 0, false, 450, 1, 0, 0, 0, false,
     "You lost $1,000 and are nearly broke. Fortunately, a kind soul has given you $450", -1},
};

// Messages and films also go into one common list, because two separate lists could not show which
// came first.
struct Recorded {
  std::vector<std::string> messages;
  std::vector<int> movies;
  std::vector<std::string> order;
};

TEST_F(CareerHalls, SettlementTable) {
  for (const SettlementCase& c : kSettlements) {
    SCOPED_TRACE(c.name);
    // A fresh record for each case keeps the matches and wins of the previous one out of the
    // counts.
    career = CareerRecord{};
    career.money = c.money;
    career.stake = c.stake;
    career.difficulty = static_cast<std::uint8_t>(c.difficulty);
    career.opponentPosition = static_cast<std::uint8_t>(c.position);
    career.matchHall = static_cast<std::uint8_t>(c.matchHall);
    career.hallsUnlocked = static_cast<std::uint8_t>(c.unlocked);
    career.rating = 1100;
    career.onHold = 1;
    preferences.highestHall = static_cast<std::uint8_t>(c.highestHall);
    careers = &career;
    careerCount = 1;
    matchSetup.opponentRow = 4;
    match.raceLength = 3;
    // The result is given through the games won in a race to 3: 3-0 for a win, 1-3 for a loss.
    match.gamesWon[0] = c.won ? 3 : 1;
    match.gamesWon[1] = c.won ? 0 : 3;

    Recorded seen;
    // The lambdas capture nothing and reach the record through the pointer handed over as the last
    // member.
    CareerSettlementHooks hooks{
        [](const WCHAR* text, void* r) {
          static_cast<Recorded*>(r)->messages.push_back(Text(text));
          static_cast<Recorded*>(r)->order.push_back("message");
        },
        [](int index, void* r) {
          static_cast<Recorded*>(r)->movies.push_back(index);
          static_cast<Recorded*>(r)->order.push_back("movie");
        },
        &seen};
    CareerSettlement s = SettleCareerMatch(&career, hooks);
    EXPECT_EQ(s.won, c.won);
    EXPECT_EQ(s.hallOpened, c.hallOpened);
    EXPECT_EQ(career.money, c.money2);
    EXPECT_EQ(career.matches, c.matches2);
    EXPECT_EQ(career.wins, c.wins2);
    EXPECT_EQ(career.hallsUnlocked, c.unlocked2);
    EXPECT_EQ(preferences.highestHall, c.highestHall2);
    EXPECT_EQ(career.onHold, 0);
    ASSERT_EQ(seen.messages.size(), 1u);
    EXPECT_EQ(seen.messages[0], c.message);
    if (c.movie < 0) {
      EXPECT_TRUE(seen.movies.empty());
    } else {
      EXPECT_EQ(seen.movies, std::vector<int>{c.movie});
      EXPECT_EQ(seen.order, (std::vector<std::string>{"message", "movie"}));  // the film after the message
    }
    // Roster row 4 has rating 1250: a 1100 player beating it gains 66, a loss costs nothing here.
    EXPECT_EQ(career.rating, c.won ? 1166 : 1100);
  }
  // The global list points into this fixture, which is destroyed after the test, so it must not be
  // left set.
  careers = nullptr;
  careerCount = 0;
}

}  // namespace
