// Career play end to end through the feltmoor executable: a new career typed on
// the keypad, its first film, the map and the Garage's offers, checked in the
// run log and the saved careers file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "game/career_play.h"
#include "game/careers.h"
#include "game/roster.h"
#include "platform/runtime.h"
#include "platform/strings.h"
#include "tests/game/run_support.h"

using namespace run_support;

namespace {

std::string Narrow(const WCHAR* s) {
  std::string out;
  for (; *s; ++s) out.push_back(static_cast<char>(*s));
  return out;
}

// JSON text of a row of the log's offers: tabs escaped.
std::string Escaped(const std::string& s) {
  std::string out;
  for (char c : s) out += c == '\t' ? std::string("\\t") : std::string(1, c);
  return out;
}

// Menu (Career Play has the focus), career select, New Career: "Ann" (the
// second n a new letter, a second after the first), Create,
// Start (the introductory film, then the map), Enter the Garage, leave it and
// the map, Quit from the main menu.
const char kNewCareerScript[] =
    "7000 key action\n"
    "7500 key action\n"
    "8000 key 2\n8100 key 6\n8200 key 6\n9300 key 6\n9400 key 6\n"
    "10000 key home\n"
    "10500 frame select.png\n"
    "10600 key home\n"
    "22000 frame map.png\n"
    "22100 key home\n"
    "22600 frame room.png\n"
    "23000 key back\n"
    "23500 key back\n"
    "24000 key left\n24100 key action\n";

TEST(CareerRun, NewCareerFilmMapAndTheGaragesOffersFromTheSeed) {
  for (unsigned seed : {1u, 99u}) {
    RunOptions opts = Options("career_new_" + std::to_string(seed));
    opts.args = {"--seed", std::to_string(seed)};
    opts.script = kNewCareerScript;
    const GameRun r = RunGame(opts);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_GE(Find(r, "movie", "\"file\":\"FMIntroM.avi\""), 0);
    const int map = Find(r, "screen", "\"id\":1004");
    const int room = Find(r, "screen", "\"id\":1003");
    EXPECT_GT(room, map);
    EXPECT_GT(map, Find(r, "movie"));

    // The saved career: one record, money 75, rating 1100, 10-Ball, Easy, "Ann".
    const std::string file = ReadText(r.folder / "home" / "fmCareers.dat");
    ASSERT_EQ(file.size(), 8u + 1384u);
    EXPECT_EQ(file.substr(8 + 44, 4), std::string("Ann\0", 4));
    EXPECT_EQ(static_cast<unsigned char>(file[8 + 25]), 3);
    EXPECT_EQ(static_cast<unsigned char>(file[8 + 26]), 0);

    // The first list after start-up: srand(seed), two values dropped, then
    // one draw per candidate of the Garage.
    opponentRoster = CreateRoster();
    CareerRecord career{};
    career.money = 75;
    career.rating = 1100;
    career.gameChoice = 3;
    currentCareer = &career;
    inCareer = 1;
    crt::srand(seed);
    crt::rand();
    crt::rand();
    OpponentOffer offers[kMaxOffers];
    const int n = DrawOpponentOffers(career, 0, offers);
    std::vector<std::string> rest;
    for (int i = 1; i < n; ++i) rest.push_back(Narrow(offers[i].text));
    std::sort(rest.begin(), rest.end());
    std::string rows = "\"rows\":[{\"text\":\"" + Escaped(Narrow(offers[0].text)) + "\"";
    const std::vector<std::string> lines = Events(r, "offers");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(Has(lines[0], "\"hall\":0,\"spot\":3")) << lines[0];
    EXPECT_TRUE(Has(lines[0], rows)) << lines[0];
    std::size_t at = 0;
    for (const std::string& text : rest) {
      at = lines[0].find("{\"text\":\"" + Escaped(text) + "\"", at);
      EXPECT_NE(at, std::string::npos) << text << " in order in " << lines[0];
    }
    currentCareer = nullptr;
    inCareer = 0;
    DestroyRoster(opponentRoster);
    opponentRoster = nullptr;
  }
}

}  // namespace

namespace {

// A career's match put on hold, resumed from career select and put on hold
// again at once: the ball table and the stored set-up come back as they were.
TEST(CareerRun, AHeldMatchResumesAsItWasHeld) {
  RunOptions first = Options("career_hold");
  first.args = {"--seed", "1"};
  std::string script(kNewCareerScript, std::strlen(kNewCareerScript) - std::strlen("23000 key back\n23500 key back\n24000 key left\n24100 key action\n"));
  // Lucky Ida, the one regular $75 pays, is the seventh row with this seed.
  script +=
      "23000 key right\n23100 key right\n23200 key right\n23300 key right\n23400 key right\n23500 key right\n"
      "23700 key home\n24300 key home\n"  // Rack Em, past the controls overview
      "30000 hold soft2 1500\n"           // the break
      "40000 key 0\n40500 key down\n40600 key action\n"  // the in-game menu: Put Career On Hold
      "42000 key left\n42100 key action\n";              // back at the main menu: Quit
  first.script = script;
  const GameRun held = RunGame(first);
  ASSERT_EQ(held.exitCode, 0) << held.stderrText;
  ASSERT_GE(Find(held, "hold", "\"file\":\"\""), 0);
  const std::string before = ReadText(held.folder / "home" / "fmCareers.dat");
  ASSERT_EQ(before.size(), 8u + 1384u);
  ASSERT_EQ(before[8 + 31], 1) << "the career's match is on hold";

  RunOptions second = Options("career_resume");
  second.env["FELTMOOR_HOME"] = (held.folder / "home").string();
  second.script =
      "7000 key action\n7500 key home\n"              // Career Play, Start: the held match resumes
      "12000 key 0\n12500 key down\n12600 key action\n"  // and is put on hold again
      "14000 key left\n14100 key action\n";
  const GameRun resumed = RunGame(second);
  ASSERT_EQ(resumed.exitCode, 0) << resumed.stderrText;
  EXPECT_EQ(Find(resumed, "movie"), -1) << "no film for a career with a match on hold";
  EXPECT_GE(Find(resumed, "match_start"), 0);
  EXPECT_GE(Find(resumed, "hold"), 0);
  EXPECT_EQ(Find(resumed, "screen", "\"id\":1007"), -1) << "nothing settled";
  const std::string after = ReadText(held.folder / "home" / "fmCareers.dat");
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after[8 + 31], 1);
  EXPECT_EQ(after.substr(8 + 76, 20), before.substr(8 + 76, 20)) << "the stored set-up";
  // The saved game's ball table (16 records of 32 bytes from its offset 184).
  EXPECT_EQ(after.substr(8 + 96 + 184, 16 * 32), before.substr(8 + 96 + 184, 16 * 32));
  EXPECT_EQ(after.substr(8, 44), before.substr(8, 44)) << "money, rating, matches, stake and the rest";
}

}  // namespace
