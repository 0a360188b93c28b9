// Playing shots through the feltmoor runner: the opening flight, strokes and
// tips, shots and verdicts, the view keys, the button bar, and a shot that
// goes on while the screen is taken. Script times are given from T0, the
// time of the match's `match_start` line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>

#include "tests/game/run_support.h"

using namespace run_support;

namespace {

// The speed is 16.16 fixed point: 640 * 65536 = 41943040. The tests treat it as the ceiling that a
// long enough hold reaches.
constexpr long long kFastest = 41943040;  // 640.0

std::vector<std::string> MatchArgs(const std::string& options) { return {"--match", options}; }

// T0 for a set of match options (the hall load takes the same virtual time every run).
long long StartTime(const std::string& options) {
  // The start time is measured once per options string and then reused, so only the first test
  // with a given string pays for the extra run. The key is the text itself: the same options in
  // another order count as a new match and are measured again.
  static std::map<std::string, long long> known;
  auto it = known.find(options);
  if (it != known.end()) return it->second;
  RunOptions opts = Options("t0");
  opts.args = MatchArgs(options);
  opts.frames = false;
  // One early key press is all this run is given. Only the time of its `match_start` line is
  // wanted, so no frames are written.
  opts.script = "1 key 0\n";
  const GameRun r = RunGame(opts);
  const int i = Find(r, "match_start");
  // Without a `match_start` line the time is 0, and that 0 is remembered like any other result.
  const long long t = i >= 0 ? Int(r.log[static_cast<std::size_t>(i)], "t") : 0;
  known[options] = t;
  return t;
}

// A script written against T0.
class Script {
 public:
  explicit Script(long long t0) : t0_(t0) {}
  Script& At(long long t, const std::string& step) {
    // The runner gets absolute times: with T0 at 5000, At(4200, "key 7") writes "9200 key 7".
    // Steps go out in the order of the calls and nothing sorts them here, so the tests add them in
    // rising time.
    text_ << (t0_ + t) << ' ' << step << '\n';
    return *this;
  }
  // Leaves the match through the in-game menu: "0", up to Quit Match, yes.
  Script& Leave(long long t) {
    // The last key goes in at t + 300. Home is the yes to the quit question; back would be the no.
    // Practice asks no question there, so the home press has nothing to answer.
    return At(t, "key 0").At(t + 100, "key up").At(t + 200, "key action").At(t + 300, "key home");
  }
  std::string Text() const { return text_.str(); }

 private:
  long long t0_;
  std::ostringstream text_;
};

// The start time has to be known before the steps can be written, so the first call for a set of
// options plays the game twice. Scripts with frame steps must pass true for frames, or the
// pictures they later compare are not asked for.
GameRun Play(const std::string& name, const std::string& options, const std::function<void(Script&)>& steps,
             bool frames = false) {
  Script s(StartTime(options));
  steps(s);
  RunOptions opts = Options(name);
  opts.args = MatchArgs(options);
  opts.frames = frames;
  opts.script = s.Text();
  return RunGame(opts);
}

std::vector<long long> CommandIds(const GameRun& r) {
  std::vector<long long> ids;
  for (const std::string& l : Events(r, "command")) ids.push_back(Int(l, "id"));
  return ids;
}

long long T(const std::string& line) { return Int(line, "t"); }

// The scene below the overlay's top band (whose mode caption follows the state).
bool SameScene(const Image& a, const Image& b) {
  // The first 24 rows are skipped at three bytes a pixel: for a picture 176 wide that is 24 * 176
  // * 3 = 12672 bytes. The size check below must come first, because the comparison walks b for as
  // long as a lasts. Pictures of different sizes, or with no rows under the band, count as
  // different.
  constexpr int kBand = 24;
  if (a.width != b.width || a.height != b.height || a.height <= kBand) return false;
  return std::equal(a.rgb.begin() + kBand * a.width * 3, a.rgb.end(), b.rgb.begin() + kBand * b.width * 3);
}

// When the opening flight is over and the player aims.
constexpr long long kAim = 4200;

// Most of the two-player tests share this one string, so they also share one measured start time.
const std::string kEightTwo = "game=eight,mode=two,hall=0";

}  // namespace

TEST(PlayRun, OpeningFlightTakesFourSecondsAndZipEndsIt) {
  const long long t0 = StartTime(kEightTwo);
  const GameRun r = Play("opening", kEightTwo, [](Script& s) {
    s.At(1000, "hold soft2 800");  // in the flight: no shot
    // The frames stand on both sides of the 4000 ms mark: at 3900 the camera must still be moving,
    // while 4100 and 4600 must be the same picture to the byte.
    s.At(3900, "frame moving.png").At(4100, "frame still1.png").At(4600, "frame still2.png");
    s.Leave(5000);
  }, true);
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  const auto commands = Events(r, "command");
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(Int(commands[0], "id"), 34);
  // The flight's command comes with the match itself, at most 5 ms after `match_start`, and it
  // must be the first command in the log.
  EXPECT_LE(T(commands[0]) - t0, 5);
  EXPECT_TRUE(Events(r, "shot").empty());
  EXPECT_FALSE(Frame(r, "moving.png") == Frame(r, "still1.png"));
  EXPECT_TRUE(Frame(r, "still1.png") == Frame(r, "still2.png"));

  // The same flight cut short at 2000. The stroke at 2200 would still fall inside a full flight,
  // where the first run shows that a hold gives no shot, so its one shot proves that the flight
  // really ended.
  const GameRun zipped = Play("opening_zip", kEightTwo, [](Script& s) {
    s.At(2000, "key action");
    s.At(2200, "hold soft2 800");  // aiming already
    s.Leave(4000);
  });
  ASSERT_EQ(zipped.exitCode, 0) << zipped.stderrText;
  const int aim = Find(zipped, "command", "\"id\":11");
  ASSERT_GE(aim, 0);
  // The aim command may come at most 30 ms after the key, so the flight is dropped at once and not
  // merely sped up.
  EXPECT_LE(T(zipped.log[static_cast<std::size_t>(aim)]) - (t0 + 2000), 30);
  EXPECT_EQ(Events(zipped, "shot").size(), 1u);
}

TEST(PlayRun, TipsAndAStrokeGiveTheShot) {
  const GameRun r = Play("stroke", kEightTwo, [](Script& s) {
    // Each press moves the tip by 100: three times 7 gives a tipSide of 300, and twice 5 gives a
    // tipHeight of -200. The presses are all over before the stroke starts, since the shot takes
    // the tip as it stands then.
    s.At(kAim, "key 7").At(kAim + 100, "key 7").At(kAim + 200, "key 7");
    s.At(kAim + 300, "key 5").At(kAim + 400, "key 5");
    s.At(kAim + 500, "hold soft2 800");
    s.Leave(kAim + 1400);
  });
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  const auto shots = Events(r, "shot");
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(Int(shots[0], "shooter"), 0);
  EXPECT_EQ(Int(shots[0], "tipSide"), 300);
  EXPECT_EQ(Int(shots[0], "tipHeight"), -200);
  EXPECT_EQ(Int(shots[0], "call"), -1);
  // The lower bound is 26.0 in 16.16 (26 * 65536 = 1703936). An 800 ms hold has to come out above
  // it and no higher than the ceiling.
  EXPECT_GT(Int(shots[0], "speed"), 1703936);
  EXPECT_LE(Int(shots[0], "speed"), kFastest);
  const int shotLine = Find(r, "shot");
  // Find gives a negative index when nothing matches, so this one comparison checks both that
  // command 33 is there and that it does not come before the shot.
  EXPECT_GE(Find(r, "command", "\"id\":33", shotLine), shotLine);
}

TEST(PlayRun, LongHoldsGiveTheFastestShotAndTheTipStopsAtItsBound) {
  const GameRun three = Play("stroke_3s", kEightTwo, [](Script& s) {
    // The menu is opened only 500 ms after the key is let go, so that the shot is in the log
    // before the match is left.
    s.At(kAim, "hold soft2 3000").Leave(kAim + 3500);
  });
  ASSERT_EQ(Events(three, "shot").size(), 1u);
  EXPECT_EQ(Int(Events(three, "shot")[0], "speed"), kFastest);
  const GameRun minute = Play("stroke_60s", kEightTwo, [](Script& s) {
    s.At(kAim, "hold soft2 60000").Leave(kAim + 60500);
  });
  ASSERT_EQ(Events(minute, "shot").size(), 1u);
  // A hold twenty times as long gives the very same number: the speed stops at its ceiling and
  // neither wraps round nor falls back.
  EXPECT_EQ(Int(Events(minute, "shot")[0], "speed"), kFastest);
  const GameRun tip = Play("tip_5s", kEightTwo, [](Script& s) {
    s.At(kAim, "hold 7 5000").At(kAim + 5100, "hold soft2 800").Leave(kAim + 6000);
  });
  ASSERT_EQ(Events(tip, "shot").size(), 1u);
  // The bound lies 16 below 49152, which is 0.75 in 16.16. The height stays 0 because key 7 moves
  // the tip sideways only.
  EXPECT_EQ(Int(Events(tip, "shot")[0], "tipSide"), 49136);
  EXPECT_EQ(Int(Events(tip, "shot")[0], "tipHeight"), 0);
}

TEST(PlayRun, AShortPressIsNoStrokeAndChangesNothing) {
  const GameRun plain = Play("stroke_plain", kEightTwo, [](Script& s) {
    // The long hold starts at the same moment in both runs, so the two short presses before it are
    // the only difference between them.
    s.At(kAim + 1000, "hold soft2 800").Leave(kAim + 2000);
  });
  const GameRun tapped = Play("stroke_tapped", kEightTwo, [](Script& s) {
    s.At(kAim, "hold soft2 150").At(kAim + 400, "key soft2");
    s.At(kAim + 1000, "hold soft2 800").Leave(kAim + 2000);
  });
  ASSERT_EQ(Events(plain, "shot").size(), 1u);
  ASSERT_EQ(Events(tapped, "shot").size(), 1u);
  const double a = static_cast<double>(Int(Events(plain, "shot")[0], "speed"));
  const double b = static_cast<double>(Int(Events(tapped, "shot")[0], "speed"));
  // The speeds need not match exactly, only within a twentieth: a plain speed of 10000000 allows
  // 9500000 to 10500000. A short press that left some of its pull behind would show up here.
  EXPECT_NEAR(b, a, a * 0.05);
  // Before the long hold no shot was taken.
  EXPECT_GT(T(Events(tapped, "shot")[0]) - StartTime(kEightTwo), kAim + 1700);
}

TEST(PlayRun, EveryShotHasItsVerdictAndTheNextTurnFlies) {
  const std::string nine = "game=nine,mode=two,hall=0,seed=7,race=5";
  const long long t0 = StartTime(nine);
  const GameRun r = Play("shots", nine, [](Script& s) {
    long long t = kAim;
    // A round lasts 3300 ms: 1200 of stroke, the zip at 1500, then 1800 ms for the flight to the
    // next aim. A shorter round could start a hold while the camera is still flying, and that hold
    // would give no shot.
    for (int i = 0; i < 5; ++i, t += 3300) {
      s.At(t, "hold soft2 1200");
      s.At(t + 1500, "key action");  // the verdict at once
    }
    s.Leave(t + 500);
  });
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  const auto shots = Events(r, "shot");
  const auto verdicts = Events(r, "verdict");
  ASSERT_EQ(shots.size(), 5u);
  ASSERT_EQ(verdicts.size(), 5u);
  // The search position moves on to the last verdict after each round, so that shot i is paired
  // with its own verdict and not with an earlier one.
  int at = 0;
  for (std::size_t i = 0; i < shots.size(); ++i) {
    const int shot = Find(r, "shot", "", at);
    const int verdict = Find(r, "verdict", "", shot);
    ASSERT_GT(verdict, shot);
    const int nextShot = Find(r, "shot", "", shot + 1);
    if (nextShot >= 0) {
      EXPECT_LT(verdict, nextShot);
      // The shooter named in a verdict is the player who comes next, not the one who has just
      // struck, so it has to agree with the following shot.
      EXPECT_EQ(Int(r.log[static_cast<std::size_t>(nextShot)], "shooter"),
                Int(r.log[static_cast<std::size_t>(verdict)], "shooter"));
    }
    // Zip in the shot: the verdict within 100 ms of the key.
    const long long zipAt = t0 + kAim + 3300 * static_cast<long long>(i) + 1500;
    // For the third shot (i = 2) the zip is at T0 + 4200 + 6600 + 1500 = T0 + 12300, so its
    // verdict must be logged from there up to, but not including, T0 + 12400.
    EXPECT_LT(T(r.log[static_cast<std::size_t>(verdict)]) - zipAt, 100) << i;
    EXPECT_GE(T(r.log[static_cast<std::size_t>(verdict)]), zipAt) << i;
    // Then the flight to the next aim.
    const int flight = Find(r, "command", "\"id\":34", verdict);
    ASSERT_GT(flight, verdict);
    EXPECT_LE(T(r.log[static_cast<std::size_t>(flight)]) - T(r.log[static_cast<std::size_t>(verdict)]), 2);
    EXPECT_GE(Int(r.log[static_cast<std::size_t>(verdict)], "firstContactMs"), -1);
    at = verdict;
  }
}

TEST(PlayRun, AfterAShotThatEndsByItselfTheFlightTakesFifteenHundredMs) {
  const long long t0 = StartTime(kEightTwo);
  constexpr long long kFrom = kAim + 600, kTo = kAim + 25000, kStep = 50;
  const GameRun r = Play("flight_1500", kEightTwo, [](Script& s) {
    s.At(kAim, "hold soft2 400");
    // When the balls come to rest is not known before the run, so a picture is taken every 50 ms
    // over the whole span, 488 in all, and the ones that matter are picked out afterwards.
    for (long long t = kFrom; t < kTo; t += kStep) s.At(t, "frame f" + std::to_string(t) + ".png");
    s.Leave(kTo);
  }, true);
  ASSERT_EQ(Events(r, "verdict").size(), 1u);
  const long long v = T(Events(r, "verdict")[0]) - t0;
  // The latest picture used below is the one for v + 1900, which rounding can push to v + 1949.
  // This check makes sure that it was taken.
  ASSERT_LT(v + 2000, kTo) << "the shot took too long for the script";
  auto at = [&](long long t) {
    // Times are rounded up to the next picture: t = 10010 gives (5210 + 49) / 50 = 105 steps, so
    // 4800 + 5250 = 10050. A picture is therefore up to 49 ms later than asked for, and v + 1450
    // still stays below v + 1500.
    const long long k = kFrom + (t - kFrom + kStep - 1) / kStep * kStep;
    return Frame(r, "f" + std::to_string(k) + ".png");
  };
  // Still moving just before 1500 ms after the verdict, at rest just after.
  EXPECT_FALSE(SameScene(at(v + 1350), at(v + 1450)));
  // At rest the whole picture has to match, caption band included. The check for movement leaves
  // the band out, so that a changed caption alone cannot pass for a moving camera.
  EXPECT_TRUE(at(v + 1550) == at(v + 1900));
}

TEST(PlayRun, ViewKeysBringTheCameraBackExactly) {
  const GameRun r = Play("views", kEightTwo, [](Script& s) {
    long long t = kAim;
    // The middle picture is taken while back is held (100 to 1100) and the last one 200 ms after
    // it is let go: the view from above lasts only as long as the key is down.
    s.At(t, "frame a0.png").At(t + 100, "hold back 1000").At(t + 600, "frame a1.png").At(t + 1300, "frame a2.png");
    t += 1500;
    s.At(t, "key home").At(t + 100, "hold right 400").At(t + 600, "frame b1.png");
    s.At(t + 700, "hold right 1500").At(t + 2300, "frame b2.png").At(t + 2400, "key end").At(t + 2600, "frame b3.png");
    t += 2800;
    // Twenty steps up, then twenty down after a short pause. The picture must come back to the
    // byte, so a step that rounds differently in the two directions would fail the test.
    for (int i = 0; i < 20; ++i) s.At(t + 40 * i, "key up");
    for (int i = 0; i < 20; ++i) s.At(t + 900 + 40 * i, "key down");
    s.At(t + 1800, "frame c1.png");
    t += 2000;
    for (int i = 0; i < 3; ++i) s.At(t + 40 * i, "key 2");
    s.At(t + 200, "frame d1.png");
    for (int i = 0; i < 3; ++i) s.At(t + 300 + 40 * i, "key 1");
    s.At(t + 500, "frame d2.png").Leave(t + 600);
  }, true);
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  const Image before = Frame(r, "a0.png");
  EXPECT_FALSE(before.AllBlack());
  EXPECT_FALSE(Frame(r, "a1.png") == before);  // from above
  EXPECT_TRUE(Frame(r, "a2.png") == before);
  EXPECT_TRUE(SameScene(Frame(r, "b1.png"), before));   // 400 ms: the view has not moved
  EXPECT_FALSE(SameScene(Frame(r, "b2.png"), before));  // 1500 ms: it pans
  // This compares the full picture, so after the end key the caption must be back as well as the
  // camera.
  EXPECT_TRUE(Frame(r, "b3.png") == before);
  EXPECT_TRUE(Frame(r, "c1.png") == before);
  EXPECT_FALSE(Frame(r, "d1.png") == before);  // closer
  EXPECT_TRUE(Frame(r, "d2.png") == before);
  EXPECT_TRUE(Events(r, "shot").empty());
}

TEST(PlayRun, ButtonBarTapsBecomeCommands) {
  const GameRun r = Play("buttons", kEightTwo, [](Script& s) {
    // The buttons are 46 pixels apart, at x = 22, 68, 114, 160 and 206. Every second tap goes to
    // 68, the aim button (command 11), so that each of the other four is pressed from the aiming
    // state.
    const int xs[8] = {114, 68, 160, 68, 206, 68, 22, 68};
    for (int i = 0; i < 8; ++i) s.At(kAim + 200 * i, "tap " + std::to_string(xs[i]) + " 166");
    s.At(kAim + 1700, "tap 114 100");
    // During a shot: nothing.
    s.At(kAim + 2000, "hold soft2 1500");
    // One tap on each of the five buttons, 30 ms apart. They fall between the end of the stroke at
    // 3500 and the zip at 4000, while the shot is still running.
    for (int i = 0; i < 5; ++i) s.At(kAim + 3550 + 30 * i, "tap " + std::to_string(22 + 46 * i) + " 166");
    s.At(kAim + 4000, "key action");
    s.Leave(kAim + 4100);
  });
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  std::vector<long long> ids = CommandIds(r);
  // The opening flight's 34, the taps, then the shot's 33, its zip (5) and the next flight.
  ASSERT_GE(ids.size(), 9u);
  // The first id is the opening flight's and is left out; the next eight answer the eight taps in
  // order. The size check above keeps this range inside the list.
  const std::vector<long long> taps(ids.begin() + 1, ids.begin() + 9);
  EXPECT_EQ(taps, (std::vector<long long>{12, 11, 13, 11, 14, 11, 10, 11}));
  const int shot = Find(r, "shot");
  const int verdict = Find(r, "verdict");
  ASSERT_GT(verdict, shot);
  for (int i = shot + 1; i < verdict; ++i) {
    const std::string& line = r.log[static_cast<std::size_t>(i)];
    if (Str(line, "event") == "command") {
      EXPECT_TRUE(Int(line, "id") == 33 || Int(line, "id") == 5) << line;
    }
  }

  // Practice: the move-ball button works after the first shot too.
  const std::string practice = "game=eight,mode=practice,hall=0";
  const GameRun p = Play("buttons_practice", practice, [](Script& s) {
    s.At(kAim, "tap 22 166");
    s.At(kAim + 200, "key end");
    s.At(kAim + 400, "hold soft2 1000").At(kAim + 1600, "key action");
    // 1800 ms after the zip the flight to the next aim has had time to finish, so the tap meets a
    // player who is aiming again.
    s.At(kAim + 1600 + 1800, "tap 22 166");
    s.Leave(kAim + 1600 + 2000);
  });
  ASSERT_EQ(p.exitCode, 0) << p.stderrText;
  const std::vector<long long> pids = CommandIds(p);
  EXPECT_EQ(std::count(pids.begin(), pids.end(), 10LL), 2) << ::testing::PrintToString(pids);
  const int pv = Find(p, "verdict");
  ASSERT_GE(pv, 0);
  EXPECT_GT(Find(p, "command", "\"id\":10", pv), pv);
}

TEST(PlayRun, AShotWaitsWhileTheScreenIsTaken) {
  const long long t0 = StartTime(kEightTwo);
  const GameRun r = Play("deactivated_shot", kEightTwo, [](Script& s) {
    s.At(kAim, "hold soft2 1500");
    // The screen is taken 200 ms after the stroke key is let go, with the balls still running. The
    // match is left only 10 seconds after the screen comes back, which gives the rest of the shot
    // time to play out.
    s.At(kAim + 1700, "deactivate");
    s.At(kAim + 1700 + 15000, "activate");
    s.Leave(kAim + 1700 + 25000);
  });
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  const auto verdicts = Events(r, "verdict");
  ASSERT_EQ(verdicts.size(), 1u);
  // A shot that ran on in the background would have its verdict logged before the 15 seconds were
  // up.
  EXPECT_GT(T(verdicts[0]), t0 + kAim + 1700 + 15000);
}

namespace {

const std::string kVsComputer = "game=nine,mode=computer,level=8,race=2,hall=0,seed=3";

// The player holds the stroke key now and then; the computer plays its turns.
GameRun PlayMatchAgainstTheComputer(const std::string& name, bool zipInComputerTurns) {
  return Play(name, kVsComputer, [&](Script& s) {
    // 300 rounds of 4 seconds make 20 minutes of script, and there is no Leave at the end: the
    // match has to finish by itself. The script cannot know whose turn it is, so the holds and
    // zips fall into both players' turns.
    for (int i = 0; i < 300; ++i) {
      const long long t = kAim + 100 + 4000LL * i;
      s.At(t, "hold soft2 1500");
      if (zipInComputerTurns) s.At(t + 2500, "key action").At(t + 3000, "key action");
    }
  });
}

// From each `computer_turn` to the computer's `shot`: the presentation's length.
void ExpectComputerTurnsTakeTheirTime(const GameRun& r) {
  int turns = 0;
  for (int i = Find(r, "computer_turn"); i >= 0; i = Find(r, "computer_turn", "", i + 1)) {
    const std::string& turn = r.log[static_cast<std::size_t>(i)];
    const int shot = Find(r, "shot", "", i);
    // An ASSERT in a helper leaves only the helper, not the test that called it, and it needs a
    // function that returns void.
    ASSERT_GT(shot, i);
    const std::string& strike = r.log[static_cast<std::size_t>(shot)];
    EXPECT_EQ(Int(strike, "shooter"), 1);
    const bool inHand = Has(turn, "\"ballInHand\":true");
    // The presentation takes 1761 ms, or 2442 when the cue ball has to be placed first, with up to
    // 200 ms of slack. The lower bound is the one that fails if a key press cuts it short.
    EXPECT_GE(T(strike) - T(turn), inHand ? 2442 : 1761) << turn;
    EXPECT_LT(T(strike) - T(turn), inHand ? 2442 + 200 : 1761 + 200) << turn;
    ++turns;
  }
  // Without a single computer turn the loop would check nothing and still pass.
  EXPECT_GT(turns, 0);
}

}  // namespace

TEST(PlayRun, AWholeMatchAgainstTheComputer) {
  const GameRun r = PlayMatchAgainstTheComputer("vs_computer", false);
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  const auto shots = Events(r, "shot");
  ASSERT_EQ(Events(r, "verdict").size(), shots.size());
  for (int i = Find(r, "shot"); i >= 0; i = Find(r, "shot", "", i + 1)) {
    const int verdict = Find(r, "verdict", "", i);
    ASSERT_GT(verdict, i);
    const int next = Find(r, "shot", "", i + 1);
    if (next >= 0) {
      EXPECT_LT(verdict, next);
    }
  }
  const auto games = Events(r, "game_over");
  const auto over = Events(r, "match_over");
  ASSERT_EQ(over.size(), 1u);
  const long long winner = Int(over[0], "winner");
  // The log lists the games as [first,second], so a win by player 0 must read "[2," and a win by
  // player 1 ",2]". The 2 is the race length from the options.
  EXPECT_TRUE(Has(over[0], winner == 0 ? "\"games\":[2," : ",2]")) << over[0];
  long long wins[2] = {0, 0};
  for (const std::string& g : games) ++wins[Int(g, "winner") & 1];
  EXPECT_EQ(wins[winner], 2);
  EXPECT_EQ(games.size(), static_cast<std::size_t>(wins[0] + wins[1]));
  EXPECT_EQ(Str(r.log.back(), "event"), "quit");
  ExpectComputerTurnsTakeTheirTime(r);
}

TEST(PlayRun, ZipInTheComputersTurnShortensNothing) {
  const GameRun r = PlayMatchAgainstTheComputer("vs_computer_zip", true);
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  ExpectComputerTurnsTakeTheirTime(r);
}

TEST(PlayRun, TheBreakerPlacesTheCueBallThenShoots) {
  const std::string vs = "game=nine,mode=computer,hall=0,seed=3";
  const GameRun r = Play("ball_in_hand", vs, [](Script& s) {
    s.At(kAim, "frame before.png").At(kAim + 100, "key talk");
    s.At(kAim + 200, "hold left 250").At(kAim + 600, "frame early.png");  // under 300 ms: nothing moves
    // The same kind of key as before, now held far beyond 300 ms, so this time the cue ball has to
    // move. The end key then goes back to aiming, where the stroke counts.
    s.At(kAim + 700, "hold up 3000").At(kAim + 3800, "frame moved.png");
    s.At(kAim + 3900, "key end").At(kAim + 4000, "hold soft2 1000").Leave(kAim + 5200);
  }, true);
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_GE(Find(r, "command", "\"id\":10"), 0);
  EXPECT_EQ(Events(r, "shot").size(), 1u);
  // Going into ball placement can change the caption, so only the part of the picture below the
  // band is compared.
  EXPECT_TRUE(SameScene(Frame(r, "before.png"), Frame(r, "early.png")));
  EXPECT_FALSE(SameScene(Frame(r, "before.png"), Frame(r, "moved.png")));
}

namespace {

std::vector<std::uint8_t> Bytes(const fs::path& p) {
  // The bytes are made unsigned because plain char may be signed: 0xAA would then read as -86 and
  // never equal the values in the checks.
  const std::string t = ReadText(p);
  return std::vector<std::uint8_t>(t.begin(), t.end());
}

}  // namespace

TEST(PlayRun, HoldingAQuickPlayGameWritesItsFile) {
  const std::string vs = "game=nine,mode=computer,hall=0,seed=3,race=3";
  const GameRun r = Play("hold", vs, [](Script& s) {
    s.At(kAim, "hold soft2 1200").At(kAim + 1500, "key action");  // a shot first
    // One down from Resume is the hold entry. There is no Leave after it, since holding the game
    // ends the run by itself.
    s.At(kAim + 9000, "key 0").At(kAim + 9100, "key down").At(kAim + 9200, "key action");
  });
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  const int hold = Find(r, "hold");
  ASSERT_GE(hold, 0);
  EXPECT_EQ(Str(r.log[static_cast<std::size_t>(hold)], "file"), "QPSave.usr.usr");
  EXPECT_GE(Find(r, "save", "\"file\":\"QPSave.usr.usr\",\"bytes\":2892", hold), hold);
  EXPECT_TRUE(Events(r, "match_over").empty());
  const std::vector<std::uint8_t> f = Bytes(r.folder / "home" / "QPSave.usr.usr");
  // The size is asserted first because the lines below index into the file directly. Its parts are
  // 8 bytes of header, 776 of stream up to 784, then the set-up, and zeros from 804 to the end.
  ASSERT_EQ(f.size(), 2892u);
  EXPECT_EQ((std::vector<std::uint8_t>(f.begin(), f.begin() + 8)), (std::vector<std::uint8_t>{0x10, 0x10, 0x10, 0, 0, 0, 0, 0}));
  EXPECT_EQ(f[720], 0x55);
  EXPECT_EQ(f[721], 0xAA);
  EXPECT_EQ(f[8 + 776 - 1], 0);  // the stream's last bytes are not written: zero
  EXPECT_EQ(f[784 + 12], 3);     // the set-up's race
  EXPECT_EQ(f[784 + 18], 0);     // the hall
  for (std::size_t i = 804; i < f.size(); ++i) ASSERT_EQ(f[i], 0) << i;
  const std::vector<std::uint8_t> prefs = Bytes(r.folder / "home" / "fmPrefs.dat");
  ASSERT_EQ(prefs.size(), 138u);
  EXPECT_EQ(prefs[21], 1);
}

TEST(PlayRun, QuitAsksOutsidePracticeAndConcedes) {
  const std::string vs = "game=nine,mode=computer,hall=0,seed=3,race=3";
  // No: the match goes on; then yes: conceded to the computer.
  const GameRun r = Play("quit", vs, [](Script& s) {
    // Back answers No to the first question. The Leave further down asks again and answers yes,
    // which is why two messages are expected.
    s.At(kAim, "key 0").At(kAim + 100, "key up").At(kAim + 200, "key action").At(kAim + 300, "key back");
    s.At(kAim + 2200, "hold soft2 1000");  // after the flight the menu's close starts
    s.Leave(kAim + 9000);
  });
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  const auto messages = Events(r, "message");
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(Int(messages[0], "id"), 1006);
  EXPECT_EQ(Str(messages[0], "text"), "The game is not over.  Are you sure you want to Quit?");
  EXPECT_GE(Events(r, "shot").size(), 1u);  // played on after No
  const auto over = Events(r, "match_over");
  ASSERT_EQ(over.size(), 1u);
  EXPECT_EQ(Int(over[0], "winner"), 1);
  // Conceding fills the other side's score up to the race length, here 3, although no game was
  // played to its end.
  EXPECT_TRUE(Has(over[0], "\"games\":[0,3]")) << over[0];

  const GameRun p = Play("quit_practice", "game=eight,mode=practice,hall=0", [](Script& s) {
    s.At(kAim, "key 0").At(kAim + 100, "key up").At(kAim + 200, "key action");
  });
  ASSERT_EQ(p.exitCode, 0) << p.stderrText;
  EXPECT_TRUE(Events(p, "message").empty());
}

TEST(PlayRun, ResignGivesTheGameToTheOtherSide) {
  const std::string two = "game=nine,mode=two,hall=0,seed=3,race=2";
  const GameRun r = Play("resign", two, [](Script& s) {
    // Resume, hold, Resign: two downs.
    s.At(kAim, "key 0").At(kAim + 100, "key down").At(kAim + 200, "key down").At(kAim + 300, "key action");
    // With a race of 2 one resigned game does not decide the match, so the script still has to
    // leave it through the menu.
    s.Leave(kAim + 2000);
  });
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  const auto games = Events(r, "game_over");
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(Int(games[0], "winner"), 1);
}

TEST(PlayRun, TheKeyMapWhileStarIsHeld) {
  auto run = [](const std::string& name, const std::string& options) {
    return Play(name, options, [](Script& s) {
      // Star is down from 100 to 1100 ms, so the second picture falls inside the hold and the
      // third, at 1400, after it.
      s.At(kAim, "frame before.png").At(kAim + 100, "hold star 1000").At(kAim + 600, "frame map.png");
      s.At(kAim + 1400, "frame after.png");
      s.At(kAim + 1600, "hold soft2 1500").At(kAim + 3200, "hold star 300").At(kAim + 3300, "frame shot.png");
      s.Leave(kAim + 3600);
    }, true);
  };
  const GameRun a = run("keymap_garage", kEightTwo);
  const GameRun b = run("keymap_deeppockets", "game=nine,mode=two,hall=3");
  ASSERT_EQ(a.exitCode, 0) << a.stderrText;
  ASSERT_EQ(b.exitCode, 0) << b.stderrText;
  const Image map = Frame(a, "map.png");
  EXPECT_FALSE(map == Frame(a, "before.png"));
  EXPECT_TRUE(map == Frame(b, "map.png"));  // the same picture in every hall and game
  EXPECT_TRUE(Frame(a, "after.png") == Frame(a, "before.png"));
  EXPECT_FALSE(Frame(a, "shot.png") == map);  // during a shot star does nothing
}

TEST(PlayRun, ReRunReplaysTheLastShotFromTheTableBeforeIt) {
  const std::string two = "game=nine,mode=two,hall=0,seed=5,race=3";
  const GameRun r = Play("rerun", two, [](Script& s) {
    // The tip is moved off centre first, so the replay has something to restore besides the speed:
    // a replay with a fresh tip would differ in tipSide.
    s.At(kAim, "key 7").At(kAim + 100, "hold soft2 1500").At(kAim + 1800, "key action");
    s.At(kAim + 3600, "key 3");
    s.At(kAim + 6000, "key action");
    s.Leave(kAim + 8000);
  });
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  const auto shots = Events(r, "shot");
  const auto verdicts = Events(r, "verdict");
  // The replay logs a shot and a verdict of its own, so each list holds the original and its
  // repeat.
  ASSERT_EQ(shots.size(), 2u);
  ASSERT_EQ(verdicts.size(), 2u);
  EXPECT_GE(Find(r, "command", "\"id\":18"), 0);
  for (const char* k : {"shooter", "speed", "tipSide", "tipHeight"})
    EXPECT_EQ(Int(shots[0], k), Int(shots[1], k)) << k;
  // The front of the line holds the time, which differs between the two shots, so the comparison
  // starts at the event name. Equal verdicts mean that the table was put back exactly as it was
  // before the first shot.
  auto tail = [](const std::string& l) { return l.substr(l.find("\"event\"")); };
  EXPECT_EQ(tail(verdicts[0]), tail(verdicts[1]));
}

TEST(PlayRun, TrackingLinesInPracticeAddOnlyTheirColours) {
  const std::string practice = "game=eight,mode=practice,hall=0";
  const GameRun plain = Play("lines_off", practice, [](Script& s) {
    s.At(kAim + 1500, "frame f.png");
    s.Leave(kAim + 1600);
  }, true);
  const GameRun lines = Play("lines_on", practice, [](Script& s) {
    s.At(kAim, "key pound").At(kAim + 100, "key pound");  // the second within 250 ms: still on
    s.At(kAim + 1500, "frame f.png");
    // This press comes well after the 250 ms in which a repeat is ignored, so it does switch the
    // lines off.
    s.At(kAim + 1550, "key pound").At(kAim + 1900, "frame off.png");
    s.Leave(kAim + 2000);
  }, true);
  ASSERT_EQ(lines.exitCode, 0) << lines.stderrText;
  const Image a = Frame(plain, "f.png"), b = Frame(lines, "f.png");
  ASSERT_EQ(a.width, b.width);
  const std::uint32_t colours[] = {0xFFFF, 0xFFE0, 0x001F, 0xF800, 0xB817, 0xFC20, 0x0430, 0xAA8A, 0x18C3};
  int changed = 0, foreign = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const std::uint32_t p = b.Pixel(x, y);
      if (p == a.Pixel(x, y)) continue;
      ++changed;
      // The pixel is cut down from 8 bits a channel to 5-6-5 so that it can be looked up in the
      // list: 0xFFFF00 becomes 0x1F << 11 | 0x3F << 5 | 0 = 0xFFE0.
      const std::uint32_t c = ((p >> 19) & 0x1F) << 11 | ((p >> 10) & 0x3F) << 5 | ((p >> 3) & 0x1F);
      if (std::find(std::begin(colours), std::end(colours), c) == std::end(colours)) ++foreign;
    }
  // At least 101 pixels must differ, so that the check on foreign colours cannot pass just because
  // no line was drawn.
  EXPECT_GT(changed, 100);
  EXPECT_EQ(foreign, 0);
  EXPECT_TRUE(SameScene(Frame(lines, "off.png"), a));

  // Outside practice the key does nothing.
  const GameRun two = Play("lines_two", kEightTwo, [](Script& s) {
    s.At(kAim, "frame before.png").At(kAim + 100, "key pound").At(kAim + 1000, "frame after.png");
    s.Leave(kAim + 1100);
  }, true);
  EXPECT_TRUE(Frame(two, "before.png") == Frame(two, "after.png"));
}
