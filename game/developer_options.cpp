/*
 * Turns the text of a command-line option into a pending match or movie and installs the function
 * that plays it as developerFrontEnd. Parsing only stores the choice; the match or movie starts
 * when that function is called. Both options share the one hook, so the option parsed last decides
 * what is played.
 */
#include "game/developer_options.h"

#include <cstdint>
#include <vector>

#include "game/match_session.h"
#include "game/shell.h"
#include "simulation/match_setup.h"

namespace {

// The hall's boss: the opponent of a match against the computer.
const std::uint16_t kHallBossRows[6] = {4, 55, 100, 30, 81, 11};

MatchSetup developerSetup{};
int developerMovie = -1;

void PlayDeveloperMatch() {
  matchSetup = developerSetup;
  RunMatchSession(SessionNewMatch);
}

void PlayDeveloperMovie() { PlayMovie(developerMovie); }

// Accepts plain decimal digits only: a sign, a space or an empty text is refused, and *out is left
// untouched on failure.
bool Number(const std::string& text, long lo, long hi, long* out) {
  if (text.empty() || text.size() > 10) return false;
  long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < lo || v > hi) return false;
  *out = v;
  return true;
}

}  // namespace

bool ParseMatchOption(const std::string& text, std::string* error) {
  static const char* const kGames[6] = {"six", "eight", "nine", "ten", "rotation", "straight"};  // menu order
  long game = 1, hall = 0, race = 1, level = 0, seed = -1;
  std::uint16_t kind = OpponentHuman;
  std::size_t at = 0;
  // The bound includes text.size(), so an empty text or a trailing comma yields one empty item,
  // which is refused as not KEY=VALUE. A key given twice keeps its last value.
  while (at <= text.size()) {
    std::size_t end = text.find(',', at);
    if (end == std::string::npos) end = text.size();
    const std::string item = text.substr(at, end - at);
    at = end + 1;
    const std::size_t eq = item.find('=');
    if (eq == std::string::npos) {
      *error = "--match: '" + item + "' is not KEY=VALUE";
      return false;
    }
    const std::string key = item.substr(0, eq), value = item.substr(eq + 1);
    bool ok = true;
    if (key == "game") {
      ok = false;
      for (int i = 0; i < 6; ++i)
        if (value == kGames[i]) {
          game = i;
          ok = true;
        }
    } else if (key == "mode") {
      ok = value == "practice" || value == "two" || value == "computer";
      kind = value == "practice" ? OpponentNone : value == "computer" ? OpponentComputer : OpponentHuman;
    } else if (key == "hall") {
      ok = Number(value, 0, 5, &hall);
    } else if (key == "race") {
      ok = Number(value, 1, 999, &race);
    } else if (key == "level") {
      ok = Number(value, 1, 14, &level);
    } else if (key == "seed") {
      ok = Number(value, 0, 0x7FFFFFFF, &seed);
    } else {
      *error = "--match: unknown key '" + key + "' (game, mode, hall, race, level, seed)";
      return false;
    }
    if (!ok) {
      *error = "--match: bad value '" + value + "' for " + key;
      return false;
    }
  }
  MatchSetup s{};
  s.opponentKind = kind;
  s.gameChoice = static_cast<std::uint16_t>(game);
  s.playerRow = 128;
  // Looked up after all items are read, so mode and hall may come in either order; hall is 0 to 5
  // here, which fits the table.
  s.opponentRow = kind == OpponentComputer ? kHallBossRows[hall] : 129;
  // Straight pool is played to points: game=straight,race=50 gives 50 points to win in a race of
  // 1, while the other games take 50 as the race length.
  if (game == 5) {
    s.pointsToWin = static_cast<std::uint16_t>(race);
    s.raceLength = 1;
  } else {
    s.raceLength = static_cast<std::uint16_t>(race);
  }
  s.hall = static_cast<std::uint16_t>(hall);
  // Nothing is stored until the whole text has parsed, so a bad item leaves the earlier set-up and
  // hook as they were.
  developerSetup = s;
  developerSkillLevel = static_cast<int>(level);
  if (seed >= 0) SetStartupSeed(static_cast<std::uint32_t>(seed));
  developerFrontEnd = PlayDeveloperMatch;
  return true;
}

bool ParseMovieOption(const std::string& text, std::string* error) {
  long index = 0;
  if (!Number(text, 0, 7, &index)) {
    *error = "--movie: '" + text + "' is not a movie number from 0 to 7";
    return false;
  }
  developerMovie = static_cast<int>(index);
  developerFrontEnd = PlayDeveloperMovie;
  return true;
}
