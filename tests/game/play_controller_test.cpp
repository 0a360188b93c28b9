// The play controller through whole passes of its loop: the opening flight,
// strokes and shots with their log lines, pending commands, the button bar,
// the view keys and the command rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "game/aim_state.h"
#include "game/placement_states.h"
#include "game/shot_state.h"
#include "game/view_states.h"
#include "simulation/racks.h"
#include "simulation/referee.h"
#include "simulation/shot_run.h"
#include "tests/game/play_harness.h"

namespace {

// A copy of the camera values that the view tests compare. Equality is byte for byte with no
// tolerance, so a camera that returns one unit off counts as moved. Each member is compared
// separately, which keeps padding out of the result.
struct CameraPose {
  std::int32_t lookAt[3], eye[3], yaw, pitch;
  Matrix4 view;
  bool operator==(const CameraPose& o) const {
    return std::memcmp(lookAt, o.lookAt, sizeof lookAt) == 0 && std::memcmp(eye, o.eye, sizeof eye) == 0 &&
           yaw == o.yaw && pitch == o.pitch && std::memcmp(&view, &o.view, sizeof view) == 0;
  }
};

// Copies by value because the probes run while the camera goes on moving; a pointer would show
// only its last position.
CameraPose PoseOf(const Camera& c) {
  CameraPose p;
  std::memcpy(p.lookAt, c.lookAt, sizeof p.lookAt);
  std::memcpy(p.eye, c.eyeOffset, sizeof p.eye);
  p.yaw = c.yaw;
  p.pitch = c.pitch;
  p.view = c.view;
  return p;
}

using PlayControllerTest = PlayFixture;

// After the opening flight (4000 ms from T0) the player aims.
constexpr std::uint32_t kAimingAt = 4100;

// The stroke key is held from 500 to 1300 ms, well inside the flight. The probe at 1400 then shows
// that the flight goes on, and the action key at 2000 cuts it short.
TEST_F(PlayControllerTest, OpeningFlightIgnoresTheStrokeAndZipEndsIt) {
  PlayScript s;
  s.Hold(kKeySoft2, 500, 800);
  bool flying = false, aimingAfterZip = false;
  s.Probe(1400, [&] { flying = controller->current == controller->flight; });
  s.Key(kKeyAction, 2000);
  s.Probe(2030, [&] { aimingAfterZip = controller->current == controller->aim; });
  s.Until(2100);
  Run(s);
  const std::vector<int> c = Commands();
  // Guards the uses of c[0] and c.back() below.
  ASSERT_GE(c.size(), 2u);
  EXPECT_EQ(c[0], CommandFlightToAim);
  EXPECT_TRUE(flying);
  EXPECT_TRUE(Events("shot").empty());
  EXPECT_EQ(c.back(), CommandAim);
  EXPECT_TRUE(aimingAfterZip);
  // The planned length stays 4000 although the flight ended after about 2000, so ending it early
  // does not rewrite the plan.
  EXPECT_EQ(controller->flight->plannedMs, 4000u);
}

TEST_F(PlayControllerTest, OpeningFlightLastsFourSeconds) {
  PlayScript s;
  // The probes stand 100 ms on either side of the 4000 ms mark, which leaves room for the length
  // of a pass.
  bool at3900 = false, at4100 = false;
  s.Probe(3900, [&] { at3900 = controller->current == controller->flight; });
  s.Probe(4100, [&] { at4100 = controller->current == controller->aim; });
  s.Until(4200);
  Run(s);
  EXPECT_TRUE(at3900);
  EXPECT_TRUE(at4100);
}

TEST_F(PlayControllerTest, TipKeysThenAStrokeStartTheShot) {
  PlayScript s;
  // Takes the keys from the bindings, so the test follows a changed key layout.
  const std::uint32_t seven = keyBindings.key[KeyTipLeft], five = keyBindings.key[KeyTipUp];
  for (int i = 0; i < 3; ++i) s.Key(seven, kAimingAt + 100 * i);
  for (int i = 0; i < 2; ++i) s.Key(five, kAimingAt + 400 + 100 * i);
  // The taps end 500 ms after aiming begins and the stroke runs from 700 to 1500, so the tip is
  // set before the cue moves.
  s.Hold(kKeySoft2, kAimingAt + 700, 800);
  s.Until(kAimingAt + 1600);
  Run(s);
  const auto shots = Events("shot");
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(Field(shots[0], "shooter"), 0);
  // Each press moves the tip by 100: three to the left give 300. The two upward presses count
  // down, which gives -200.
  EXPECT_EQ(Field(shots[0], "tipSide"), 300);
  EXPECT_EQ(Field(shots[0], "tipHeight"), -200);
  // A call of -1 means that no pocket was called for this shot.
  EXPECT_EQ(Field(shots[0], "call"), -1);
  const long long speed = Field(shots[0], "speed");
  // The upper bound is the speed that the three-second stroke reaches; this stroke of 800 ms only
  // has to lie between the two limits.
  EXPECT_GT(speed, 1703936);
  EXPECT_LE(speed, 41943040);
  const std::vector<int> c = Commands();
  EXPECT_EQ(c.back(), CommandFollowShot);
}

// Plays one stroke of the given length and returns the speed from its log line, or -1 when there
// is not exactly one shot. With shortPressFirst a press of 150 ms comes first, and the real stroke
// begins 400 ms after that press began. The script ends 50 ms after the release.
long long SpeedOfHold(PlayFixture& f, std::uint32_t ms, bool shortPressFirst) {
  PlayScript s;
  std::uint32_t t = kAimingAt;
  if (shortPressFirst) {
    s.Hold(kKeySoft2, t, 150);
    t += 400;
  }
  s.Hold(kKeySoft2, t, ms);
  s.Until(t + ms + 50);
  f.Run(s);
  const auto shots = f.Events("shot");
  return shots.size() == 1 ? PlayFixture::Field(shots[0], "speed") : -1;
}

TEST_F(PlayControllerTest, ThreeSecondsOfStrokeIsTheFastestShot) { EXPECT_EQ(SpeedOfHold(*this, 3000, false), 41943040); }

// Twenty times longer than the stroke above with the same result, so the speed stops at its limit
// and neither grows nor wraps round.
TEST_F(PlayControllerTest, AMinuteOfStrokeIsStillTheFastestShot) { EXPECT_EQ(SpeedOfHold(*this, 60000, false), 41943040); }

TEST_F(PlayControllerTest, AShortPressGivesNoShotAndChangesNothingAfter) {
  // The reference speed, measured without the short press. If this run gave no shot the value
  // would be -1 and the comparison at the end would mean nothing.
  const long long plain = SpeedOfHold(*this, 800, false);
  ASSERT_GT(plain, 0);
  NewMatch();
  PlayScript s;
  s.Hold(kKeySoft2, kAimingAt, 150);
  s.Until(kAimingAt + 300);
  Run(s);
  EXPECT_TRUE(Events("shot").empty());
  // 2 << 16 is 131072. The cue has to be back at this distance 150 ms after the release.
  EXPECT_EQ(match.cueDistance, 2 << 16);
  // Each run starts from a new match, so the short press tried above cannot affect the last
  // measurement.
  NewMatch();
  const long long after = SpeedOfHold(*this, 800, true);
  // Allows 5 per cent because the second stroke starts 400 ms later, and its passes need not fall
  // at the same points of the stroke.
  EXPECT_NEAR(static_cast<double>(after), static_cast<double>(plain), plain * 0.05);
}

TEST_F(PlayControllerTest, EachShotIsJudgedAndTheNextTurnFliesInTwoPlayers) {
  PlayScript s;
  // A stroke of full length, released at 3000; the probe 100 ms later finds the shot running.
  s.Hold(kKeySoft2, kAimingAt, 3000);
  bool running = false;
  s.Probe(kAimingAt + 3100, [&] { running = controller->shotInProgress != 0; });
  // Zip while the shot runs: the verdict comes at once.
  s.Key(kKeyAction, kAimingAt + 3200);
  // Zero means that no verdict has been seen yet, so only the first probe that finds one stores
  // its time.
  std::uint32_t judgedAt = 0;
  // Looks every 5 ms, so judgedAt is late by about that much at most. The time is captured by
  // value because t has moved on by the time the probe runs.
  for (std::uint32_t t = kAimingAt + 3201; t < kAimingAt + 3400; t += 5)
    s.Probe(t, [&, t] {
      if (!judgedAt && !Events("verdict").empty()) judgedAt = t;
    });
  // The extra 1600 ms cover the flight of 1500 ms to the next aim, so the controller is aiming
  // again when the run ends.
  s.Until(kAimingAt + 3400 + 1600);
  Run(s);
  EXPECT_TRUE(running);
  const auto lines = LogLines();
  int shotLine = -1, verdictLine = -1;
  // Keeps the last index of each kind, so the order check compares the latest shot with the latest
  // verdict.
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    if (lines[i].find("\"event\":\"shot\"") != std::string::npos) shotLine = i;
    if (lines[i].find("\"event\":\"verdict\"") != std::string::npos) verdictLine = i;
  }
  ASSERT_GE(shotLine, 0);
  ASSERT_GT(verdictLine, shotLine);
  EXPECT_NE(judgedAt, 0u);
  // The times are unsigned. If no verdict was seen, 0 minus the key's time wraps to a huge number,
  // and this check fails along with the one above.
  EXPECT_LT(judgedAt - (kAimingAt + 3200), 100u);
  // After the verdict: the flight to the next shooter's aim, then aiming.
  bool sawFlight = false;
  // Starts after the verdict because the opening flight logs command 34 too, and that earlier line
  // must not count.
  for (int i = verdictLine + 1; i < static_cast<int>(lines.size()); ++i)
    if (lines[i].find("\"event\":\"command\",\"id\":34") != std::string::npos) sawFlight = true;
  EXPECT_TRUE(sawFlight);
  EXPECT_EQ(controller->current, controller->aim);
  const long long nextShooter = Field(lines[verdictLine], "shooter");
  // The shooter in the verdict line is the one who plays next, as the match already holds it.
  EXPECT_EQ(nextShooter, match.shooter);
  EXPECT_GE(Field(lines[verdictLine], "firstContactMs"), 0);
}

TEST_F(PlayControllerTest, LaterFlightsTakeFifteenHundredMs) {
  PlayScript s;
  s.Hold(kKeySoft2, kAimingAt, 3000);
  s.Key(kKeyAction, kAimingAt + 3200);
  std::uint32_t flightStart = 0, flightEnd = 0;
  // Probes 100 ms after the shot was cut short, when the flight to the next aim is under way. The
  // values are copied there because the flight object is used again for later flights.
  s.Probe(kAimingAt + 3300, [&] {
    flightStart = controller->flight->startTime;
    flightEnd = controller->flight->startTime + controller->flight->plannedMs;
  });
  s.Until(kAimingAt + 3400);
  Run(s);
  // With the start time taken off, this compares the planned length alone. If the probe had not
  // run, the result would be 0 and the check would fail.
  EXPECT_EQ(flightEnd - flightStart, 1500u);
}

// Four trials on one time line: the Back view, panning, turning and zooming. t moves on after
// each, and each has to end in the pose stored at the start, so an error left by one trial also
// shows in the next.
TEST_F(PlayControllerTest, ViewKeysReturnTheCameraExactly) {
  CameraPose before{}, during{}, after{};
  PlayScript s;
  std::uint32_t t = kAimingAt;
  s.Probe(t, [&] { before = PoseOf(*controller->camera); });
  s.Hold(kKeyBack, t + 10, 1000);
  // Taken in the middle of the hold, which runs from 10 to 1010; the next probe comes 90 ms after
  // the release.
  s.Probe(t + 500, [&] { during = PoseOf(*controller->camera); });
  s.Probe(t + 1100, [&] { after = PoseOf(*controller->camera); });
  t += 1200;
  CameraPose panned{}, afterPan{}, heldShort{};
  s.Key(kKeyHomeKey, t);
  // A hold of 400 ms after the Home key leaves the camera where it was; the hold of 1500 ms that
  // follows moves it. Between them they show that panning needs more than a brief press.
  s.Hold(kKeyRightArrow, t + 100, 400);
  s.Probe(t + 560, [&] { heldShort = PoseOf(*controller->camera); });
  s.Hold(kKeyRightArrow, t + 600, 1500);
  s.Probe(t + 2150, [&] { panned = PoseOf(*controller->camera); });
  s.Key(kKeyEnd, t + 2200);
  s.Probe(t + 2300, [&] { afterPan = PoseOf(*controller->camera); });
  t += 2400;
  CameraPose afterTurns{}, closer{}, afterZoom{};
  // Twenty steps one way and twenty back. A rounding error too small to see in one step would add
  // up and break the exact comparison.
  for (int i = 0; i < 20; ++i) s.Key(kKeyUpArrow, t + 30 * i);
  for (int i = 0; i < 20; ++i) s.Key(kKeyDownArrow, t + 600 + 30 * i);
  s.Probe(t + 1300, [&] { afterTurns = PoseOf(*controller->camera); });
  t += 1400;
  const std::uint32_t in = keyBindings.key[KeyZoomIn], out = keyBindings.key[KeyZoomOut];
  for (int i = 0; i < 3; ++i) s.Key(in, t + 30 * i);
  // Taken between zooming in and zooming out, so the test also shows that the zoom keys did
  // something.
  s.Probe(t + 200, [&] { closer = PoseOf(*controller->camera); });
  for (int i = 0; i < 3; ++i) s.Key(out, t + 300 + 30 * i);
  s.Probe(t + 500, [&] { afterZoom = PoseOf(*controller->camera); });
  s.Until(t + 600);
  Run(s);
  EXPECT_TRUE(after == before);
  EXPECT_FALSE(during == before);
  EXPECT_EQ(during.pitch, -65536);
  EXPECT_TRUE(heldShort == before);
  EXPECT_FALSE(panned == before);
  EXPECT_TRUE(afterPan == before);
  EXPECT_TRUE(afterTurns == before);
  EXPECT_LT(closer.eye[2], before.eye[2]);
  EXPECT_TRUE(afterZoom == before);
}

TEST_F(PlayControllerTest, ButtonBarTapsGiveTheirCommands) {
  PlayScript s;
  // The x values are the middles of buttons 46 wide: 114 / 46 gives button 2, 68 gives 1, 160
  // gives 3, 206 gives 4 and 22 gives 0. Each second tap goes to button 1.
  const std::int32_t xs[8] = {114, 68, 160, 68, 206, 68, 22, 68};
  for (int i = 0; i < 8; ++i) s.Tap(xs[i], 166, kAimingAt + 200 * i);
  s.Tap(114, 100, kAimingAt + 1700);  // above the bar
  s.Until(kAimingAt + 1800);
  Run(s);
  std::vector<int> c = Commands();
  ASSERT_GE(c.size(), 9u);
  // The opening flight's 34 and the resume; then the taps.
  std::vector<int> taps(c.end() - 8, c.end());
  // The command is 10 plus the button's index. Only the last eight commands are compared, so if
  // the tap above the bar had given one, the list would be shifted and the check would fail.
  EXPECT_EQ(taps, (std::vector<int>{12, 11, 13, 11, 14, 11, 10, 11}));
}

TEST_F(PlayControllerTest, TapsDuringAShotDoNothing) {
  PlayScript s;
  s.Hold(kKeySoft2, kAimingAt, 3000);
  // Taps the middles of buttons 0 to 4 between 50 and 130 ms after the stroke is released, while
  // the balls are still running.
  for (int i = 0; i < 5; ++i) s.Tap(22 + 46 * i, 166, kAimingAt + 3050 + 20 * i);
  s.Until(kAimingAt + 3200);
  Run(s);
  const std::vector<int> c = Commands();
  ASSERT_FALSE(c.empty());
  // Any tap that was accepted would have put its own command after this one.
  EXPECT_EQ(c.back(), CommandFollowShot);
  EXPECT_TRUE(controller->shotInProgress);
}

TEST_F(PlayControllerTest, AButtonHeldPastItsTimeActsOnce) {
  PlayScript s;
  // Pressed, held 300 ms while ticks pass, released over the same button.
  s.StylusDown(114, 166, kAimingAt);
  bool actedBeforeRelease = false;
  // At 200 ms the stylus is still down, so the button acts on time and not only on the release.
  s.Probe(kAimingAt + 200, [&] { actedBeforeRelease = controller->current == controller->zoom; });
  s.StylusUp(114, 166, kAimingAt + 300);
  s.Until(kAimingAt + 400);
  Run(s);
  const std::vector<int> c = Commands();
  // The release at 300 comes after the button has already acted and must not add a second zoom
  // command.
  EXPECT_EQ(std::count(c.begin(), c.end(), static_cast<int>(CommandZoom)), 1);
  EXPECT_TRUE(actedBeforeRelease);
}

TEST_F(PlayControllerTest, PendingCommandsRunWithoutANewEvent) {
  PlayScript s;
  s.Tap(114, 166, kAimingAt);  // zoom: a base-state command, accepted on the second pass
  bool zoomed = false;
  // Only 2 ms after the tap, and no further input is in the script, so the command has to go
  // through on passes of the loop alone.
  s.Probe(kAimingAt + 2, [&] { zoomed = controller->current == controller->zoom; });
  s.Until(kAimingAt + 30);
  Run(s);
  EXPECT_TRUE(zoomed);
}

TEST_F(PlayControllerTest, GameOverEndsTheLoopAfterADrawnPass) {
  PlayScript s;
  int presentsAtEnd = 0;
  s.Probe(kAimingAt, [&] {
    // The probe ends the match from outside, in the middle of the loop, and notes how many frames
    // had been shown by then. One more has to follow before the loop stops.
    match.flags = ShotMatchOver;
    presentsAtEnd = device.presents;
  });
  s.Until(kAimingAt + 2000);
  Run(s);
  EXPECT_GT(device.presents, presentsAtEnd);
  EXPECT_FALSE(harness.events.empty());  // the loop ended before the script did
}

TEST_F(PlayControllerTest, TrackingKeyTogglesOncePerQuarterSecond) {
  playMode = PlayPractice;
  gameType = GamePractice;
  PlayScript s;
  const std::uint32_t pound = keyBindings.key[KeyTrackingLines];
  s.Key(pound, kAimingAt);
  s.Key(pound, kAimingAt + 200);  // within 250 ms: no second toggle
  bool on = false, stillOn = false, offAfterHold = false;
  // The whole sequence, counted from kAimingAt: on at 0, ignored at 200, off at 700, on at 1000.
  // The hold then lasts until 2000 without a further change.
  s.Probe(kAimingAt + 300, [&] { on = controller->trackingWanted == 1; });
  s.Key(pound, kAimingAt + 700);  // 500 after the last press: toggles off
  s.Hold(pound, kAimingAt + 1000, 1000);  // held: toggles once (on)
  s.Probe(kAimingAt + 800, [&] { stillOn = controller->trackingWanted == 1; });
  // This flag is true when tracking is on at 2100, so it shows that the hold switched it on once
  // and the key's release left it alone.
  s.Probe(kAimingAt + 2100, [&] { offAfterHold = controller->trackingWanted == 1; });
  s.Until(kAimingAt + 2200);
  Run(s);
  EXPECT_TRUE(on);
  EXPECT_FALSE(stillOn);
  EXPECT_TRUE(offAfterHold);
}

// ---------------------------------------------------------------------------
// The rules, on a controller with its states.

struct RulesTest : PlayFixture {
  // Builds the controller but does not run the loop, so the tests call single rules directly. The
  // states are created after the controller that holds them. A bar height of 20 puts the top of
  // the buttons at row 156, which is 176 - 20.
  void SetUp() override {
    PlayFixture::SetUp();
    MakeController();
    controller->CreateStates();
    controller->LayOutButtons(20);
  }
};

TEST_F(RulesTest, FixedViewSideFromTheCameraYaw) {
  struct Row {
    std::int32_t yaw;
    int side;
    std::int32_t resultYaw;
  };
  // The rows sit on the borders: 0x10000 to 0x30000 inclusive give side 3, and one step outside
  // gives side 0. A whole turn is 0x40000, so 0x50000 acts like 0x10000, and -1 acts like 0x3FFFF.
  // The yaw itself snaps to 0 or 0x20000.
  const Row rows[] = {{0xFFFF, 0, 0}, {0x10000, 3, 0x20000}, {0x30000, 3, 0x20000}, {0x30001, 0, 0},
                      {-1, 0, 0},      {0x50000, 3, 0x20000}};
  for (const Row& r : rows) {
    controller->camera->yaw = r.yaw;
    controller->SetFixedView();
    EXPECT_EQ(viewSide, r.side) << std::hex << r.yaw;
    EXPECT_EQ(controller->camera->yaw, r.resultYaw) << std::hex << r.yaw;
    // The two sides differ only in the sign of the look-at point and in the yaw; the eye offset
    // and the pitch are the same for both.
    EXPECT_EQ(controller->camera->lookAt[2], r.side == 3 ? -6016164 : 6016164);
    EXPECT_EQ(controller->camera->eyeOffset[2], 255904);
    EXPECT_EQ(controller->camera->pitch, -16192);
  }
}

TEST_F(RulesTest, ButtonEdgesGoToTheLowerButton) {
  struct Row {
    std::int32_t x, y;
    int index;
  };
  // With 46 units to a button, x = 45 belongs to button 0 and x = 46 to button 1. The last button
  // ends at 320. Points above or below the bar, or left of it, give -1.
  const Row rows[] = {{0, 156, 0},    {45, 166, 0},   {46, 166, 1},  {91, 166, 1},  {92, 166, 2},
                      {137, 175, 2},  {138, 175, 3},  {219, 166, 4}, {275, 166, 5}, {276, 166, 6},
                      {320, 166, 6},  {321, 166, -1}, {22, 155, -1}, {22, 177, -1}, {-1, 166, -1}};
  for (const Row& r : rows) EXPECT_EQ(controller->ButtonIndexAt(r.x, r.y), r.index) << r.x << "," << r.y;
  controller->LayOutButtons(0);  // no picture: no bar
  EXPECT_EQ(controller->ButtonIndexAt(22, 175), -1);
  EXPECT_EQ(controller->ButtonIndexAt(22, 176), -1);
}

TEST_F(RulesTest, CommandsAllowedByGameState) {
  struct Row {
    std::int16_t mode;
    std::int8_t shooter;
    std::uint8_t flags, callPending;
    bool moveBall, pick, replay, call;
  };
  // Moving the cue ball needs practice or ball in hand, and against the computer also that side 0
  // is shooting. Picking a ball and the replay are for practice only. Calling a pocket needs
  // practice or a pending call.
  const Row rows[] = {
      {PlayPractice, 0, 0, 0, true, true, true, true},
      {PlayTwoPlayers, 0, 0, 0, false, false, false, false},
      {PlayTwoPlayers, 1, ShotBallInHand, 0, true, false, false, false},
      {PlayTwoPlayers, 0, 0, 1, false, false, false, true},
      {PlayVsComputer, 0, ShotBallInHand, 0, true, false, false, false},
      {PlayVsComputer, 1, ShotBallInHand, 0, false, false, false, false},
  };
  for (const Row& r : rows) {
    playMode = r.mode;
    match.shooter = r.shooter;
    match.flags = r.flags;
    controller->pocketCallPending = r.callPending;
    EXPECT_EQ(controller->IsCommandAllowed(CommandMoveBall), r.moveBall) << r.mode << int(r.shooter);
    EXPECT_EQ(controller->IsCommandAllowed(CommandPickBall), r.pick);
    EXPECT_EQ(controller->IsCommandAllowed(CommandInstantReplay), r.replay);
    EXPECT_EQ(controller->IsCommandAllowed(CommandCallPocket), r.call);
    // These commands do not depend on the mode, the shooter or the flags, so they are tried again
    // in each row.
    for (int id : {1, 2, 3, 5, 6, 7, 11, 12, 13, 14, 18, 19}) EXPECT_TRUE(controller->IsCommandAllowed(id)) << id;
  }
}

TEST_F(RulesTest, ButtonMappingsByGameState) {
  struct Row {
    std::int16_t mode;
    std::int8_t shooter;
    std::uint8_t flags, shotRunning, started, taken, callPending;
    int expected[7];
  };
  // Each row lists what the seven buttons stand for, with 9 for a button that is off. Button 5
  // turns from 9 to 7 while a call is pending, and is 5 in practice. Button 6 shows 8 once a shot
  // has been taken, or 6 in practice when a shot has been started.
  const Row rows[] = {
      // Two players, ball in hand, idle.
      {PlayTwoPlayers, 0, ShotBallInHand, 0, 0, 0, 0, {0, 1, 2, 3, 4, 9, 9}},
      // Without ball in hand, after a shot.
      {PlayTwoPlayers, 0, 0, 0, 1, 1, 0, {9, 1, 2, 3, 4, 9, 8}},
      // A shot running: all but re-run off.
      {PlayTwoPlayers, 0, ShotBallInHand, 1, 1, 1, 0, {9, 9, 9, 9, 9, 9, 8}},
      // A pocket call pending.
      {PlayTwoPlayers, 0, 0, 0, 1, 1, 1, {9, 1, 2, 3, 4, 7, 8}},
      {PlayTwoPlayers, 0, 0, 1, 1, 1, 1, {9, 9, 9, 9, 9, 9, 8}},
      // The computer's turn.
      {PlayVsComputer, 1, ShotBallInHand, 0, 0, 1, 0, {9, 9, 9, 9, 9, 9, 8}},
      // Practice: everything, replay once a shot was started, re-run once taken.
      {PlayPractice, 0, 0, 0, 0, 0, 0, {0, 1, 2, 3, 4, 5, 9}},
      {PlayPractice, 0, 0, 0, 1, 1, 0, {0, 1, 2, 3, 4, 5, 6}},
      {PlayPractice, 0, 0, 0, 0, 1, 0, {0, 1, 2, 3, 4, 5, 8}},
      {PlayPractice, 0, 0, 1, 1, 1, 0, {9, 9, 9, 9, 9, 9, 6}},
  };
  for (const Row& r : rows) {
    playMode = r.mode;
    match.shooter = r.shooter;
    match.flags = r.flags;
    controller->shotInProgress = r.shotRunning;
    controller->shotStarted = r.started;
    controller->shotTaken = r.taken;
    controller->pocketCallPending = r.callPending;
    // The only controller call in the row, so the mapping and the freePlacement values checked
    // below both have to come from it.
    controller->MapButtons(0);
    for (int b = 0; b < 7; ++b) EXPECT_EQ(controller->mapping[b], r.expected[b]) << "row mode " << r.mode << " button " << b;
    EXPECT_EQ(controller->freeMove->freePlacement, r.mode == PlayPractice ? 1 : 0);
    EXPECT_EQ(controller->ballInHand->freePlacement, r.mode == PlayPractice ? 1 : 0);
  }
}

}  // namespace

namespace {

// Puts the match straight into the state before the eight and runs the passes by hand, which skips
// the opening flight. The script times therefore count from the start and not from kAimingAt.
TEST_F(PlayControllerTest, TheEightIsCalledBeforeItIsShot) {
  MakeController();
  controller->CreateStates();
  controller->LoadButtonBar();
  controller->CreateHudWindows();
  RackBalls(GameEightBall);
  // Takes balls 1 to 7 off the table, so the eight is the only ball left for side 0 to shoot at.
  for (int n = 1; n <= 7; ++n) tableBalls[n].state = kPocketed;
  match.groupOwner = 1;  // side 0 owns the solids, all pocketed
  match.shooter = 0;
  match.flags = 0;
  controller->current = controller->aim;
  // Called with the aim state current; it has to see that only the eight is left and move to the
  // pocket call by itself.
  controller->StartTurn();
  EXPECT_EQ(controller->current, controller->callPocket);
  EXPECT_TRUE(controller->pocketCallPending);
  EXPECT_EQ(controller->mapping[5], 7);  // the call-pocket button
  PlayScript s;
  s.Key(kKeyUpArrow, 100);  // indicator 0 -> 5: pocket 4
  s.Key(kKeyEnd, 300);      // aim
  s.Hold(kKeySoft2, 500, 800);
  s.Until(1400);
  // Built with a base of 0 and then moved by t0, so that the event times match the clock the
  // controller reads.
  harness.events = s.Build(0);
  for (InputEvent& e : harness.events) e.time += t0;
  // Set before the first pass, because this test calls RunPass itself and does not go through Run.
  PlayHarness::active = &harness;
  while (!controller->quit) controller->RunPass();
  const auto shots = Events("shot");
  ASSERT_EQ(shots.size(), 1u);
  // The log line and the global value below have to name the same pocket.
  EXPECT_EQ(Field(shots[0], "call"), 4);
  EXPECT_EQ(calledEightPocket, 4);
}

}  // namespace

namespace {

TEST_F(RulesTest, TheCalledPocketsBoxIsDrawnWhileTheCallIsPending) {
  controller->current = controller->callPocket;
  controller->pocketCallPending = 1;
  controller->callPocket->selected = 0;
  // Asks for this kind of redraw alone, so the box has to appear without any other part of the
  // frame being requested.
  controller->redraw = kRedrawPresent;
  controller->DrawFrame();
  // Logical (x, y) is panel column y, row 219 - x; the box spans (x - 3, y - 3)-(x + 3, y + 3).
  auto pixel = [&](int x, int y) {
    // Reads the back buffer as 16-bit pixels, 176 to a row. For (13, 35) the row is 219 - 13 =
    // 206, which gives index 206 * 176 + 35 = 36291.
    const auto* rows = reinterpret_cast<const std::uint16_t*>(device.backBuffer);
    return rows[(219 - x) * 176 + y];
  };
  // The middle, the near corner and a point just inside the far corner of the box around (13, 35).
  // The fourth point lies 10 further along y, outside the box, and must not have its colour.
  EXPECT_EQ(pixel(13, 35), 0xFFE0);
  EXPECT_EQ(pixel(10, 32), 0xFFE0);
  EXPECT_EQ(pixel(15, 37), 0xFFE0);
  EXPECT_NE(pixel(13, 45), 0xFFE0);
  // Without a pending call: no box.
  std::memset(device.backBuffer, 0, 176 * 220 * 2);
  // The buffer was cleared just before, so a box found now could only have been drawn by the
  // second frame.
  controller->pocketCallPending = 0;
  controller->redraw = kRedrawPresent;
  controller->DrawFrame();
  EXPECT_NE(pixel(13, 35), 0xFFE0);
}

}  // namespace
