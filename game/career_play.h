// The rules of a career's pool halls: who a hall offers to play, for what stake
// and spot, and how a finished career match is settled (money, rating, the next
// hall, the bail-out gift and the messages that tell the player).
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/careers.h"
#include "game/preferences.h"
#include "platform/types.h"

constexpr int kMaxOffers = 16;       // the boss and at most fifteen regulars
constexpr int kMaxHallCandidates = 31;
constexpr int kOfferTextLength = 96;

extern const int HallBossRow[kHallCount];
extern const int HallRaceLength[kHallCount];
extern const int HallStraightPoints[kHallCount];

// Per difficulty: stakes are multiplied by this, and a broke player is given the gift.
int DifficultyStakeMultiplier(int difficulty);
int DifficultyBailOutGift(int difficulty);

// "D" for levels 0 and 1, "C", "B", "A", "Champ" for 2-5; any other level gives
// an empty text.
const WCHAR* RankName(int ratingLevel);

// The race a career's hall plays: points in Straight Pool (game choice 5), else games.
int HallRaceValue(const CareerRecord& career, int hall);

struct OpponentOffer {
  std::int32_t stake;
  std::uint32_t rosterRow;
  std::uint32_t give;  // games or points the player spots the opponent
  std::uint32_t get;   // games or points the opponent spots the player
  WCHAR text[kOfferTextLength];  // "nick\trank\tmoney\tGive %d\t" or "...\tGet %d\t"
};

// The offers of hall h for the career, in the order they are drawn: the boss
// first, then the regulars picked by one rand() each. Returns the count (1-16).
// The hall list shows the boss first and the rest in text order.
int DrawOpponentOffers(const CareerRecord& career, int hall, OpponentOffer* offers);

// The list row text of an offer: nickname, rank, stake and spot, tab-separated.
void FormatOfferText(OpponentOffer& offer, const char* nickname, int ratingLevel);

// What the settlement shows and plays; the screens supply them (a picture
// message for the texts, the film player for the films).
struct CareerSettlementHooks {
  void (*showMessage)(const WCHAR* text, void* context);
  void (*playMovie)(int index, void* context);
  void* context;
};

struct CareerSettlement {
  bool won;
  bool hallOpened;  // the boss of the highest open hall was beaten: the room ends
};

// Settles the match just played by the career (the match record says who won;
// matchSetup names the opponent): matches, rating, money, the gift, the next
// hall, saves, then the message (and the new hall's film).
CareerSettlement SettleCareerMatch(CareerRecord* career, const CareerSettlementHooks& hooks);

// Whether player 1 won the match in the match record.
bool CareerMatchWon();
