// The screens end to end: the feltmoor executable on the headless backend,
// driven by runner scripts, checked through its run log and its files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/roster.h"

namespace {

// What one run of the game left behind. exit stays -1 when the program did not end by a normal
// exit, for instance on a signal, so it can't be mistaken for a real code.
struct Outcome {
  int exit = -1;
  std::vector<std::string> log;
  // The closing quote is part of the search text, so asking for "screen" does not also return the
  // "screen_end" lines.
  std::vector<std::string> Events(const std::string& event) const {
    std::vector<std::string> out;
    for (const std::string& l : log)
      if (l.find("\"event\":\"" + event + "\"") != std::string::npos) out.push_back(l);
    return out;
  }
  // Gives an empty string when the event never came. A find on it yields npos, so the caller's
  // expectation fails instead of reading past an empty vector.
  std::string Event(const std::string& event) const {
    const std::vector<std::string> all = Events(event);
    return all.empty() ? std::string() : all.front();
  }
};

// Gives a path without creating it. The same name yields the same path throughout a process, which
// lets a test come back to the files of an earlier run.
std::filesystem::path Folder(const std::string& name) {
  // The process id keeps runs of other trees on the same machine apart.
  const std::filesystem::path p = std::filesystem::path(::testing::TempDir()) /
                                  ("feltmoor_screens_run_" + std::to_string(getpid()) + "_" + name);
  return p;
}

// Runs the game on a script (one step a line) with a personal folder of its own.
Outcome RunGame(const std::filesystem::path& folder, const std::string& script, bool freshHome = true,
                const std::string& environment = "") {
  // Creating the home also creates the folder above it, which must exist before the script is
  // written there.
  const std::filesystem::path home = folder / "home";
  if (freshHome) std::filesystem::remove_all(home);
  std::filesystem::create_directories(home);
  // The unnamed stream is closed at the end of this statement, so the script is complete on disk
  // before the game starts.
  std::ofstream(folder / "run.script") << script;
  const std::filesystem::path log = folder / "run.jsonl";
  // Without this, a run that fails before opening its log would be judged by the lines of the run
  // before.
  std::filesystem::remove(log);
  // The extra environment stands first, as one more shell assignment before the program's name.
  // Both output streams go to stderr.txt, so they do not mix with the test's own output.
  const std::string command = environment + " FELTMOOR_BACKEND=headless FELTMOOR_DATA='" FELTMOOR_CONTENT_DIR
                              "' FELTMOOR_HOME='" + home.string() + "' '" FELTMOOR_EXECUTABLE "' --script '" +
                              (folder / "run.script").string() + "' --log '" + log.string() + "' > '" +
                              (folder / "stderr.txt").string() + "' 2>&1";
  Outcome o;
  const int status = std::system(command.c_str());
  o.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(log);
  for (std::string l; std::getline(in, l);) o.log.push_back(l);
  return o;
}

// The menu opens (after the splash pictures) by this time.
constexpr int kMenuOpen = 6500;
// Quit ends the music first: the device plays out its two buffers (up to
// 523 ms) before the game leaves.
constexpr int kQuitDrain = 1000;

// Puts a time in milliseconds before each step: {"key left", "key action"} gives "6500 key left"
// and "6600 key action". Calls with other start times are joined to make pauses.
std::string Steps(std::initializer_list<const char*> steps, int start = kMenuOpen, int gap = 100) {
  std::string s;
  int t = start;
  for (const char* step : steps) {
    s += std::to_string(t) + " " + step + "\n";
    t += gap;
  }
  return s;
}

// Looks for these names only; other missing assets are let through. "ornerstone" lacks its first
// letter so that it matches the font name with a small or a capital C.
bool NoScreenAssetMissing(const Outcome& o) {
  for (const std::string& l : o.Events("missing"))
    for (const char* name : {"MainMenu.tga", "HardTimes.tga", "Bill.tga", "Back.tga", "Home.tga", "ornerstone",
                             "Small Fonts"})
      if (l.find(name) != std::string::npos) return false;
  return true;
}

}  // namespace

TEST(ScreensRun, MenuOpensEveryScreenAndQuitEndsTheProgram) {
  // Each action opens the focused button's screen, back closes it and right moves on. Up, down,
  // home and back are then pressed in the menu itself, before right reaches Quit. The 20 keys end
  // at 8400, and the check comes at 6500 + 2000 + 1000 = 9500.
  const Outcome o = RunGame(Folder("walk"), Steps({"key action", "key back", "key right", "key action", "key back",
                                                   "key right", "key action", "key back", "key right", "key action",
                                                   "key back", "key right", "key action", "key back", "key up",
                                                   "key down", "key home", "key back", "key right", "key action"}) +
                                Steps({"quit-check"}, kMenuOpen + 20 * 100 + kQuitDrain));
  EXPECT_EQ(o.exit, 0);
  std::vector<std::string> ids;
  // The key "id": is 5 characters long and screen ids have 4 digits. The first match is the
  // screen's own id, because its controls follow later in the line.
  for (const std::string& l : o.Events("screen")) ids.push_back(l.substr(l.find("\"id\":") + 5, 4));
  EXPECT_EQ(ids, (std::vector<std::string>{"1000", "1001", "1101", "1011", "1016", "1012"}));
  const std::string menu = o.Event("screen");
  EXPECT_NE(menu.find("\"name\":\"MainMenuScreen\",\"rect\":[0,0,220,176]"), std::string::npos) << menu;
  for (const char* button : {"{\"id\":4,\"kind\":\"button\",\"text\":\"Career Play\",\"rect\":[46,56,162,76]",
                             "{\"id\":3,\"kind\":\"button\",\"text\":\"Quick Play\",\"rect\":[46,74,162,94]",
                             "{\"id\":9,\"kind\":\"button\",\"text\":\"Quit\",\"rect\":[46,146,162,166]"})
    EXPECT_NE(menu.find(button), std::string::npos) << button;
  // The menu lies under all the other screens, so its end is the last one logged.
  const std::vector<std::string> ends = o.Events("screen_end");
  ASSERT_FALSE(ends.empty());
  EXPECT_NE(ends.back().find("\"id\":1000,\"result\":1"), std::string::npos) << ends.back();
  ASSERT_FALSE(o.log.empty());
  EXPECT_NE(o.log.back().find("\"event\":\"quit\""), std::string::npos);
  EXPECT_TRUE(NoScreenAssetMissing(o));
}

TEST(ScreensRun, ScriptEndingInTheMenuExitsThree) {
  const Outcome o = RunGame(Folder("ends"), Steps({"key back", "key home"}));
  EXPECT_EQ(o.exit, 3) << "Back and Home do nothing in the main menu";
  EXPECT_TRUE(o.Events("screen_end").empty());
}

TEST(ScreensRun, QuickPlayStartsTheChosenMatch) {
  const std::filesystem::path folder = Folder("quick");
  // A first run writes the preferences; career play has then opened every hall.
  ASSERT_EQ(RunGame(folder, Steps({"key left", "key action"})).exit, 0);
  {
    // Opened for reading and writing, the file keeps its other bytes and only byte 20 changes. The
    // block closes the stream before the second run reads the file.
    std::fstream prefs(folder / "home" / "fmPrefs.dat", std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(prefs.good());
    prefs.seekp(20);
    prefs.put(5);
  }
  // Player 2 the weakest computer player, 9-Ball, Hard Times, a race to 5; "0" and Quit Match end it.
  const Outcome o = RunGame(folder,
                            Steps({"key right", "key action", "key up", "key up", "key right", "key up", "key right",
                                   "key up", "key up", "key up", "key up", "key right", "key up", "key up",
                                   "key home"}) +
                                Steps({"key 0", "key up", "key action", "key home"}, 12000) +
                                Steps({"key left", "key left", "key action"}, 14000) +
                                Steps({"quit-check"}, 14200 + kQuitDrain),
                            false);
  EXPECT_EQ(o.exit, 0);
  int weakest = 0;
  // The strict comparison keeps the lowest row among equal ratings.
  for (int r = 1; r < kComputerRows; ++r)
    if (rosterTable[r].rating < rosterTable[weakest].rating) weakest = r;
  const std::string start = o.Event("match_start");
  const std::string want = "\"game\":\"nine\",\"mode\":\"computer\",\"hall\":4,\"table\":[2519040,1259520],\"race\":5,"
                           "\"level\":" + std::to_string(2 * rosterTable[weakest].ratingLevel + 1);
  EXPECT_NE(start.find(want), std::string::npos) << start << "\nwanted " << want;
  // The set-up screen is the first to end, since the menu below it is still open.
  EXPECT_NE(o.Event("screen_end").find("\"id\":1101,\"result\":1"), std::string::npos);
}

TEST(ScreensRun, SettingsPreviewTheVolumeAndSave) {
  // The system volume 0x4000 a channel gives the volume 2; two steps up are heard at once.
  const Outcome o = RunGame(Folder("settings"),
                            Steps({"key right", "key right", "key action", "key right", "key up", "key up",
                                   "key home", "key left", "key left", "key left", "key action"}) +
                                Steps({"quit-check"}, kMenuOpen + 11 * 100 + kQuitDrain),
                            true, "FELTMOOR_SYSTEM_VOLUME=0x40004000");
  EXPECT_EQ(o.exit, 0);
  std::vector<long long> volumes;
  for (const std::string& l : o.Events("volume")) volumes.push_back(std::stoll(l.substr(l.find("\"value\":") + 8)));
  // Both 16-bit halves carry the step times 6553, so step 3 is 19659 in each half.
  const long long three = 3 * 6553, four = 4 * 6553;
  EXPECT_NE(std::find(volumes.begin(), volumes.end(), three | three << 16), volumes.end());
  EXPECT_NE(std::find(volumes.begin(), volumes.end(), four | four << 16), volumes.end());
  const std::vector<std::string> saves = o.Events("save");
  ASSERT_GE(saves.size(), 2u);
  EXPECT_NE(saves[1].find("fmPrefs.dat"), std::string::npos) << "Save writes the preferences";
  // Folder gives the path used for the run above. Byte 10 holds the chosen step, 2 + 2 = 4, not
  // the scaled device volume.
  std::ifstream prefs(Folder("settings") / "home" / "fmPrefs.dat", std::ios::binary);
  prefs.seekg(10);
  EXPECT_EQ(prefs.get(), 4);
  EXPECT_NE(o.Event("screen_end").find("\"id\":1011,\"result\":1"), std::string::npos);
}
