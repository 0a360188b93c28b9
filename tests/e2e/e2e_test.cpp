// The game as a player meets it: each runner script of this folder played
// through the feltmoor executable from a fresh personal folder, its log and
// the files it left checked. The scripts are plain runner input (see
// feltmoor --help): anyone can play one by hand with
//   FELTMOOR_BACKEND=headless feltmoor --seed 1 --script tests/e2e/NAME.script --log log.jsonl --frames DIR
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/game/run_support.h"

using namespace run_support;

namespace {

GameRun PlayScript(const std::string& name, std::vector<std::string> args = {}) {
  RunOptions opts = Options(std::string("e2e_").append(name));
  opts.script = ReadText(fs::path(FELTMOOR_E2E_DIR) / std::string(name).append(".script"));
  args.insert(args.begin(), {"--seed", "1"});
  opts.args = args;
  return RunGame(opts);
}

long long T(const std::string& line) { return Int(line, "t"); }

const std::string& Line(const GameRun& r, int i) { return r.log[static_cast<std::size_t>(i)]; }

// The log's screen ids in order.
std::vector<long long> ScreenIds(const GameRun& r) {
  std::vector<long long> ids;
  for (const std::string& l : Events(r, "screen")) ids.push_back(Int(l, "id"));
  return ids;
}

// The match_start line's index (-1 when none), which must hold fields.
int MatchStart(const GameRun& r, const std::string& fields) {
  const int start = Find(r, "match_start");
  EXPECT_GE(start, 0);
  if (start >= 0) {
    EXPECT_TRUE(Has(Line(r, start), fields)) << Line(r, start);
  }
  return start;
}

// Every file the log says was saved is in the personal folder with the size
// of its last save; nothing went missing on the way.
void ExpectSavesOnDisk(const GameRun& r) {
  std::vector<std::string> names;
  for (const std::string& l : Events(r, "save")) names.push_back(Str(l, "file"));
  for (const std::string& name : names) {
    long long bytes = -1;
    for (const std::string& l : Events(r, "save"))
      if (Str(l, "file") == name) bytes = Int(l, "bytes");
    const fs::path file = r.folder / "home" / name;
    ASSERT_TRUE(fs::exists(file)) << name;
    EXPECT_EQ(static_cast<long long>(fs::file_size(file)), bytes) << name;
  }
  EXPECT_TRUE(Events(r, "missing").empty()) << Events(r, "missing").front();
}

// Shots and verdicts alternate; each computer's turn ends in the computer's
// stroke; the player's strokes are the script's, made as the held key comes
// up (every period ms from first, held holdMs).
void ExpectShotsPlayedInTurn(const GameRun& r, long long first, long long period, long long holdMs) {
  const auto shots = Events(r, "shot");
  ASSERT_EQ(shots.size(), Events(r, "verdict").size());
  ASSERT_FALSE(shots.empty());
  int players = 0, computers = 0;
  for (int i = Find(r, "shot"); i >= 0; i = Find(r, "shot", "", i + 1)) {
    const int verdict = Find(r, "verdict", "", i);
    ASSERT_GT(verdict, i);
    const int next = Find(r, "shot", "", i + 1);
    if (next >= 0) {
      EXPECT_LT(verdict, next);
    }
    if (Int(Line(r, i), "shooter") == 0) {
      ++players;
      const long long into = (T(Line(r, i)) - first) % period;
      EXPECT_GE(into, holdMs) << Line(r, i);
      EXPECT_LE(into, holdMs + 20) << Line(r, i);
    } else {
      ++computers;
    }
  }
  int turns = 0;
  for (int i = Find(r, "computer_turn"); i >= 0; i = Find(r, "computer_turn", "", i + 1), ++turns) {
    const int shot = Find(r, "shot", "", i);
    ASSERT_GT(shot, i);
    EXPECT_EQ(Int(Line(r, shot), "shooter"), 1);
  }
  EXPECT_GT(players, 0);
  EXPECT_GT(computers, 0);
  EXPECT_EQ(turns, computers);
}

// One match_over; the games in it are the games won, plus any games given.
void ExpectOneMatchOver(const GameRun& r, long long race, long long playerGiven) {
  const auto over = Events(r, "match_over");
  ASSERT_EQ(over.size(), 1u);
  const long long winner = Int(over[0], "winner");
  long long wins[2] = {0, 0};
  for (const std::string& g : Events(r, "game_over")) ++wins[Int(g, "winner") & 1];
  EXPECT_EQ(Int(Events(r, "game_over").back(), "winner"), winner);
  std::string games = "\"games\":[";
  games.append(std::to_string(wins[0] + playerGiven)).append(",").append(std::to_string(wins[1])).append("]");
  EXPECT_TRUE(Has(over[0], games)) << over[0] << " wanted " << games;
  EXPECT_EQ(winner == 0 ? wins[0] + playerGiven : wins[1], race);
  EXPECT_EQ(Find(r, "shot", "", Find(r, "match_over")), -1) << "no stroke after the match";
}

std::int32_t Word32(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + i])) << (8 * i);
  return static_cast<std::int32_t>(v);
}
int Word16(const std::string& s, std::size_t at) {
  return static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8;
}

// The pixels where withLines differs from base: how many, and how many of
// them are in none of the colours the tracking lines are drawn in (RGB565).
struct LineDifference {
  int changed = 0, foreign = 0;
};
LineDifference TrackingLinesAdded(const Image& base, const Image& withLines) {
  static const std::uint32_t kColours[] = {0xFFFF, 0xFFE0, 0x001F, 0xF800, 0xB817, 0xFC20, 0x0430, 0xAA8A, 0x18C3};
  LineDifference d;
  if (base.width != withLines.width || base.height != withLines.height) return LineDifference{0, 1};
  for (int y = 0; y < base.height; ++y)
    for (int x = 0; x < base.width; ++x) {
      const std::uint32_t p = withLines.Pixel(x, y);
      if (p == base.Pixel(x, y)) continue;
      ++d.changed;
      const std::uint32_t c = ((p >> 19) & 0x1F) << 11 | ((p >> 10) & 0x3F) << 5 | ((p >> 3) & 0x1F);
      if (std::find(std::begin(kColours), std::end(kColours), c) == std::end(kColours)) ++d.foreign;
    }
  return d;
}

}  // namespace

// (1) Main menu, Quick Play, 8-Ball against the weakest computer player, a
// race to 1, played to its end; back in the menu, Quit.
TEST(E2e, QuickPlayEightBallAgainstTheComputerThroughTheMenus) {
  const GameRun r = PlayScript("quick_match");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_EQ(ScreenIds(r), (std::vector<long long>{1000, 1101}));
  const int setUp = Find(r, "screen_end", "\"id\":1101,\"result\":1");
  const int start = Find(r, "match_start");
  ASSERT_GE(setUp, 0);
  ASSERT_GT(start, setUp);
  EXPECT_TRUE(Has(Line(r, start), "\"game\":\"eight\",\"mode\":\"computer\",\"hall\":0,")) << Line(r, start);
  EXPECT_TRUE(Has(Line(r, start), "\"race\":1,\"level\":1}")) << Line(r, start);
  ExpectShotsPlayedInTurn(r, 20000, 4000, 1500);
  ExpectOneMatchOver(r, 1, 0);
  // The main menu's Quit after it: the preferences and the players' records saved.
  const int quit = Find(r, "screen_end", "\"id\":1000,\"result\":1");
  EXPECT_GT(quit, Find(r, "match_over"));
  EXPECT_GT(Find(r, "save", "fmPlayers.dat", quit), quit);
  EXPECT_GT(Find(r, "save", "fmPrefs.dat", quit), quit);
  EXPECT_EQ(Str(r.log.back(), "event"), "quit");
  ExpectSavesOnDisk(r);
  EXPECT_FALSE(fs::exists(r.folder / "home" / "QPSave.usr.usr"));
  EXPECT_FALSE(Frame(r, "setup.png").AllBlack());
  EXPECT_FALSE(Frame(r, "menu.png").AllBlack());
}

// (3) Career Play, New Career "Ann", Start: the film, the map, the Garage;
// Rack Em against the one regular the $75 wallet pays; the match with the
// player's strokes and the computer's turns; the settlement's message; the
// room, the map, the main menu, Quit. The careers file says what the
// settlement said.
TEST(E2e, NewCareerToItsFirstSettledMatch) {
  const GameRun r = PlayScript("career_first_match");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_EQ(ScreenIds(r), (std::vector<long long>{1000, 1001, 1102, 1004, 1003, 1010, 1007}));
  const int film = Find(r, "movie", "\"file\":\"FMIntroM.avi\",\"played\":true");
  ASSERT_GE(film, 0);
  EXPECT_LT(film, Find(r, "screen", "\"id\":1004"));

  // The offers: the seventh row is the only one $75 pays for.
  const std::string offers = FirstLine(r, "offers");
  std::vector<long long> stakes;
  for (std::size_t at = offers.find("\"stake\":"); at != std::string::npos; at = offers.find("\"stake\":", at + 1))
    stakes.push_back(std::strtoll(offers.c_str() + at + 8, nullptr, 10));
  ASSERT_GE(stakes.size(), 7u) << offers;
  for (std::size_t i = 0; i < stakes.size(); ++i) EXPECT_EQ(stakes[i] <= 75, i == 6) << i << ": " << stakes[i];
  const long long stake = stakes[6];

  const int start = Find(r, "match_start");
  ASSERT_GT(start, Find(r, "screen_end", "\"id\":1010"));
  EXPECT_TRUE(Has(Line(r, start), "\"game\":\"ten\",\"mode\":\"computer\",\"hall\":0,")) << Line(r, start);
  EXPECT_TRUE(Has(Line(r, start), "\"race\":3,")) << Line(r, start);
  ExpectShotsPlayedInTurn(r, 30000, 4000, 1500);
  ExpectOneMatchOver(r, 3, 1);  // Lucky Ida gives the player one game
  ASSERT_EQ(Int(FirstLine(r, "match_over"), "winner"), 0);

  // The settlement: saved, then said; then the room, the map and the menu are left.
  const int over = Find(r, "match_over");
  const int saved = Find(r, "save", "fmCareers.dat", over);
  const int said = Find(r, "message", "\"id\":1007", over);
  ASSERT_GT(saved, over);
  ASSERT_GT(said, over);
  EXPECT_EQ(Str(Line(r, said), "text"), std::string("You won $").append(std::to_string(stake)));
  const int room = Find(r, "screen_end", "\"id\":1003,\"result\":2", said);
  const int map = Find(r, "screen_end", "\"id\":1004,\"result\":2", room);
  const int menu = Find(r, "screen_end", "\"id\":1000,\"result\":1", map);
  EXPECT_GT(room, said);
  EXPECT_GT(map, room);
  EXPECT_GT(menu, map);
  EXPECT_EQ(Str(r.log.back(), "event"), "quit");
  ExpectSavesOnDisk(r);

  // One career: $75 and the stake won, one match played and won, a higher rating.
  const std::string file = ReadText(r.folder / "home" / "fmCareers.dat");
  ASSERT_EQ(file.size(), 8u + 1384u);
  EXPECT_EQ(Word32(file, 4), 1);
  const std::size_t c = 8;
  EXPECT_EQ(Word32(file, c + 0), 75 + stake);
  EXPECT_GT(Word16(file, c + 6), 1100);
  EXPECT_EQ(Word16(file, c + 8), 1);   // wins
  EXPECT_EQ(Word16(file, c + 10), 1);  // matches
  EXPECT_EQ(Word32(file, c + 36), stake);
  EXPECT_EQ(static_cast<unsigned char>(file[c + 31]), 0);  // nothing on hold
  EXPECT_EQ(static_cast<unsigned char>(file[c + 43]), 6);  // the opponent's row in the list
  EXPECT_EQ(file.substr(c + 44, 4), std::string("Ann\0", 4));
  for (const char* f : {"map.png", "room.png", "lucky_ida.png", "settlement.png", "room_after.png"})
    EXPECT_FALSE(Frame(r, f).AllBlack()) << f;
  EXPECT_FALSE(Frame(r, "room.png") == Frame(r, "lucky_ida.png")) << "the selection moved";
}

// (4) Quick Play for two players, the break, then the in-game menu's "Put Game
// On Hold": the held game is written, the preferences remember it, and the
// game goes back to the main menu and quits from there.
TEST(E2e, AQuickPlayGamePutOnHold) {
  const GameRun r = PlayScript("held_game");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  const int start = MatchStart(r, "\"game\":\"eight\",\"mode\":\"two\",");
  ASSERT_GE(start, 0);
  const int verdict = Find(r, "verdict");
  const int hold = Find(r, "hold", "\"file\":\"QPSave.usr.usr\"");
  ASSERT_GT(verdict, start);
  ASSERT_GT(hold, verdict);
  EXPECT_EQ(Find(r, "shot", "", hold), -1);
  EXPECT_GT(Find(r, "save", "\"file\":\"QPSave.usr.usr\",\"bytes\":2892", hold), hold);
  EXPECT_GT(Find(r, "save", "fmPrefs.dat", hold), hold);
  EXPECT_TRUE(Events(r, "match_over").empty()) << "a held game is not over";
  EXPECT_GT(Find(r, "screen_end", "\"id\":1000,\"result\":1", hold), hold);
  EXPECT_EQ(Str(r.log.back(), "event"), "quit");
  ExpectSavesOnDisk(r);
  const std::string prefs = ReadText(r.folder / "home" / "fmPrefs.dat");
  ASSERT_EQ(prefs.size(), 138u);
  EXPECT_EQ(static_cast<unsigned char>(prefs[21]), 1) << "the preferences remember the held game";
  EXPECT_FALSE(Frame(r, "in_game_menu.png") == Frame(r, "menu.png"));
}

// (2) Quick Play, Practice, 9-Ball: the tracking lines on (pound) while
// aiming, gone while the balls roll, back for the next aim, off again; then
// Quit Match from the in-game menu and Quit from the main menu.
TEST(E2e, APracticeRackOfNineBallWithTheTrackingLines) {
  const GameRun r = PlayScript("practice_tracking");
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  ASSERT_GE(MatchStart(r, "\"game\":\"nine\",\"mode\":\"practice\",\"hall\":0,"), 0);
  ASSERT_EQ(Events(r, "shot").size(), 1u);
  ASSERT_EQ(Events(r, "verdict").size(), 1u);
  EXPECT_EQ(Int(FirstLine(r, "verdict"), "shooter"), 0) << "practice: the player shoots again";
  const LineDifference on = TrackingLinesAdded(Frame(r, "plain.png"), Frame(r, "lines.png"));
  EXPECT_GT(on.changed, 100);
  EXPECT_EQ(on.foreign, 0);
  const LineDifference again = TrackingLinesAdded(Frame(r, "off.png"), Frame(r, "lines_again.png"));
  EXPECT_GT(again.changed, 100) << "the lines are back for the next aim";
  EXPECT_EQ(again.foreign, 0);
  EXPECT_GT(TrackingLinesAdded(Frame(r, "plain.png"), Frame(r, "rolling.png")).foreign, 0) << "the balls moved";
  EXPECT_GT(Find(r, "screen_end", "\"id\":1000,\"result\":1", Find(r, "match_over")), 0);
  EXPECT_EQ(Str(r.log.back(), "event"), "quit");
  ExpectSavesOnDisk(r);
}
