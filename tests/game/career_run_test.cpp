// Career play end to end through the feltmoor executable: a new career typed on
// the keypad, its first film, the map and the Garage's offers, checked in the
// run log and the saved careers file.
#include <gtest/gtest.h>

#include <algorithm>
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
    RunSpec spec = Spec("career_new_" + std::to_string(seed));
    spec.args = {"--seed", std::to_string(seed)};
    spec.script = kNewCareerScript;
    const GameRun r = RunGame(spec);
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
