/*
 * Draws the opponents a hall offers before a career match, and settles money, rating and unlocked
 * halls after it. DrawOpponentOffers picks roster rows and stakes, and FillOffer completes each
 * with a handicap and its list text. SettleCareerMatch reads the result from the match record and
 * the terms from matchSetup and the career, so the stake, hall and opponent position must still be
 * those of the match just played. It saves progress before showing messages or films through the
 * caller's hooks.
 */
#include "game/career_play.h"

#include "game/career_rules.h"
#include "game/preferences.h"
#include "game/roster.h"
#include "platform/runtime.h"
#include "platform/strings.h"
#include "platform/wide_format.h"
#include "simulation/match_setup.h"
#include "simulation/match_state.h"

const int HallBossRow[kHallCount] = {4, 55, 100, 30, 81, 11};
const int HallRaceLength[kHallCount] = {3, 5, 6, 8, 9, 11};
const int HallStraightPoints[kHallCount] = {15, 30, 45, 60, 75, 90};

namespace {

constexpr int kStakeMultiplier[kDifficultyCount] = {1, 2, 5, 10};
constexpr int kBailOutGift[kDifficultyCount] = {50, 100, 200, 450};
constexpr int kStraightPoolChoice = 5;
constexpr int kGarageRegularStake = 50;  // the Garage's cheap fourth regular, times the multiplier

int ClampDifficulty(int difficulty) {
  return difficulty < 0 ? 0 : difficulty >= kDifficultyCount ? kDifficultyCount - 1 : difficulty;
}

// Unlike a difficulty, which moves to the nearest end, a hall out of range on either side becomes
// hall 0.
int ClampHall(int hall) { return hall < 0 || hall >= kHallCount ? 0 : hall; }

void FillOffer(OpponentOffer& offer, const CareerRecord& career, int hall, int row, std::int32_t stake) {
  const RosterEntry* entry = RosterRow(row);
  // The handicap is computed from the career player's side, so opponentSpot is what the player
  // gives and playerSpot what the player gets. A missing roster row counts as rating 0.
  Handicap spot = ComputeHandicap(HallRaceValue(career, hall), career.rating, entry ? entry->rating : 0);
  offer.stake = stake;
  offer.rosterRow = static_cast<std::uint32_t>(row);
  offer.give = static_cast<std::uint32_t>(spot.opponentSpot);
  offer.get = static_cast<std::uint32_t>(spot.playerSpot);
  FormatOfferText(offer, entry ? entry->nickname : "", entry ? entry->ratingLevel : 0);
}

void Show(const CareerSettlementHooks& hooks, const WCHAR* text) {
  if (hooks.showMessage) hooks.showMessage(text, hooks.context);
}

}  // namespace

int DifficultyStakeMultiplier(int difficulty) { return kStakeMultiplier[ClampDifficulty(difficulty)]; }
int DifficultyBailOutGift(int difficulty) { return kBailOutGift[ClampDifficulty(difficulty)]; }

const WCHAR* RankName(int ratingLevel) {
  switch (ratingLevel) {
    case 0:
    case 1: return u"D";
    case 2: return u"C";
    case 3: return u"B";
    case 4: return u"A";
    case 5: return u"Champ";
    default: return u"";
  }
}

int HallRaceValue(const CareerRecord& career, int hall) {
  hall = ClampHall(hall);
  return career.gameChoice == kStraightPoolChoice ? HallStraightPoints[hall] : HallRaceLength[hall];
}

void FormatOfferText(OpponentOffer& offer, const char* nickname, int ratingLevel) {
  WCHAR name[kCareerPlayerNameBytes + 32];
  WidenString(name, sizeof name / sizeof name[0], nickname);
  WCHAR money[kMoneyTextLength];
  FormatMoney(money, kMoneyTextLength, offer.stake);
  // At most one of give and get is nonzero; an even match falls to the second form and reads "Get
  // 0".
  if (offer.give != 0)
    FormatWide(offer.text, kOfferTextLength, u"%s\t%s\t%s\tGive %d\t", name, RankName(ratingLevel), money,
               static_cast<int>(offer.give));
  else
    FormatWide(offer.text, kOfferTextLength, u"%s\t%s\t%s\tGet %d\t", name, RankName(ratingLevel), money,
               static_cast<int>(offer.get));
}

// The caller's array needs room for kMaxOffers entries. Results depend on the rand() sequence:
// each candidate uses one draw, whether or not it is picked.
int DrawOpponentOffers(const CareerRecord& career, int hall, OpponentOffer* offers) {
  hall = ClampHall(hall);
  const int boss = HallBossRow[hall];
  const int multiplier = DifficultyStakeMultiplier(career.difficulty);
  const RosterEntry* bossEntry = RosterRow(boss);
  const std::int32_t bossStake = (bossEntry ? bossEntry->highestStake : 0) * multiplier;
  FillOffer(offers[0], career, hall, boss, bossStake);
  int count = 1;
  if (hall >= kHallCount - 1) return count;  // the last hall: its boss alone

  int candidates[kMaxHallCandidates];
  int candidateCount = 0;
  for (int row = 0; row <= 116 && candidateCount < kMaxHallCandidates; ++row) {
    const RosterEntry* entry = RosterRow(row);
    // The hall number is split over two bytes, low byte first. The boss is left out because offer
    // 0 already holds that row.
    if (entry && row != boss && (entry->hall | (entry->hallHigh << 8)) == hall) candidates[candidateCount++] = row;
  }

  int picked = 0;
  for (int i = 0; i < candidateCount; ++i) {
    const int r = crt::rand();
    // A draw below 16384 picks the candidate, and the same number then sets the stake, so no
    // second draw is needed.
    if (r >= 16384) continue;
    if (picked < kMaxOffers - 1) {
      float f = static_cast<float>(r) * (1.0f / 16384.0f);
      // Folds both ends inward, keeping the fraction between about 0.2 and 0.8 of the boss's
      // stake. With a boss stake of 130, a draw of 2048 gives 0.125, raised to 0.325; 42.25 is cut
      // to 42 and then down to 40, a multiple of 5.
      if (f < 0.2f) f = f + 0.2f;
      if (f > 0.8f) f = f - 0.2f;
      std::int32_t stake = static_cast<std::int32_t>(static_cast<float>(bossStake) * f) / 5 * 5;
      // Rounding down can reach zero with a small boss stake, so 5 is the floor.
      if (stake == 0) stake = 5;
      // The fourth pick in hall 0 ignores the drawn stake and never asks for more than the player
      // has: at multiplier 1 the stake is 50, but a player with 30 is asked for 30.
      if (hall == 0 && picked == 3) {
        stake = kGarageRegularStake * multiplier;
        if (career.money < stake) stake = career.money;
      }
      FillOffer(offers[count++], career, hall, candidates[i], stake);
    }
    ++picked;  // picks past the fifteenth still use their draw
  }
  return count;
}

// Games spotted to the player count too, since ApplyMatchSetup starts gamesWon at the spot outside
// Straight Pool.
bool CareerMatchWon() { return match.gamesWon[0] == match.raceLength; }

CareerSettlement SettleCareerMatch(CareerRecord* career, const CareerSettlementHooks& hooks) {
  CareerSettlement result{CareerMatchWon(), false};
  const RosterEntry* opponent = RosterRow(matchSetup.opponentRow);
  career->matches = static_cast<std::uint16_t>(career->matches + 1);
  UpdateRating(&career->rating, result.won, career->matches, career->wins, opponent ? opponent->rating : 0, 1);
  career->onHold = 0;

  WCHAR stake[kMoneyTextLength];
  FormatMoney(stake, kMoneyTextLength, career->stake);
  WCHAR text[256];
  if (result.won) {
    career->wins = static_cast<std::uint16_t>(career->wins + 1);
    // Added as unsigned so that an overflow wraps instead of being undefined for signed integers.
    career->money = static_cast<std::int32_t>(static_cast<std::uint32_t>(career->money) +
                                              static_cast<std::uint32_t>(career->stake));
    SaveCareers();
    // Position 0 is the boss, and only the boss of the newest hall opens another; beating an
    // earlier boss again just pays the stake.
    if (career->opponentPosition == 0 && career->matchHall == career->hallsUnlocked) {
      career->hallsUnlocked = static_cast<std::uint8_t>(career->hallsUnlocked + 1);
      // This preference spans careers, so it only rises and a newer career cannot lower it.
      if (preferences.highestHall < career->hallsUnlocked) {
        preferences.highestHall = career->hallsUnlocked;
        SavePreferences();
      }
      SaveCareers();
      FormatWide(text, 256, u"You won %s and beat the Boss!!", stake);
      Show(hooks, text);
      // The film index is the hall count after the increase.
      if (hooks.playMovie) hooks.playMovie(career->hallsUnlocked, hooks.context);
      result.hallOpened = true;
    } else {
      FormatWide(text, 256, u"You won %s", stake);
      Show(hooks, text);
    }
    return result;
  }

  career->money = static_cast<std::int32_t>(static_cast<std::uint32_t>(career->money) -
                                            static_cast<std::uint32_t>(career->stake));
  SaveCareers();
  const std::int32_t gift = DifficultyBailOutGift(career->difficulty);
  // Tested after the stake is taken, and the gift is added rather than topped up to: with a gift
  // of 50, a player left with 20 ends with 70, while one left with exactly 50 gets nothing.
  if (career->money >= gift) {
    FormatWide(text, 256, u"You lost %s.  Better luck next time.", stake);
  } else {
    career->money += gift;
    SaveCareers();
    WCHAR giftText[kMoneyTextLength];
    FormatMoney(giftText, kMoneyTextLength, gift);
    FormatWide(text, 256, u"You lost %s and are nearly broke. Fortunately, a kind soul has given you %s", stake,
               giftText);
  }
  Show(hooks, text);
  return result;
}
