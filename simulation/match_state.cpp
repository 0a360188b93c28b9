/*
 * Holds the live game record and its undo copy, with practice as the starting mode.
 */
#include "simulation/match_state.h"

MatchState match;
MatchState savedMatch;
std::int16_t gameType = GamePractice;
std::int16_t playMode = PlayPractice;

const WCHAR* GameTypeDisplayName(int type) {
  // Indexed by GameType, so the order must follow the enum.
  static const WCHAR* const names[kGameTypeCount] = {
      u"Practice", u"Straight", u"8-Ball", u"9-Ball", u"Rotation", u"6-Ball", u"10-Ball",
  };
  if (type < 0 || type >= kGameTypeCount) return nullptr;
  return names[type];
}
