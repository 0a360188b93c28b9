// The feltmoor executable end to end on the headless backend: scripts of
// input, the run log, the files it leaves and the frames the player saw.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "tests/game/run_support.h"
#include "tools/content/title_cards.h"

using namespace run_support;

namespace {

// The starting registry of the backlight tests. The checks look for the numbers 30000 and 60000 as
// text, so a change to either value here has to be made in ExpectBacklightRestored as well.
const char* const kBacklight = "{\"HKEY_CURRENT_USER\\\\ControlPanel\\\\Backlight\": "
                               "{\"BatteryTimeout\": 30000, \"ACTimeout\": 60000}}";

// Goes through unsigned bytes so that a value such as 0xAB compares as 171; as a plain char it
// could be negative and the comparison would fail.
std::vector<std::uint8_t> ReadBytes(const fs::path& p) {
  const std::string t = ReadText(p);
  return std::vector<std::uint8_t>(t.begin(), t.end());
}

// Each event of `order` appears, in that order (others may come between).
void ExpectInOrder(const GameRun& r, const std::vector<std::pair<std::string, std::string>>& order) {
  // The index of the log line where the next search starts. Moving it past each match means that
  // two equal entries need two separate lines: the boot test lists the fmPrefs.dat save twice, and
  // one save cannot satisfy both.
  int at = 0;
  for (const auto& [event, text] : order) {
    const int found = Find(r, event, text, at);
    // A failed ASSERT leaves only this helper. The calling test goes on, so later checks there
    // still run and report.
    ASSERT_GE(found, 0) << event << " " << text << " after line " << at;
    at = found + 1;
  }
}

std::string RegistryAfter(const GameRun& r) { return ReadText(r.folder / "registry.json"); }

// Compares pieces of the text and does not parse the JSON, so it relies on the registry file being
// written with a space after each colon.
void ExpectBacklightRestored(const GameRun& r) {
  const std::string reg = RegistryAfter(r);
  EXPECT_TRUE(Has(reg, "\"BatteryTimeout\": 30000")) << reg;
  EXPECT_TRUE(Has(reg, "\"ACTimeout\": 60000")) << reg;
}

}  // namespace

TEST(FeltmoorRun, NewHomeBootsThroughTheSplashToTheMenuAndBackQuits) {
  RunOptions opts = Options("boot");
  // The two halves of the volume differ on purpose of the check below: 0x4000 / 6553 gives 2 and
  // 0x8000 / 6553 gives 5, so prefs[10] == 5 can only come from the low half.
  opts.env["FELTMOOR_SYSTEM_VOLUME"] = "0x40008000";
  opts.script = "1000 frame splash1.png\n3000 frame splash2.png\n6500 frame menu.png\n7000 key left\n7100 key action\n8000 quit-check\n";
  const GameRun r = RunGame(opts);
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  // Pins the order of the saves: the preferences are written once before the menu opens, then the
  // players and the preferences again after the menu has ended with result 1, and the quit follows
  // these.
  ExpectInOrder(r, {{"save", "\"fmPrefs.dat\",\"bytes\":138"},
                    {"screen", "\"id\":1000,\"name\":\"MainMenuScreen\""},
                    {"screen_end", "\"id\":1000,\"result\":1"},
                    {"save", "\"fmPlayers.dat\",\"bytes\":2480"},
                    {"save", "\"fmPrefs.dat\",\"bytes\":138"},
                    {"quit", ""}});
  // ExpectInOrder allows other lines after its last match, so the end of the log is checked
  // separately.
  EXPECT_EQ(Str(r.log.back(), "event"), "quit");
  const std::vector<std::uint8_t> prefs = ReadBytes(r.folder / "home" / "fmPrefs.dat");
  ASSERT_EQ(prefs.size(), 138u);
  EXPECT_EQ(prefs[0], 0xAB);
  EXPECT_EQ(prefs[1], 0x55);
  EXPECT_EQ(prefs[9], 0);   // the music is always off after a load
  EXPECT_EQ(prefs[10], 5);  // 0x8000 / 6553
  EXPECT_EQ(ReadBytes(r.folder / "home" / "fmPlayers.dat").size(), 2480u);
  EXPECT_FALSE(fs::exists(r.folder / "home" / "fmCareers.dat"));

  // The splash pictures as the generator drew them, blitted over black (the
  // panel keeps 5-6 bits a channel).
  const std::vector<HallPicture> splashes = SplashPictures();
  // The loop below indexes two pictures, so a different number has to stop the test here.
  ASSERT_EQ(splashes.size(), 2u);
  const Image shown[2] = {Frame(r, "splash1.png"), Frame(r, "splash2.png")};
  for (int s = 0; s < 2; ++s) {
    // The size is asserted before the pixel loops, since they read 220 by 176 pixels whatever the
    // frame holds.
    ASSERT_EQ(shown[s].width, 220);
    ASSERT_EQ(shown[s].height, 176);
    // Collects the largest difference of any channel over the whole picture, so a wrong splash
    // gives one failure instead of one for each pixel.
    int worst = 0;
    for (int y = 0; y < 176; ++y)
      for (int x = 0; x < 220; ++x) {
        const std::uint32_t want = splashes[static_cast<std::size_t>(s)].argb[static_cast<std::size_t>(y * 220 + x)];
        const std::uint32_t got = shown[s].Pixel(x, y);
        // Shifts of 0, 8 and 16 pick the three colour bytes. The alpha byte at bit 24 is left out
        // of the comparison.
        for (int shift = 0; shift <= 16; shift += 8)
          worst = std::max(worst, std::abs(static_cast<int>((want >> shift) & 0xFF) - static_cast<int>((got >> shift) & 0xFF)));
      }
    // Cutting an 8-bit channel to 5 bits loses at most 7, so a limit of 16 leaves room for
    // rounding but not for a different picture.
    EXPECT_LE(worst, 16) << splashes[static_cast<std::size_t>(s)].name;
  }
  const Image menu = Frame(r, "menu.png");
  // Two checks are needed: a frame that is not black could still be the second splash left
  // standing.
  EXPECT_FALSE(menu.AllBlack());
  EXPECT_FALSE(menu == shown[1]);
}

TEST(FeltmoorRun, TooLittleProgramMemoryShowsTheMessageAndTouchesNothing) {
  RunOptions opts = Options("memory_short");
  // One byte below the limit. The second half of the test repeats the start with exactly 4500000,
  // so together the runs fix the comparison as "less than 4500000 is too little".
  opts.env["FELTMOOR_PROGRAM_MEMORY"] = "4499999";
  opts.script = "100 key back\n";
  opts.registry = true;
  opts.registryJson = kBacklight;
  const GameRun r = RunGame(opts);
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
  // Exactly two lines, the message and the quit, which rules out any save, screen or music entry
  // in between. It is an ASSERT because both lines are indexed below.
  ASSERT_EQ(r.log.size(), 2u);
  EXPECT_EQ(Str(r.log[0], "event"), "message");
  EXPECT_EQ(Int(r.log[0], "id"), 0);
  EXPECT_EQ(Str(r.log[0], "text"), "4.5MB of Program Memory Needed");
  EXPECT_EQ(Str(r.log[1], "event"), "quit");
  EXPECT_FALSE(fs::exists(r.folder / "home"));
  // Compares the whole file, unlike ExpectBacklightRestored, so even a rewrite with the same
  // values in another layout would fail.
  EXPECT_EQ(RegistryAfter(r), kBacklight);

  // The options are reused, so the registry settings from above stay in force; only the name, the
  // memory size and the script change.
  opts.name = "memory_enough";
  opts.env["FELTMOOR_PROGRAM_MEMORY"] = "4500000";
  opts.script = "7000 key left\n7100 key action\n";
  const GameRun enough = RunGame(opts);
  EXPECT_EQ(enough.exitCode, 0);
  EXPECT_GE(Find(enough, "screen", "MainMenuScreen"), 0);
}

TEST(FeltmoorRun, BacklightTimeoutsComeBackHoweverTheGameEnds) {
  // Each row leaves the game from a different place: the menu's own quit, and a closed window
  // during the splash, a match and a movie. A way out that skipped the restore would leave changed
  // time-outs in the file.
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* script;
  } kCases[] = {
      {"quit_in_menu", {}, "7000 key left\n7100 key action\n"},
      {"close_in_splash", {}, "3000 close\n"},
      {"close_in_match", {"--match", "hall=1"}, "1000 close\n"},
      {"close_in_movie", {"--movie", "2"}, "1000 close\n"},
  };
  for (const auto& c : kCases) {
    RunOptions opts = Options(c.name);
    opts.args = c.args;
    opts.script = c.script;
    opts.registry = true;
    opts.registryJson = kBacklight;
    const GameRun r = RunGame(opts);
    EXPECT_EQ(r.exitCode, 0) << c.name << r.stderrText;
    ExpectBacklightRestored(r);
  }
  // Values that did not exist are gone again; other keys stay as they were.
  RunOptions opts = Options("absent_values");
  opts.script = "7000 key left\n7100 key action\n";
  opts.registry = true;
  // Only one of the two time-outs is present, next to a key the game has no part in. This
  // separates "put the old value back" from "remove what was not there".
  opts.registryJson = "{\"HKEY_CURRENT_USER\\\\ControlPanel\\\\Backlight\": {\"ACTimeout\": 60000}, "
                      "\"HKEY_CURRENT_USER\\\\Other\": {\"Kept\": 7}}";
  const GameRun r = RunGame(opts);
  EXPECT_EQ(r.exitCode, 0);
  const std::string reg = RegistryAfter(r);
  EXPECT_TRUE(Has(reg, "\"ACTimeout\": 60000")) << reg;
  // Searches for the bare name, so BatteryTimeout left behind with any value at all fails the
  // check.
  EXPECT_FALSE(Has(reg, "BatteryTimeout")) << reg;
  EXPECT_TRUE(Has(reg, "\"Kept\": 7")) << reg;
  // A registry file that did not exist holds the key without values.
  opts.name = "new_registry";
  opts.registryJson.clear();
  const GameRun fresh = RunGame(opts);
  EXPECT_EQ(fresh.exitCode, 0);
  // "Timeout" is part of both value names, so one search covers BatteryTimeout and ACTimeout.
  EXPECT_FALSE(Has(RegistryAfter(fresh), "Timeout")) << RegistryAfter(fresh);
  EXPECT_TRUE(Has(RegistryAfter(fresh), "Backlight")) << RegistryAfter(fresh);
}

TEST(FeltmoorRun, TheScreenTakenAwayAndGivenBackShowsTheSameFrame) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    int from;
  // In the match: once the opening flight is over and the player aims.
  } kCases[] = {{"menu", {}, 6500}, {"match", {"--match", "hall=2"}, 6000}};
  for (const auto& c : kCases) {
    RunOptions opts = Options(std::string("deactivate_") + c.name);
    opts.args = c.args;
    const int t = c.from;
    // The times are offsets from the case's start. For the menu, with t = 6500: frame at 6500,
    // taken away at 6600, key at 6650, frames at 6700 and 8000, given back at 8600, last frame at
    // 8900, close at 9000.
    opts.script = std::to_string(t) + " frame before.png\n" + std::to_string(t + 100) + " deactivate\n" +
                  std::to_string(t + 150) + " key action\n" +  // dropped while the screen is taken
                  std::to_string(t + 200) + " frame during1.png\n" + std::to_string(t + 1500) + " frame during2.png\n" +
                  std::to_string(t + 2100) + " activate\n" + std::to_string(t + 2400) + " frame after.png\n" +
                  std::to_string(t + 2500) + " close\n";
    const GameRun r = RunGame(opts);
    EXPECT_EQ(r.exitCode, 0) << c.name << r.stderrText;
    // While the screen is taken the whole frame has to be one colour, 0xFF00FF. The second frame
    // comes 1300 ms after the first, so drawing that resumed late would show up too.
    EXPECT_TRUE(Frame(r, "during1.png").AllOf(0xFF00FF)) << c.name;
    EXPECT_TRUE(Frame(r, "during2.png").AllOf(0xFF00FF)) << c.name;
    const Image before = Frame(r, "before.png");
    // Without this check two black frames would pass the comparison that follows.
    EXPECT_FALSE(before.AllBlack()) << c.name;
    EXPECT_TRUE(before == Frame(r, "after.png")) << c.name;
    // Compares two truths: a match_start line has to be there in the match case and has to be
    // missing in the menu case.
    EXPECT_EQ(Find(r, "match_start", "", 0) >= 0, std::string(c.name) == "match") << c.name;
  }
}

TEST(FeltmoorRun, ClosingTheWindowQuitsPromptlyAfterSaving) {
  // quitBy is a limit on the time stamp of the quit line. The menu and the match get 200 ms after
  // the close; the movie gets 600 ms, which covers the 523 ms of sound still to drain.
  const struct {
    const char* name;
    std::vector<std::string> args;
    int closeAt;
    int quitBy;  // virtual ms
  } kCases[] = {
      {"menu", {}, 6500, 6700},
      // A movie's soundtrack drains the device's two buffers (up to 523 ms) on the way out.
      {"movie", {"--movie", "3"}, 800, 1400},
      {"match", {"--match", "hall=5"}, 1000, 1200},
      // The splash sleeps on; the close is handled when it ends at 6000 (the
      // music started just then drains its two device buffers on the way out).
      {"splash", {}, 3000, 6300},
  };
  for (const auto& c : kCases) {
    RunOptions opts = Options(std::string("close_") + c.name);
    opts.args = c.args;
    opts.script = std::to_string(c.closeAt) + " close\n";
    const GameRun r = RunGame(opts);
    EXPECT_EQ(r.exitCode, 0) << c.name << r.stderrText;
    ASSERT_FALSE(r.log.empty());
    // Refers to a string inside r, which stays alive until the end of this pass of the loop.
    const std::string& quit = r.log.back();
    EXPECT_EQ(Str(quit, "event"), "quit") << c.name;
    EXPECT_LE(Int(quit, "t"), c.quitBy) << c.name;
    const int players = Find(r, "save", "fmPlayers.dat", Find(r, "screen") >= 0 ? Find(r, "screen") : 1);
    EXPECT_GE(players, 0) << c.name;
    // Starts from the line of the players' save, so the preferences have to be written after it,
    // the same order as in the boot test.
    EXPECT_GE(Find(r, "save", "fmPrefs.dat", players), 0) << c.name;
  }
}

TEST(FeltmoorRun, EveryHallLoadsItsTableAndItsOwnPicture) {
  std::vector<Image> frames;
  for (int hall = 0; hall < 6; ++hall) {
    RunOptions opts = Options("hall" + std::to_string(hall));
    // The seed is the same for the six halls. As the seed chooses the rack, differences between
    // the frames have to come from the hall and not from the balls.
    opts.args = {"--match", "hall=" + std::to_string(hall) + ",seed=11"};
    // The frame is taken first. The 0 key then starts the way out of the match, which Back would
    // not do, and the following keys complete it.
    opts.script = "1000 frame hall.png\n1500 key 0\n1600 key up\n1700 key action\n1800 key home\n";
    const GameRun r = RunGame(opts);
    ASSERT_EQ(r.exitCode, 0) << hall << r.stderrText;
    const int start = Find(r, "match_start");
    ASSERT_GE(start, 0);
    const std::string& line = r.log[static_cast<std::size_t>(start)];
    EXPECT_EQ(Int(line, "hall"), hall);
    // Halls 0 to 2 share the smaller table and halls 3 to 5 the larger one. In both, the first
    // number is twice the second.
    EXPECT_TRUE(Has(line, hall < 3 ? "\"table\":[2097152,1048576]" : "\"table\":[2519040,1259520]")) << line;
    // Neither game nor mode is given in the arguments, so this fixes the defaults: eight-ball for
    // two players.
    EXPECT_TRUE(Has(line, "\"game\":\"eight\",\"mode\":\"two\"")) << line;
    EXPECT_GE(Find(r, "music", "\"file\":\"Garage.mp3\",\"opened\":true", 0), 0);
    // Find returns the first match, so some music was opened before the match started; the next
    // check wants another opening after that line.
    EXPECT_LT(Find(r, "music", "\"opened\":true"), start);
    EXPECT_GT(Find(r, "music", "\"opened\":true", start), start);
    frames.push_back(Frame(r, "hall.png"));
    EXPECT_FALSE(frames.back().AllBlack()) << hall;
    // Compares the new frame with those of the lower halls, which makes 15 pairs over the whole
    // loop with none compared twice.
    for (int other = 0; other < hall; ++other)
      EXPECT_FALSE(frames[static_cast<std::size_t>(other)] == frames.back()) << other << " and " << hall;
  }
}

TEST(FeltmoorRun, TheSeedChoosesTheRack) {
  // Runs differ only in name and seed. The lambda returns an image, so it uses EXPECT: ASSERT
  // works only in functions that return void.
  auto rack = [](const char* name, const char* seed) {
    RunOptions opts = Options(name);
    opts.args = {"--match", std::string("game=nine,mode=practice,seed=") + seed};
    opts.script = "1000 frame rack.png\n1500 key 0\n1600 key up\n1700 key action\n1800 key home\n";
    const GameRun r = RunGame(opts);
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    return Frame(r, "rack.png");
  };
  const Image a = rack("seed_a", "5"), b = rack("seed_b", "5"), c = rack("seed_c", "6");
  // Makes sure a real picture was read, since two empty images being equal would say nothing about
  // the rack.
  ASSERT_GT(a.width, 0);
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a == c);
}

TEST(FeltmoorRun, MatchOptionsReachTheSetUp) {
  RunOptions opts = Options("match_options");
  opts.args = {"--match", "game=straight,mode=computer,hall=3,race=25,level=9"};
  opts.script = "500 key 0\n600 key up\n700 key action\n800 key home\n";
  const GameRun r = RunGame(opts);
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
  const std::string start = FirstLine(r, "match_start");
  // One search for the joined text checks the values and also their order in the log line. Hall 3
  // brings the larger table with it.
  EXPECT_TRUE(Has(start, "\"game\":\"straight\",\"mode\":\"computer\",\"hall\":3,\"table\":[2519040,1259520],"
                         "\"race\":25,\"level\":9"))
      << start;
  // Each entry breaks one rule: an unknown game, a hall above 5, a level of 15, an unknown mode, a
  // number that is not one, an unknown option, and an option without a value.
  for (const char* bad : {"game=snooker", "hall=6", "level=15", "mode=solo", "race=x", "colour=red", "hall"}) {
    RunOptions refused = Options("match_bad");
    refused.args = {"--match", bad};
    refused.script = "100 key 0\n200 key up\n300 key action\n400 key home\n";
    const GameRun b = RunGame(refused);
    EXPECT_EQ(b.exitCode, 2) << bad;
    // An empty log shows that the arguments were refused before the game wrote its first line.
    EXPECT_TRUE(b.log.empty()) << bad;
    // One newline means one line of explanation, with no usage text or second message after it.
    EXPECT_EQ(std::count(b.stderrText.begin(), b.stderrText.end(), '\n'), 1) << b.stderrText;
  }
}

TEST(FeltmoorRun, MoviesPlayToTheirEndOrAKey) {
  RunOptions opts = Options("movie1");
  opts.args = {"--movie", "1"};
  // The last step keeps the runner's Back presses (which would end the movie)
  // beyond the movie's end.
  opts.script = "500 frame a.png\n1200 frame b.png\n2000 frame c.png\n5000 frame late.png\n";
  const GameRun r = RunGame(opts);
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
  const std::string line = FirstLine(r, "movie");
  EXPECT_TRUE(Has(line, "\"index\":1,\"file\":\"HawgPenM.avi\",\"played\":true")) << line;
  EXPECT_GE(Int(line, "t"), 3000);  // 45 pictures at 15 a second
  const Image a = Frame(r, "a.png"), b = Frame(r, "b.png"), c = Frame(r, "c.png");
  EXPECT_FALSE(a.AllBlack());
  EXPECT_FALSE(b.AllBlack());
  // The three frames are 700 and 800 ms apart, so a movie stuck on one picture fails here even
  // though its log line would look right.
  EXPECT_FALSE(a == b);
  EXPECT_FALSE(b == c);

  opts.name = "movie1_key";
  // Cuts the same movie short at 500 ms. It still counts as played, so the log value tells whether
  // the movie was shown and not whether it reached its end.
  opts.script = "500 key action\n";
  const GameRun cut = RunGame(opts);
  EXPECT_EQ(cut.exitCode, 0);
  const std::string ended = FirstLine(cut, "movie");
  EXPECT_TRUE(Has(ended, "\"played\":true")) << ended;
  // The limit comes to 1123 ms, well under the 3000 ms of a full run, so a key that was ignored
  // cannot pass.
  EXPECT_LE(Int(ended, "t"), 500 + 523 + 100);  // the key, then the soundtrack's two device buffers drained

  opts.name = "movie7";
  opts.args = {"--movie", "7"};
  opts.script = "100 key back\n";
  const GameRun lose = RunGame(opts);
  EXPECT_EQ(lose.exitCode, 0);
  // A movie that is not played is still logged, with its index and file name, and the run ends
  // normally.
  EXPECT_TRUE(Has(FirstLine(lose, "movie"), "\"index\":7,\"file\":\"LoseM.avi\",\"played\":false"));
}

TEST(FeltmoorRun, MissingOrCutContentStillBootsAndQuits) {
  // Works on a copy, so the halved files do not affect the content folder that the other tests
  // use.
  const fs::path content = FreshFolder("cut_content");
  fs::copy(FELTMOOR_CONTENT_DIR, content, fs::copy_options::recursive);
  // Keeps the first half of the file. The start still reads normally and the data ends too early,
  // a different case from a missing file.
  auto cut = [](const fs::path& p) { fs::resize_file(p, fs::file_size(p) / 2); };
  cut(content / "Rooms" / "HawgPen" / "HawgPen.ark");
  cut(content / "Movies" / "PitStopM.avi");
  const fs::path empty = FreshFolder("empty_content");
  // Three cases run on an empty folder and two on the copy with the halved files.
  const struct {
    const char* name;
    fs::path content;
    std::vector<std::string> args;
    const char* script;
  } kCases[] = {
      {"empty_boot", empty, {}, "7000 frame menu.png\n7500 key left\n7600 key action\n"},
      {"empty_match", empty, {"--match", "hall=3"}, "1000 frame m.png\n1500 key 0\n1600 key up\n1700 key action\n1800 key home\n"},
      {"empty_movie", empty, {"--movie", "0"}, "100 key back\n"},
      {"cut_hall", content, {"--match", "hall=1"}, "1000 frame m.png\n1500 key 0\n1600 key up\n1700 key action\n1800 key home\n"},
      {"cut_movie", content, {"--movie", "2"}, "3000 frame m.png\n"},
  };
  for (const auto& c : kCases) {
    RunOptions opts = Options(c.name);
    opts.content = c.content.string();
    opts.args = c.args;
    opts.script = c.script;
    const GameRun r = RunGame(opts);
    EXPECT_EQ(r.exitCode, 0) << c.name << ": " << r.stderrText;
    // In a build with sanitizers, a report names its tool in the error output. This catches
    // reports that do not change the exit code.
    EXPECT_FALSE(Has(r.stderrText, "Sanitizer")) << r.stderrText;
    ASSERT_FALSE(r.log.empty()) << c.name;
    EXPECT_EQ(Str(r.log.back(), "event"), "quit") << c.name;
  }
}

TEST(FeltmoorRun, BadScriptsAreRefusedBeforeAnythingRuns) {
  const struct {
    const char* script;
    int line;
  } kCases[] = {
      {"100 key back\n200 jump\n", 2},
      {"# a comment\n\n100 key escape\n", 3},
      {"100 key back\n50 key back\n", 2},
      {"100 tap 220 10\n", 1},
      {"100 tap 10 176\n", 1},
      {"100 frame sub/a.png\n", 1},
      {"100 frame a.bmp\n", 1},
      {"100 hold back\n", 1},
      {"x key back\n", 1},
      {"100 quit-check now\n", 1},
  };
  // The scripts cover unknown words, a time that goes backwards (100, then 50), missing or surplus
  // arguments and bad file names. The taps lie just outside the screen, whose last x is 219 and
  // last y is 175.
  for (const auto& c : kCases) {
    RunOptions opts = Options("bad_script");
    opts.script = c.script;
    const GameRun r = RunGame(opts);
    EXPECT_EQ(r.exitCode, 2) << c.script;
    EXPECT_TRUE(Has(r.stderrText, "script.txt:" + std::to_string(c.line) + ":")) << c.script << r.stderrText;
    EXPECT_EQ(std::count(r.stderrText.begin(), r.stderrText.end(), '\n'), 1) << r.stderrText;
    EXPECT_TRUE(r.log.empty()) << c.script;
    EXPECT_FALSE(fs::exists(r.folder / "home")) << c.script;
  }
  // A start with no script and with the frames switched off is refused as well, with the same code
  // and a single line.
  RunOptions none = Options("no_script");
  none.frames = false;
  const GameRun r = RunGame(none);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(std::count(r.stderrText.begin(), r.stderrText.end(), '\n'), 1) << r.stderrText;
}

TEST(FeltmoorRun, RunsThatDoNotEndOnTheirOwnGetTheirOwnExitCodes) {
  RunOptions left = Options("left_running");
  left.args = {"--match", "hall=0"};
  left.script = "500 key back\n";  // Back does not leave the match; only "0" does
  const GameRun still = RunGame(left);
  // Code 3 stands for a script that has run out while the game is still going, and there is then
  // no quit line.
  EXPECT_EQ(still.exitCode, 3);
  EXPECT_EQ(Find(still, "quit"), -1);

  RunOptions limited = Options("time_limit");
  // The limit of 3000 ms falls inside the splash, which lasts until 6000, so the game cannot have
  // ended by itself before it.
  limited.args = {"--max-ms", "3000"};
  limited.script = "100 key action\n";
  const GameRun late = RunGame(limited);
  EXPECT_EQ(late.exitCode, 4);

  RunOptions check = Options("quit_check");
  // The check comes 500 ms before the menu is left, so the game is still running and the run stops
  // with code 5. In the boot test the same step stands after the quit and the run ends with 0.
  check.script = "6500 quit-check\n7000 key left\n7100 key action\n";
  const GameRun early = RunGame(check);
  EXPECT_EQ(early.exitCode, 5);
  EXPECT_EQ(Find(early, "quit"), -1);

  // The Back and Home presses after the script do not leave the main menu:
  // the run is still going.
  RunOptions tail = Options("tail_backs");
  tail.script = "100 frame a.png\n";
  const GameRun ended = RunGame(tail);
  EXPECT_EQ(ended.exitCode, 3);
  // A screen_end line would mean that one of the presses had closed the menu.
  EXPECT_EQ(Find(ended, "screen_end"), -1);
}

// Two games on one personal folder, in the SDL window of SDL's dummy driver:
// the second start only raises the first and ends; the first then ends on
// the system's request (SIGTERM) as if its window had been closed.
TEST(FeltmoorRun, ASecondStartRaisesTheRunningGameAndTheSystemCanEndIt) {
  // Both games share the home folder below, which is what makes the second one find the first.
  // Logs and registry files are separate, so each game's writes can be told apart.
  const fs::path dir = FreshFolder("two_games");
  WriteText(dir / "registry.json", kBacklight);
  const std::string env = "env FELTMOOR_BACKEND=sdl SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 "
                          "FELTMOOR_DATA=" + Quote(FELTMOOR_CONTENT_DIR) + " FELTMOOR_HOME=" + Quote((dir / "home").string());
  const std::string first = env + " FELTMOOR_REGISTRY=" + Quote((dir / "registry.json").string()) + " " +
                            Quote(FELTMOOR_PATH) + " --match hall=0 --log " + Quote((dir / "first.jsonl").string());
  // The inner shell runs the game and then writes its exit code to first.rc. The outer one puts
  // that shell in the background and stores its pid, so system returns at once while the game runs
  // on.
  ASSERT_EQ(std::system(("sh -c " + Quote(first + "; echo $? > " + (dir / "first.rc").string()) + " & echo $! > " +
                         Quote((dir / "first.pid").string()))
                            .c_str()),
            0);
  auto firstLog = [&] { return ReadText(dir / "first.jsonl"); };
  // Waits in real time, up to 200 times 50 ms, which is 10 seconds. It ends as soon as the match
  // has started.
  for (int i = 0; i < 200 && !Has(firstLog(), "match_start"); ++i) usleep(50000);
  ASSERT_TRUE(Has(firstLog(), "match_start")) << firstLog();

  // The first holds the raised time-outs meanwhile; the second writes nothing.
  const auto homeBefore = fs::last_write_time(dir / "home" / "fmPrefs.dat");
  const std::string second = env + " FELTMOOR_REGISTRY=" + Quote((dir / "second_registry.json").string()) + " " +
                             Quote(FELTMOOR_PATH) + " --log " + Quote((dir / "second.jsonl").string());
  // Runs in the foreground: system returns once the second game has ended, so its log is complete
  // when it is read below.
  EXPECT_EQ(std::system(second.c_str()), 0);
  const std::string secondLog = ReadText(dir / "second.jsonl");
  EXPECT_EQ(std::count(secondLog.begin(), secondLog.end(), '\n'), 1) << secondLog;
  EXPECT_TRUE(Has(secondLog, "\"event\":\"quit\"")) << secondLog;
  EXPECT_FALSE(fs::exists(dir / "second_registry.json"));
  // An unchanged write time shows that the second start did not save the shared preferences, not
  // even with the same bytes.
  EXPECT_EQ(fs::last_write_time(dir / "home" / "fmPrefs.dat"), homeBefore);
  for (int i = 0; i < 100 && !Has(firstLog(), "foreground"); ++i) usleep(50000);
  EXPECT_TRUE(Has(firstLog(), "\"event\":\"foreground\"")) << firstLog();

  // The shell's pid is the first game's parent; end the game itself.
  const std::string shellPid = ReadText(dir / "first.pid");
  // Signals the shell's child and leaves the shell alive, because the shell still has to write
  // first.rc. The substr drops the newline that echo put after the pid.
  ASSERT_EQ(std::system(("pkill -TERM -P " + shellPid.substr(0, shellPid.find('\n'))).c_str()), 0);
  for (int i = 0; i < 200 && !fs::exists(dir / "first.rc"); ++i) usleep(50000);
  // The shell creates first.rc before echo fills it, so the file can be seen while still empty.
  // The pause gives the text time to arrive.
  usleep(100000);
  EXPECT_EQ(ReadText(dir / "first.rc"), "0\n");
  const std::string log = firstLog();
  // Cuts out the last log line by searching backwards for the text that begins an entry, then
  // requires that entry to be the quit.
  EXPECT_TRUE(Has(log.substr(log.rfind("{\"t\"")), "\"event\":\"quit\"")) << log;
  EXPECT_TRUE(Has(log, "fmPlayers.dat")) << log;
  const std::string reg = ReadText(dir / "registry.json");
  EXPECT_TRUE(Has(reg, "\"BatteryTimeout\": 30000") && Has(reg, "\"ACTimeout\": 60000")) << reg;
}
