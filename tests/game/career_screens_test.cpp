// The career screens in process: career select, new and delete career, the
// map, the hall room and the settlement of its matches, with the match loop
// and the films faked.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/list_box.h"
#include "engine/ui/spin_selector.h"
#include "game/career_play.h"
#include "game/careers.h"
#include "game/preferences.h"
#include "game/roster.h"
#include "game/screens/career_map_screen.h"
#include "game/screens/career_room_screen.h"
#include "game/screens/career_select_screen.h"
#include "game/screens/controls_overview_screen.h"
#include "game/screens/message_screen.h"
#include "game/screens/new_career_screen.h"
#include "platform/messages.h"
#include "platform/runtime.h"
#include "simulation/match_setup.h"
#include "simulation/match_state.h"
#include "tests/game/screen_harness.h"

using namespace screentest;

namespace {

constexpr DWORD kFilm = 9000;  // films join the trail of screens as 9000 + index

// How the faked match loop ends the next match. Hold leaves both scores at zero and marks the
// match as held instead.
enum class Outcome { Win, Loss, Hold };
// Read by the fake when a match runs, not when the harness is built. The Career constructor sets
// it back to Win, so a test that wants another outcome must set it after constructing its harness.
Outcome nextOutcome = Outcome::Win;

// The harness with a roster, no careers, and a match loop that ends each match
// as told: won or lost by the race, or put on hold.
struct Career : Harness {
  Career() {
    DestroyRoster(opponentRoster);  // one harness at a time owns the roster
    opponentRoster = CreateRoster();
    FreeCareers();
    // With the controls overview off, Home on an offer goes straight to the match. A test that
    // wants the overview turns this on again and needs one more key to close it.
    preferences.showControls = 0;
    // The lambda captures nothing and finds the running harness through current. It stores a copy
    // of matchSetup, so a test can compare the set-up that was live at the match with the one kept
    // in the career.
    screenFactory.runMatchSession = [](int kind) {
      current->matches.push_back(matchSetup);
      current->sessionKinds.push_back(kind);
      match.raceLength = static_cast<std::int16_t>(matchSetup.raceLength);
      // The settlement reads the result from the games won. In a race to 3, Win gives 3 to 0, Loss
      // 0 to 3 and Hold 0 to 0.
      match.gamesWon[0] = static_cast<std::int16_t>(nextOutcome == Outcome::Win ? match.raceLength : 0);
      match.gamesWon[1] = static_cast<std::int16_t>(nextOutcome == Outcome::Loss ? match.raceLength : 0);
      if (nextOutcome == Outcome::Hold) {
        // A hold is recorded twice, in the global flag and in the career's own record, which is
        // the part that gets saved.
        careerMatchHeld = 1;
        if (currentCareer) currentCareer->onHold = 1;
      }
    };
    screenFactory.playMovie = [](int index) {
      current->movies.push_back(index);
      // Putting films in the same list as the screens lets one comparison check their order too.
      // Film 1 appears as 9001.
      current->started.push_back(kFilm + index);
    };
    nextOutcome = Outcome::Win;
  }
  ~Career() {
    FreeCareers();
    DestroyRoster(opponentRoster);
    // The next constructor passes this pointer to DestroyRoster, so it must not keep pointing at
    // the freed roster.
    opponentRoster = nullptr;
    careerMatchHeld = 0;
    inCareer = 0;
  }
  // The record lives in the careers array, which grows with later additions, so use the returned
  // pointer before adding another career. The copy stops one byte short of the field and leaves
  // its last byte as AddCareer set it.
  CareerRecord* Add(const char* name, int money = 75) {
    CareerRecord* c = AddCareer();
    std::strncpy(c->name, name, kCareerNameBytes - 1);
    c->money = money;
    return c;
  }
  // Takes the text out of each logged message line. The 8 skipped characters are the key, its
  // quotes, the colon and the opening quote; the value ends at the next quote, so a message
  // checked this way must hold no quote itself.
  std::vector<std::string> Messages() {
    std::vector<std::string> texts;
    for (const std::string& line : Events("message")) {
      const std::size_t at = line.find("\"text\":\"");
      texts.push_back(line.substr(at + 8, line.find('"', at + 8) - at - 8));
    }
    return texts;
  }
  // Runs career select until it closes and returns its result. The keys form one queue that also
  // feeds the screens opened from it, so a list of keys reads straight through nested dialogs and
  // back.
  int RunSelect(std::vector<InputEvent> keys) {
    CareerSelectScreen screen;
    screen.Build(device.get(), &source);
    return Run(screen, std::move(keys));
  }
};

InputEvent K(UINT key) { return Key(key); }

TEST(CareerKeypad, LettersSpacesDeletionAndCapitals) {
  struct Press {
    UINT key;
    // Time of the press on a running clock, not the gap since the press before.
    DWORD ms;
  };
  struct Case {
    const char* what;
    std::vector<Press> presses;
    const char* text;
  };
  // Key 7 steps through P, Q, R, so three quick presses leave R; key 9 has four letters, so the
  // fifth press is W again. In the space case the second J is a new word's capital, and another 5
  // only 10 ms later turns it into K. In the deletion case the d goes and the g stays small,
  // because an A still stands before it.
  const Case cases[] = {
      {"first letter a capital", {{'2', 0}}, "A"},
      {"same key soon steps the letter", {{'7', 0}, {'7', 400}, {'7', 800}}, "R"},
      {"wraps after the last letter", {{'9', 0}, {'9', 100}, {'9', 200}, {'9', 300}, {'9', 400}}, "W"},
      {"a second later it is a new letter", {{'2', 0}, {'2', 1000}}, "Aa"},
      {"other keys type at once", {{'4', 0}, {'6', 10}, {'8', 20}}, "Gmt"},
      {"a space makes the next a capital", {{'5', 0}, {'0', 10}, {'5', 20}, {'5', 30}}, "J K"},
      {"star deletes", {{'2', 0}, {'3', 10}, {VK_F8, 20}, {'4', 30}}, "Ag"},
      {"star on nothing", {{VK_F8, 0}}, ""},
      {"1 types nothing", {{'1', 0}, {'2', 10}}, "A"},
  };
  for (const Case& c : cases) {
    KeypadText t;
    // Press returns true for a key it takes, even if the text stays the same, as with 1 or a star
    // on empty text.
    for (const Press& p : c.presses) EXPECT_TRUE(t.Press(p.key, p.ms));
    EXPECT_STREQ(t.Text(), c.text) << c.what;
  }
  KeypadText full;
  // Keys alternate and come two seconds apart, so each press starts a new letter and none steps
  // the last one. Of the 40 presses only 31 add to the text.
  for (int i = 0; i < 40; ++i) full.Press(i % 2 ? '2' : '3', static_cast<DWORD>(i * 2000));
  EXPECT_EQ(full.Length(), 31);
  // Enter is not taken as typing, even when the text is full.
  EXPECT_FALSE(full.Press(kKeyEnter, 0));
}

TEST(CareerSelect, NewCareerTypedCreatedAndSelected) {
  Career h;
  // New Career has the focus at first; type "Adg", Home creates.
  EXPECT_EQ(h.RunSelect({K(kKeyEnter), K('2'), K('3'), K('4'), K(kKeyHome), K(kKeyEscape)}), kDialogBack);
  ASSERT_EQ(careerCount, 1);
  EXPECT_STREQ(careers[0].name, "Adg");
  EXPECT_EQ(careers[0].money, 75);
  EXPECT_EQ(careers[0].rating, 1100);
  EXPECT_EQ(careers[0].gameChoice, 3) << "10-Ball";
  EXPECT_EQ(careers[0].difficulty, 0) << "Easy";
  EXPECT_EQ(h.started, (std::vector<DWORD>{kCareerSelectScreenId, kNewCareerScreenId}));
  std::vector<std::uint8_t> file = HomeFile(h, "fmCareers.dat");
  ASSERT_EQ(file.size(), 8u + 1384u);
  // Bytes 27 and 30 of a new record are 1, not 0, so they are checked in the file as well. The
  // name starts at byte 44 of the record, after the file's 8-byte header.
  EXPECT_EQ(file[8 + 27], 1);
  EXPECT_EQ(file[8 + 30], 1);
  EXPECT_EQ(std::memcmp(&file[8 + 44], "Adg\0", 4), 0);

  // A second one, unnamed, with the game and difficulty changed; Back cancels a third.
  h.started.clear();
  h.RunSelect({K(kKeyEnter), K(kKeyRight), K(kKeyUp), K(kKeyRight), K(kKeyUp), K(kKeyHome), K(kKeyEnter),
               K('2'), K(kKeyEscape), K(kKeyEscape)});
  ASSERT_EQ(careerCount, 2);
  // A career created with no name typed is named after its number, here the second.
  EXPECT_STREQ(careers[1].name, "Career 2");
  // Only a change from the defaults, 3 and 0, is checked, so the order of the choices in the
  // selectors can change without breaking this.
  EXPECT_NE(careers[1].gameChoice, 3);
  EXPECT_NE(careers[1].difficulty, 0);
  EXPECT_EQ(preferences.careerIndex, 1);
  EXPECT_EQ(currentCareer, &careers[1]);
  // Two records and no more: the cancelled third one had a letter typed but left nothing in the
  // file.
  EXPECT_EQ(HomeFile(h, "fmCareers.dat").size(), 8u + 2u * 1384u);
}

TEST(CareerSelect, DeleteRemovesOnlyTheSelectedCareer) {
  Career h;
  h.Add("Ann");
  h.Add("Bob");
  h.Add("Cy");
  SaveCareers();
  // The file with three records is kept, so that the two survivors can be compared byte for byte
  // after the delete.
  const std::vector<std::uint8_t> before = HomeFile(h, "fmCareers.dat");
  preferences.careerIndex = 1;
  // No keeps it; Yes deletes Bob.
  h.RunSelect({K(kKeyRight), K(kKeyEnter), K(kKeyEscape), K(kKeyEnter), K(kKeyHome), K(kKeyEscape)});
  // The first question was closed with Escape and the second with Home, so the same text appears
  // twice but only one career goes.
  EXPECT_EQ(h.Messages(), (std::vector<std::string>{"Delete Bob for good?", "Delete Bob for good?"}));
  ASSERT_EQ(careerCount, 2);
  const std::vector<std::uint8_t> after = HomeFile(h, "fmCareers.dat");
  ASSERT_EQ(after.size(), 8u + 2u * 1384u);
  EXPECT_TRUE(std::equal(after.begin() + 8, after.begin() + 8 + 1384, before.begin() + 8));
  // Cy was the third record, at 8 + 2 * 1384 = 2776, and must move down unchanged to the second
  // place at 1392.
  EXPECT_TRUE(std::equal(after.begin() + 8 + 1384, after.end(), before.begin() + 8 + 2 * 1384));
  // The deleted career was the selected one, so the selection falls back to the first row.
  EXPECT_EQ(preferences.careerIndex, 0);
}

TEST(CareerSelect, NoCareersSaysSoAndStays) {
  Career h;
  // The first Home raises the message and the second closes it. Right and Enter then try Delete,
  // which raises the message again; Home closes that and Escape leaves.
  EXPECT_EQ(h.RunSelect({K(kKeyHome), K(kKeyHome), K(kKeyRight), K(kKeyEnter), K(kKeyHome), K(kKeyEscape)}),
            kDialogBack);
  EXPECT_EQ(h.started, (std::vector<DWORD>{kCareerSelectScreenId, kMessageScreenId, kMessageScreenId}));
  const std::vector<std::string> lines = h.Events("message");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("\"title\":\"No Career Available\""), std::string::npos);
  EXPECT_NE(lines[0].find("Select 'New Career' to create a new career"), std::string::npos);
}

TEST(CareerSelect, StoredIndexPicksTheRowAndTheFirstStartShowsTheFilm) {
  // With three careers the rows are 0 to 2, so 3 is the first index past the end and 9 is well
  // beyond it.
  for (int stored : {0, 1, 2, 3, 9}) {
    Career h;
    h.Add("Ann");
    h.Add("Bob")->matches = 4;
    h.Add("Cy")->onHold = 1;
    preferences.careerIndex = static_cast<std::uint8_t>(stored);
    CareerSelectScreen screen;
    screen.Build(h.device.get(), &h.source);
    h.Run(screen, {K(kKeyEscape)});
    // An index outside the list selects the first row: 1 and 2 are kept, while 3 and 9 become 0.
    const int row = stored > 0 && stored < 3 ? stored : 0;
    EXPECT_EQ(screen.careerList->GetSelection(), row) << stored;
    EXPECT_EQ(std::u16string(screen.careerList->GetItemText(1)), u"Bob\t10-Ball\tEasy");
  }
  // Ann has played no match and gets the film before the map; Bob has played 4 and goes straight
  // to the map.
  for (int which = 0; which < 2; ++which) {
    Career h;
    h.Add("Ann");
    h.Add("Bob")->matches = 4;
    preferences.careerIndex = static_cast<std::uint8_t>(which);
    // Home starts the career and the Escape closes the map, not career select, which is why the
    // result is kDialogDone and not kDialogBack.
    EXPECT_EQ(h.RunSelect({K(kKeyHome), K(kKeyEscape)}), kDialogDone);
    const std::vector<DWORD> film{kCareerSelectScreenId, kFilm + 0, kCareerMapScreenId};
    const std::vector<DWORD> none{kCareerSelectScreenId, kCareerMapScreenId};
    EXPECT_EQ(h.started, which == 0 ? film : none) << "only a career with no match and none held";
  }
}


TEST(CareerRoom, TheWalletDecidesAndTheSetUpIsStored) {
  // The boss of the Garage costs 500: one dollar short is refused, nothing
  // played, the list kept.
  Career h2;
  CareerRecord* c = h2.Add("Ann", 499);
  currentCareer = c;
  preferences.showControls = 1;
  {
    CareerRoomScreen room;
    room.Build(h2.device.get(), &h2.source);
    // The screen is run directly here, so the hall that RunCareerRoom takes as an argument has to
    // be set by hand.
    room.room = 0;
    h2.Run(room, {K(kKeyHome), K(kKeyHome), K(kKeyEscape)});
  }
  EXPECT_TRUE(h2.matches.empty());
  ASSERT_EQ(h2.Events("message").size(), 1u);
  EXPECT_NE(h2.Events("message")[0].find("\"title\":\"Check your wallet!!\""), std::string::npos);
  EXPECT_EQ(preferences.showControls, 1) << "the overview waits for a match";

  // With exactly the stake the boss plays; the overview comes first, once.
  Career h3;
  // Constructing h3 freed the careers, so the pointer from h2 must not be used again.
  c = h3.Add("Ann", 500);
  // A value that cannot be mistaken for 160, so the checks below can tell the stored set-up's
  // player row from the live one.
  c->playerRow = 0x1234;
  currentCareer = c;
  preferences.showControls = 1;
  nextOutcome = Outcome::Loss;
  // Left at the first row keeps it (the list has no left neighbour); then
  // rack, close the overview, the message, and leave.
  h3.Feed({K(kKeyLeft), K(kKeyHome), K(kKeyHome), K(kKeyHome), K(kKeyEscape)});
  const int result = RunCareerRoom(h3.device.get(), &h3.source, 0);
  EXPECT_EQ(result, kDialogBack);
  ASSERT_EQ(h3.matches.size(), 1u);
  EXPECT_EQ(preferences.showControls, 0);
  EXPECT_EQ(std::count(h3.started.begin(), h3.started.end(), kControlsOverviewScreenId), 1) << ::testing::PrintToString(h3.started);
  const MatchSetup& s = careers[0].setup;
  EXPECT_EQ(s.opponentKind, 1);
  EXPECT_EQ(s.gameChoice, 3);
  EXPECT_EQ(s.playerRow, 0x1234) << "the career's word at 4 in the stored copy";
  EXPECT_EQ(h3.matches[0].playerRow, 160) << "the live set-up names the career player";
  // Row 4 is the boss of the Garage, who stands first in the list and is therefore opponent
  // position 0 below.
  EXPECT_EQ(s.opponentRow, 4);
  EXPECT_EQ(s.raceLength, 3);
  EXPECT_EQ(s.hall, 0);
  EXPECT_EQ(careers[0].stake, 500);
  EXPECT_EQ(careers[0].opponentPosition, 0);
  EXPECT_EQ(careers[0].matchHall, 0);
  EXPECT_EQ(careers[0].money, 50) << "500 lost, below the gift of 50: given 50";
  EXPECT_EQ(h3.Messages().back(),
            "You lost $500 and are nearly broke. Fortunately, a kind soul has given you $50");
}

TEST(CareerRoom, OffersAreLoggedInListOrder) {
  Career h;
  CareerRecord* c = h.Add("Ann", 75);
  currentCareer = c;
  // The offers are drawn at random, so a fixed seed keeps the list the same from run to run.
  crt::srand(1);
  RunCareerRoom(h.device.get(), &h.source, 0);
  const std::vector<std::string> offers = h.Events("offers");
  ASSERT_EQ(offers.size(), 1u);
  EXPECT_NE(offers[0].find("\"hall\":0,\"spot\":3,\"rows\":[{\"text\":\"Break Opal\\t"), std::string::npos)
      << "the boss first: " << offers[0];
  // The rest in text order.
  std::vector<std::string> names;
  // The log writes a tab as a backslash and a t, so a name runs from the end of the key to the
  // first such pair. Searching again from at + 1 moves past the row just read.
  for (std::size_t at = offers[0].find("\"text\":\""); at != std::string::npos;
       at = offers[0].find("\"text\":\"", at + 1))
    names.push_back(offers[0].substr(at + 8, offers[0].find("\\t", at) - at - 8));
  // Leaving out the boss, at least two names must remain, or the order check below would prove
  // nothing.
  ASSERT_GT(names.size(), 2u);
  EXPECT_TRUE(std::is_sorted(names.begin() + 1, names.end())) << offers[0];
}

TEST(CareerMap, IconsAndLocksFollowTheHallsOpened) {
  // Counts 5 and 6 both leave no hall locked; 6 goes past the last hall's index.
  for (int count : {0, 1, 3, 5, 6}) {
    Career h;
    currentCareer = h.Add("Ann");
    currentCareer->hallsUnlocked = static_cast<std::uint8_t>(count);
    CareerMapScreen map;
    map.Build(h.device.get(), &h.source);
    h.Run(map, {K(kKeyEscape)});
    EXPECT_TRUE(map.hallIcons[0]->IsVisible());
    for (int hall = 1; hall < 6; ++hall) {
      // A hall shows either its icon or its lock. With a count of 3, halls 1 to 3 have icons and
      // halls 4 and 5 have locks.
      EXPECT_EQ(map.hallIcons[hall]->IsVisible(), hall <= count) << count << " " << hall;
      EXPECT_EQ(map.locks[hall]->IsVisible(), hall > count) << count << " " << hall;
    }
    EXPECT_EQ(map.result, kDialogBack);
  }
}

TEST(CareerMap, FocusSkipsHiddenHallsAndEnterOpensTheRoom) {
  Career h;
  currentCareer = h.Add("Ann");
  currentCareer->hallsUnlocked = 3;
  CareerMapScreen map;
  map.Build(h.device.get(), &h.source);
  // Garage, Left to the Hawg Pen, Left to the Pit Stop, Left to Deep Pockets,
  // then Right past the hidden Hard Times and Beach House to the Garage.
  h.Run(map, {K(kKeyLeft), K(kKeyLeft), K(kKeyLeft), K(kKeyRight), K(kKeyLeft), K(kKeyEnter), K(kKeyEscape),
              K(kKeyEscape)});
  // Six entries are the first focus and the five arrow presses. Later entries are cut off because
  // the room opened by Enter may add its own.
  const std::vector<DWORD> trail(h.focusTrail.begin(), h.focusTrail.begin() + 6);
  EXPECT_EQ(trail, (std::vector<DWORD>{5, 10, 6, 7, 5, 10}));
  // The room was opened from control 10, which is hall 1, and the map remembers that hall.
  EXPECT_EQ(preferences.mapHall, 1);
  EXPECT_EQ(h.started, (std::vector<DWORD>{kCareerMapScreenId, kCareerRoomScreenId}));
}

// A held match resumed from career select: what follows the match.
TEST(CareerSelect, ResumedMatchesSettleThenRoomAndMap) {
  struct Case {
    const char* what;
    // How many halls are open beyond the first, and the hall the held match belongs to. A win over
    // the boss opens a hall only if the two are equal.
    int unlocked, matchHall;
    Outcome outcome;
    std::vector<DWORD> screens;
    int unlockedAfter;
  };
  // Beating the boss of the newest hall raises the count from 0 to 1, plays film 1 and goes to the
  // map without the room. With 2 already open, the same win changes nothing and returns to the
  // room, as a loss does. A match held again is not settled, so no screen follows.
  const Case cases[] = {
      {"beat the boss of the open hall", 0, 0, Outcome::Win,
       {kCareerSelectScreenId, kPictureMessageScreenId, kFilm + 1, kCareerMapScreenId}, 1},
      {"beat a passed boss", 2, 0, Outcome::Win,
       {kCareerSelectScreenId, kPictureMessageScreenId, kCareerRoomScreenId, kCareerMapScreenId}, 2},
      {"held again", 0, 0, Outcome::Hold, {kCareerSelectScreenId}, 0},
      {"lost", 0, 0, Outcome::Loss,
       {kCareerSelectScreenId, kPictureMessageScreenId, kCareerRoomScreenId, kCareerMapScreenId}, 0},
  };
  for (const Case& c : cases) {
    Career h;
    CareerRecord* r = h.Add("Ann", 600);
    r->onHold = 1;
    r->hallsUnlocked = static_cast<std::uint8_t>(c.unlocked);
    r->matchHall = static_cast<std::uint8_t>(c.matchHall);
    // Position 0 with row 4 is the Garage's boss, so each case is a boss match and only hall,
    // count and outcome differ.
    r->opponentPosition = 0;
    r->stake = 500;
    r->setup.opponentRow = 4;
    r->setup.raceLength = 3;
    nextOutcome = c.outcome;
    EXPECT_EQ(h.RunSelect({K(kKeyHome)}), kDialogDone) << c.what;
    EXPECT_EQ(h.started, c.screens) << c.what;
    // The match loop runs exactly once, and a resumed match is passed to it as kind 3.
    EXPECT_EQ(h.sessionKinds, std::vector<int>{3}) << c.what;
    ASSERT_EQ(careerCount, 1);
    EXPECT_EQ(careers[0].hallsUnlocked, c.unlockedAfter) << c.what;
    EXPECT_EQ(careers[0].onHold, c.outcome == Outcome::Hold ? 1 : 0) << c.what;
    EXPECT_EQ(HomeFile(h, "fmCareers.dat").size(), 8u + 1384u) << "saved: " << c.what;
  }
}

}  // namespace
