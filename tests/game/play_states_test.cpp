// The input states one at a time: the base dispatch, the camera flight, the
// zoom and move-view keys, the free ball move, the aim state's arithmetic and
// the shot state's results.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "game/aim_state.h"
#include "game/computer_turn_state.h"
#include "game/placement_states.h"
#include "simulation/shot_record.h"
#include "simulation/table_geometry.h"
#include "simulation/computer_solvers.h"
#include "simulation/game_clock.h"
#include "game/input_state.h"
#include "game/careers.h"
#include "game/in_game_menu.h"
#include "game/key_map_overlay.h"
#include "game/tracking_lines_state.h"
#include "scene/tracking_lines.h"
#include "simulation/match_setup.h"
#include "simulation/saved_game.h"
#include "game/shot_state.h"
#include "game/view_states.h"
#include "scene/ball_sprite.h"
#include "simulation/ball_motion.h"
#include "simulation/racks.h"
#include "simulation/referee.h"
#include "tests/game/play_harness.h"

namespace {

// A state that records which handler ran and answers what the test says.
class ProbeState : public InputState {
 public:
  std::string calls;
  std::uint32_t answer = 0;
  std::uint32_t idleAnswer = 0;
  std::uint32_t OnPointerMove(const InputEvent&) override { return Note("move"); }
  std::uint32_t OnPointerDown(const InputEvent&) override { return Note("down"); }
  std::uint32_t OnPointerUp(const InputEvent&) override { return Note("up"); }
  std::uint32_t OnKeyDown(const InputEvent&) override { return Note("keydown"); }
  std::uint32_t OnKeyUp(const InputEvent&) override { return Note("keyup"); }
  std::uint32_t OnCancelRequest(const InputEvent& e) override {
    calls += "cancel ";
    return InputState::OnCancelRequest(e);
  }
  std::uint32_t OnCommandRequest(const InputEvent& e) override {
    calls += "request ";
    return InputState::OnCommandRequest(e);
  }
  std::uint32_t OnIdle(const InputEvent&) override {
    calls += "idle ";
    return idleAnswer;
  }

 private:
  std::uint32_t Note(const char* what) {
    calls += what;
    calls += ' ';
    return answer;
  }
};

TEST(InputStateDispatch, MessagesReachTheirHandlers) {
  struct Row {
    std::uint32_t message, wParam, answer;
    const char* calls;
    std::uint32_t result;
    bool copied;
  };
  const Row rows[] = {
      {WM_LBUTTONDOWN, 1, 0, "down idle ", 7, true},
      {WM_LBUTTONUP, 0, 0, "up idle ", 7, true},
      {WM_MOUSEMOVE, 1, 0, "move idle ", 7, true},
      {WM_MOUSEMOVE, 0, 0, "idle ", 7, true},  // no button held: not a drag
      {WM_KEYDOWN, 0x71, 0, "keydown idle ", 7, true},
      {WM_KEYUP, 0x71, 0, "keyup idle ", 7, true},
      {WM_KEYDOWN, 0x71, CommandResult(12), "keydown ", CommandResult(12), true},  // a result: no idle
      {WM_TIMER, 1001, 0, "idle ", 7, true},
      {kMsgShoot, 0, 0, "", kResultShoot, false},
      {WM_COMMAND, 11, 0, "", 0, false},  // a child with no parent: nothing
      {kMsgRequest, 0x80000000u, 0, "cancel ", CommandResult(0x8000), false},
      {kMsgRequest, 0x000C0000u, 0, "request ", CommandResult(12), false},
  };
  for (const Row& r : rows) {
    ProbeState s;
    s.answer = r.answer;
    s.idleAnswer = 7;
    const InputEvent e{r.message, r.wParam, 0x00100020, 1234};
    EXPECT_EQ(s.HandleEvent(e), r.result) << std::hex << r.message;
    EXPECT_EQ(s.calls, r.calls) << std::hex << r.message;
    EXPECT_EQ(s.lastEvent.message == r.message, r.copied) << std::hex << r.message;
  }
}

TEST(InputStateDispatch, PendingCommandIsPostedAndReturnedForTheNextEventUnseen) {
  ProbeState s;
  const InputEvent pending{kMsgPendingCommand, 13u << 16, 0, 5};
  EXPECT_EQ(s.HandleEvent(pending), 0u);
  EXPECT_EQ(s.calls, "");
  const InputEvent key{WM_KEYDOWN, 0x71, 0, 9};
  EXPECT_EQ(s.HandleEvent(key), (13u << 16) | kResultAccepted);
  EXPECT_EQ(s.calls, "");  // the key was not handled
  EXPECT_NE(s.lastEvent.message, static_cast<std::uint32_t>(WM_KEYDOWN));
  EXPECT_EQ(s.HandleEvent(key), 7u * 0);  // posted once only
}

TEST(InputStateDispatch, MovesNotePointerTimeAndChildrenReachTheRootCamera) {
  PlayController root;
  Camera* cam = new Camera();
  root.camera = cam;
  KeyBindings k{};
  root.keys = &k;
  ProbeState* child = new ProbeState();
  child->Init(&root, nullptr, nullptr, nullptr);
  ASSERT_TRUE(root.AddChild(child));
  EXPECT_EQ(child->keys, &k);
  EXPECT_EQ(child->RootCamera(), cam);
  child->HandleEvent({WM_MOUSEMOVE, 1, 0, 4321});
  EXPECT_EQ(child->lastPointerMoveTime, 4321u);
  // A child's command goes to the root, which answers it.
  EXPECT_EQ(child->HandleEvent({WM_COMMAND, 13, 0, 0}), CommandResult(13));
}

TEST(RootCommands, IdsOneToSevenAndTenToEighteenBecomeRequests) {
  PlayController root;
  for (std::uint32_t id = 0; id <= 40; ++id) {
    const bool request = (id >= 1 && id <= 7) || (id >= 10 && id <= 18);
    EXPECT_EQ(root.OnCommand({WM_COMMAND, id | (3u << 16), 0, 0}), request ? CommandResult(id) : 0u) << id;
  }
}

// ---------------------------------------------------------------------------

// Every ball off the table.
void EmptyTable() {
  for (TableBall& b : tableBalls) {
    b = TableBall{};
    b.state = kPocketed;
    b.orientation = kIdentityQuat;
  }
}

struct CameraStateTest : ::testing::Test {
  PlayController root;
  void SetUp() override {
    StartHeadlessSimulation(false);
    defaultKeyList = GXGetDefaultKeys(2);
    SetDefaultPreferences();
    root.camera = new Camera();
    root.keys = &keyBindings;
    match = MatchState{};
  }
  template <class S>
  S* Add(S* s) {
    s->Init(&root, nullptr, nullptr, nullptr);
    root.AddChild(s);
    return s;
  }
};

TEST_F(CameraStateTest, FlightPassesItsMidpointExactlyAndTurnsTheShortWay) {
  CameraFlightState* f = Add(new CameraFlightState());
  const std::int32_t from[3] = {100, -2000, 6055904}, to[3] = {0, 0, 27 << 16};
  // From 0x38000 to 0x8000: the long way is -0x30000, the short +0x10000.
  f->Start(from, -800, 0x38000, to, -3072, 0x48000, 1000, 2000);
  EXPECT_EQ(f->yawDelta, 0x10000);
  EXPECT_EQ(f->Step(1500), 0u);
  Camera* cam = root.camera;
  EXPECT_EQ(cam->yaw, 0x38000 + 0x8000);
  EXPECT_EQ(cam->pitch, -800 + (-3072 + 800) / 2);
  EXPECT_EQ(cam->eyeOffset[0], 50);
  EXPECT_EQ(cam->eyeOffset[1], -1000);
  EXPECT_EQ(cam->eyeOffset[2], 6055904 + ((27 << 16) - 6055904) / 2);
  EXPECT_EQ(f->Step(2000), kResultResumeAim);
  EXPECT_EQ(cam->yaw, 0x8000);
  EXPECT_EQ(cam->eyeOffset[2], 27 << 16);
  // The other way round: from 0x8000 to 0x38000 turns back through zero.
  f->Start(to, 0, 0x8000, to, 0, 0x38000, 0, 100);
  EXPECT_EQ(f->yawDelta, -0x10000);
}

TEST_F(CameraStateTest, JumpingToTheEndEndsTheFlightAtTheNextStep) {
  CameraFlightState* f = Add(new CameraFlightState());
  const std::int32_t from[3] = {0, 0, 90 << 16}, to[3] = {0, 0, 27 << 16};
  f->Start(from, 0, 0x20000, to, -800, 0, 0, 4000);
  EXPECT_EQ(f->Step(100), 0u);
  // A pending zip: answered at once, the camera at the end, no snap back.
  EXPECT_EQ(f->HandleEvent({kMsgPendingCommand, 5u << 16, 0, 200}), kResultAccepted);
  EXPECT_EQ(root.camera->eyeOffset[2], 27 << 16);
  EXPECT_EQ(f->HandleEvent({WM_TIMER, 1001, 0, 220}), kResultResumeAim);
  EXPECT_EQ(root.camera->eyeOffset[2], 27 << 16);
  EXPECT_EQ(root.camera->pitch, -800);
}

TEST_F(CameraStateTest, ZoomKeysAndStylus) {
  ZoomState* z = Add(new ZoomState());
  EXPECT_EQ(z->distance, 27 << 16);
  root.camera->SetDistance(30 << 16);
  z->HandleEvent({WM_KEYDOWN, kKeyLeftArrow, 0, 10});
  EXPECT_EQ(root.camera->eyeOffset[2], 29 << 16);
  EXPECT_EQ(z->distance, 29 << 16);
  z->HandleEvent({WM_KEYDOWN, kKeyRightArrow, 0, 20});
  z->HandleEvent({WM_KEYDOWN, kKeyRightArrow, 0, 30});
  EXPECT_EQ(z->distance, 31 << 16);
  z->HandleEvent({WM_KEYDOWN, kKeyUpArrow, 0, 40});
  EXPECT_EQ(z->distance, 31 << 16);
  // The stylus: up the screen zooms out by one unit a pixel; release leaves the zoom.
  z->HandleEvent({WM_LBUTTONDOWN, 1, 50u | 100u << 16, 50});
  z->HandleEvent({WM_MOUSEMOVE, 1, 50u | 97u << 16, 60});
  EXPECT_EQ(z->distance, 34 << 16);
  EXPECT_EQ(z->HandleEvent({WM_LBUTTONUP, 0, 50u | 97u << 16, 70}), CommandResult(19));
  // Never nearer than 23.0.
  root.camera->SetDistance(23 << 16);
  z->HandleEvent({WM_KEYDOWN, kKeyLeftArrow, 0, 80});
  EXPECT_EQ(root.camera->eyeOffset[2], 23 << 16);
}

TEST_F(CameraStateTest, MoveViewWaitsThenPansAndStepsStayInRange) {
  MoveViewState* m = Add(new MoveViewState());
  EXPECT_EQ(MoveViewState::KeyStep(449), 0);
  EXPECT_EQ(MoveViewState::KeyStep(900), 2 * 6);
  // Held for hours the step stays one a pan can take without overflow.
  EXPECT_EQ(MoveViewState::KeyStep(4000000000u), 0x7FFFFFFF / 16384);
  const std::int32_t start[3] = {0, 0, 0};
  root.camera->SetLookAt(start);
  for (std::uint32_t t = 0; t < 400; t += 21) m->HandleEvent({WM_KEYDOWN, kKeyRightArrow, 0, 1000 + t});
  EXPECT_EQ(root.camera->lookAt[0], 0);
  EXPECT_EQ(root.camera->lookAt[2], 0);
  for (std::uint32_t t = 400; t < 1500; t += 21) m->HandleEvent({WM_KEYDOWN, kKeyRightArrow, 0, 1000 + t});
  EXPECT_NE(root.camera->lookAt[0] | root.camera->lookAt[2], 0);
  // A very long hold pans to the table's edge and no further.
  for (std::uint32_t t = 1500; t < 200000; t += 997) m->HandleEvent({WM_KEYDOWN, kKeyRightArrow, 0, 1000 + t});
  EXPECT_LE(std::abs(root.camera->lookAt[0]), tableHalfWidth);
  EXPECT_LE(std::abs(root.camera->lookAt[2]), tableHalfLength);
}

TEST_F(CameraStateTest, OrbitShortPressTurnsOneStep) {
  OrbitViewState* o = Add(new OrbitViewState());
  const std::int32_t yaw = root.camera->yaw, pitch = root.camera->pitch;
  o->HandleEvent({WM_KEYDOWN, kKeyUpArrow, 0, 10});
  o->HandleEvent({WM_KEYUP, kKeyUpArrow, 0, 11});
  EXPECT_EQ(root.camera->yaw, yaw + 9);
  o->HandleEvent({WM_KEYDOWN, kKeyLeftArrow, 0, 20});
  o->HandleEvent({WM_KEYUP, kKeyLeftArrow, 0, 21});
  EXPECT_EQ(root.camera->pitch, pitch + 4);
  // Held 600 ms: f = (600 / 200) x (600 / 30) at that event.
  o->HandleEvent({WM_KEYDOWN, kKeyDownArrow, 0, 100});
  const std::int32_t before = root.camera->yaw;
  o->HandleEvent({WM_KEYDOWN, kKeyDownArrow, 0, 700});
  EXPECT_EQ(root.camera->yaw, before - 9 * 3 * 20);
}

TEST_F(CameraStateTest, FreeBallMoveStopsShortOfTheBallInTheWay) {
  EmptyTable();
  tableBalls[0].state = 1;
  tableBalls[0].position = Vec3{0, 0, 0};
  tableBalls[5].state = 1;
  tableBalls[5].position = Vec3{0, 0, 10 << 16};
  // Ten radii apart: the cue ball can move 8.0 before touching, less 128 units.
  EXPECT_TRUE(MoveBallFreely(0, 0, 20 << 16));
  // Stopped short by the margin, within the aim line's rounding, never touching.
  EXPECT_NEAR(tableBalls[0].position.y, (8 << 16) - 128, 16);
  EXPECT_LT(tableBalls[0].position.y, 8 << 16);
  EXPECT_FALSE(MoveBallFreely(0, 0, 1 << 16));  // already as close as it may come
  EXPECT_TRUE(MoveBallFreely(0, 0, -(1 << 16)));  // away is free
  EXPECT_FALSE(MoveBallFreely(0, 0, 0));
}

// ---------------------------------------------------------------------------
// Aiming.

TEST(AimArithmetic, HeadingOfEachQuadrantSendsTheCueBallAtTheBall) {
  // dx = cue - ball: a ball straight up the table (+z) is aim 0.
  EXPECT_EQ(HeadingOf(0, -(10 << 16)), 0);
  // The struck cue ball travels against the aim direction; it must head for the ball.
  const double pi = std::acos(-1.0);
  for (int k = 0; k < 16; ++k) {
    const double a = (k + 0.5) * 2 * pi / 16;
    const std::int32_t dx = static_cast<std::int32_t>(std::lround(-std::cos(a) * (12 << 16)));
    const std::int32_t dz = static_cast<std::int32_t>(std::lround(-std::sin(a) * (12 << 16)));
    const Vec3 aim = AimDirectionOfAngle(HeadingOf(dx, dz));
    const double tx = -aim.x / double(1 << 30), tz = -aim.y / double(1 << 30);
    EXPECT_GT(tx * std::cos(a) + tz * std::sin(a), 0.99999) << k;
  }
}

TEST(AimArithmetic, TipLimitIsSixteenUnitsInsideTheCircle) {
  EXPECT_EQ(TipLimit(0), 49136);
  const std::int32_t other = 30000;
  const std::int32_t l = TipLimit(other);
  EXPECT_LT(static_cast<double>(l) * l + static_cast<double>(other) * other, 49152.0 * 49152.0);
  EXPECT_NEAR(l, std::sqrt(49152.0 * 49152.0 - 30000.0 * 30000.0) - 16, 1.0);
}

struct AimTest : CameraStateTest {
  AimState* aim = nullptr;
  void SetUp() override {
    CameraStateTest::SetUp();
    aim = Add(new AimState());
    EmptyTable();
    tableBalls[0].state = 1;
    tableBalls[0].position = Vec3{0, 0, -(20 << 16)};
    match.cueDistance = 2 << 16;
    match.cueElevation = 768;
    gameType = GameEightBall;
    playMode = PlayTwoPlayers;
  }
  void Place(int n, std::int32_t x, std::int32_t z) {
    tableBalls[n].state = 1;
    tableBalls[n].position = Vec3{x, 0, z};
  }
};

TEST_F(AimTest, NearestBallFollowsTheShootersGroup) {
  Place(3, 10 << 16, -(20 << 16));   // a solid, 10 to the side
  Place(12, 0, -(14 << 16));         // a stripe, 6 up the table
  Place(8, -(3 << 16), -(20 << 16)); // the eight, 3 to the other side
  struct Row {
    std::int8_t owner, shooter;
    int expected;
  };
  // Open table: anything but the 8; side 0 owns the solids (owner 1); side 1 does.
  const Row rows[] = {{0, 0, 12}, {1, 0, 3}, {1, 1, 12}, {2, 1, 3}, {2, 0, 12}};
  for (const Row& r : rows) {
    match.groupOwner = r.owner;
    match.shooter = r.shooter;
    aim->AimAtNearestBall();
    const TableBall& b = tableBalls[r.expected];
    EXPECT_EQ(match.aimAngle, HeadingOf(tableBalls[0].position.x - b.position.x, tableBalls[0].position.y - b.position.y))
        << int(r.owner) << " " << int(r.shooter);
  }
  // The shooter's group cleared: the 8.
  match.groupOwner = 1;
  match.shooter = 0;
  tableBalls[3].state = kPocketed;
  aim->AimAtNearestBall();
  EXPECT_EQ(match.aimAngle, HeadingOf(3 << 16, 0));
  // Lowest ball: 8 is lower than 12.
  aim->AimAtLowestBall();
  EXPECT_EQ(match.aimAngle, HeadingOf(3 << 16, 0));
  // Nothing qualifies: nothing changes.
  for (int n = 1; n < 16; ++n) tableBalls[n].state = kPocketed;
  match.aimAngle = 12345;
  aim->AimAtNearestBall();
  aim->AimAtLowestBall();
  EXPECT_EQ(match.aimAngle, 12345);
}

TEST_F(AimTest, ElevationStaysWithinItsRange) {
  for (std::uint32_t t = 0; t < 20000; t += 21) aim->HandleEvent({WM_KEYDOWN, keyBindings.key[KeyAngleUp], 0, t});
  EXPECT_EQ(match.cueElevation, 69120);
  aim->HandleEvent({WM_KEYUP, keyBindings.key[KeyAngleUp], 0, 20000});
  for (std::uint32_t t = 0; t < 20000; t += 21)
    aim->HandleEvent({WM_KEYDOWN, keyBindings.key[KeyAngleDown], 0, 30000 + t});
  EXPECT_EQ(match.cueElevation, 0);
}

TEST_F(AimTest, TipKeysStepAndStopAtTheCircle) {
  const std::uint32_t left = keyBindings.key[KeyTipLeft], up = keyBindings.key[KeyTipUp];
  for (std::uint32_t t : {0u, 10u, 20u}) {
    aim->HandleEvent({WM_KEYDOWN, left, 0, t});
    aim->HandleEvent({WM_KEYUP, left, 0, t + 1});
  }
  for (std::uint32_t t : {30u, 40u}) {
    aim->HandleEvent({WM_KEYDOWN, up, 0, t});
    aim->HandleEvent({WM_KEYUP, up, 0, t + 1});
  }
  EXPECT_EQ(match.tipSide, 300);
  EXPECT_EQ(match.tipHeight, -200);
  // Diagonally, long: both stay inside the circle, each at its bound.
  for (std::uint32_t t = 0; t < 5000; t += 21) {
    aim->HandleEvent({WM_KEYDOWN, left, 0, 1000 + t});
    aim->HandleEvent({WM_KEYDOWN, up, 0, 1000 + t + 1});
  }
  const double s = match.tipSide, h = match.tipHeight;
  EXPECT_LT(s * s + h * h, 49152.0 * 49152.0);
  EXPECT_LE(std::abs(match.tipHeight), TipLimit(match.tipSide));
  EXPECT_LE(std::abs(match.tipSide), TipLimit(match.tipHeight));
}

TEST_F(AimTest, StrokeKeyShootsOnlyWhenDrawnBackAndAnyKeyUpEndsIt) {
  const std::uint32_t stroke = keyBindings.key[KeyStrokeCue];
  aim->Enter(true);
  // A tap: no shot, the stroke value back at rest.
  aim->HandleEvent({WM_KEYDOWN, stroke, 0, 100});
  EXPECT_EQ(aim->HandleEvent({WM_KEYUP, stroke, 0, 101}), 0u);
  EXPECT_EQ(match.cueDistance, 2 << 16);
  // Held and released by another key's up: shoots with speed min(8 x stroke, 640.0).
  std::uint32_t t = 200;
  for (; t < 1000; t += 21) aim->HandleEvent({WM_KEYDOWN, stroke, 0, t});
  const std::int32_t drawn = match.cueDistance;
  EXPECT_GT(drawn, (2 << 16) + 0x14000);
  EXPECT_EQ(aim->HandleEvent({WM_KEYUP, kKeyUpArrow, 0, t}), kResultShoot);
  EXPECT_EQ(match.shotSpeed, std::min<std::int64_t>(std::int64_t{drawn} * 8, 640 << 16));
  EXPECT_EQ(match.cueDistance, 2 << 16);
}

TEST_F(AimTest, AMinuteLongStrokeStopsRisingBeforeItOverflows) {
  const std::uint32_t stroke = keyBindings.key[KeyStrokeCue];
  std::int32_t last = 0;
  for (std::uint32_t t = 0; t < 60000; t += 21) {
    aim->HandleEvent({WM_KEYDOWN, stroke, 0, t});
    ASSERT_GE(match.cueDistance, last);
    last = match.cueDistance;
  }
  EXPECT_EQ(match.cueDistance, kStrokeValueLimit);
  EXPECT_EQ(aim->HandleEvent({WM_KEYUP, stroke, 0, 60000}), kResultShoot);
  EXPECT_EQ(match.shotSpeed, 640 << 16);
}

TEST_F(AimTest, StylusButtFlickSpeedAndTipDrag) {
  preferences.strokeFactor = 5;
  const InputEvent press{WM_LBUTTONDOWN, 1, 100u | 100u << 16, 1000};
  aim->HandleEvent(press);
  aim->GrabCue(2, press);
  EXPECT_EQ(aim->mode, 2);
  // Drawn back 10 pixels (2.5 radii past the start), then pushed forward fast.
  std::uint32_t t = 1010;
  for (int y = 102; y <= 110; y += 2, t += 10) EXPECT_EQ(aim->HandleEvent({WM_MOUSEMOVE, 1, 100u | std::uint32_t(y) << 16, t}), 0u);
  EXPECT_EQ(aim->pulledBack, 1);
  EXPECT_EQ(aim->HandleEvent({WM_MOUSEMOVE, 1, 100u | 106u << 16, 1060}), 0u);
  EXPECT_EQ(aim->HandleEvent({WM_MOUSEMOVE, 1, 100u | 103u << 16, 1070}), 0u);
  const std::uint32_t r = aim->HandleEvent({WM_MOUSEMOVE, 1, 100u | 100u << 16, 1080});
  ASSERT_EQ(r, kResultShoot);
  // Three entries back: y 110 at 1050 (p = 2.0 + 10 x 0.25), now p = 2.0 at 1080.
  const std::int64_t expected = (std::int64_t{10 * 16384} * 65536 / (30 * 600)) * 5;
  EXPECT_EQ(match.shotSpeed, expected);

  // With only one move since the grab the oldest entry serves and the speed is in range.
  aim->HandleEvent({WM_LBUTTONUP, 0, 0, 1100});
  const InputEvent again{WM_LBUTTONDOWN, 1, 100u | 100u << 16, 2000};
  aim->HandleEvent(again);
  aim->GrabCue(2, again);
  aim->HandleEvent({WM_MOUSEMOVE, 1, 100u | 120u << 16, 2010});
  EXPECT_EQ(aim->pulledBack, 1);
  EXPECT_EQ(aim->HandleEvent({WM_MOUSEMOVE, 1, 100u | 100u << 16, 2010}), kResultShoot);
  EXPECT_EQ(match.shotSpeed, 640 << 16);  // no time passed: the fastest stroke

  // The tip: dragged right moves the contact left, scaled inside the circle.
  aim->HandleEvent({WM_LBUTTONUP, 0, 0, 2100});
  const InputEvent tip{WM_LBUTTONDOWN, 1, 50u | 50u << 16, 3000};
  aim->HandleEvent(tip);
  aim->GrabCue(1, tip);
  aim->HandleEvent({WM_MOUSEMOVE, 1, 55u | 50u << 16, 3010});
  EXPECT_EQ(match.tipHeight, 0);
  EXPECT_LT(match.tipSide, 0);
  // -2048 x 5 = -10240, then scaled by 0.5 / depth (depth ~ 0.988).
  EXPECT_NEAR(match.tipSide, -10240.0 * 0.5 / std::sqrt(1.0 - (10240.0 / 65536) * (10240.0 / 65536)), 2.0);
}

// ---------------------------------------------------------------------------
// The shot state.

int scriptedStep = 0;
int restores = 0;
int finishes = 0;
int Step() { return scriptedStep; }
void Restore() { ++restores; }
void Finish() { ++finishes; }

TEST(ShotState, StepResultsAndTheReplaysRestore) {
  ShotInProgressState s;
  s.advanceShot = s.advanceReplay = Step;
  s.restoreTable = Restore;
  s.finishShot = Finish;
  restores = finishes = 0;
  const InputEvent tick{WM_TIMER, 1001, 0, 0};
  scriptedStep = 0;
  EXPECT_EQ(s.HandleEvent(tick), 0u);
  scriptedStep = 1;
  EXPECT_EQ(s.HandleEvent(tick), kResultShotRunning);
  scriptedStep = -1;
  EXPECT_EQ(s.HandleEvent(tick), kResultShotFinished);
  EXPECT_EQ(restores, 0);
  s.replay = 1;
  EXPECT_EQ(s.HandleEvent(tick), kResultShotFinished);
  EXPECT_EQ(restores, 1);
  // A pending zip finishes at once.
  s.replay = 0;
  EXPECT_EQ(s.HandleEvent({kMsgPendingCommand, 5u << 16, 0, 0}), kResultAccepted);
  EXPECT_EQ(finishes, 1);
}

// ---------------------------------------------------------------------------
// Ball in hand and the pocket call.

struct PlacementTest : CameraStateTest {
  void SetUp() override {
    CameraStateTest::SetUp();
    EmptyTable();
    tableBalls[0].state = 1;
    tableBalls[0].position = Vec3{0, 0, -(24 << 16)};
    root.camera->yaw = 0;  // looking up the table: left moves the ball up it, up across it
    root.camera->Update();
  }
  void HoldKey(InputState* s, std::uint32_t key, std::uint32_t from, std::uint32_t ms) {
    for (std::uint32_t t = 0; t <= ms; t += 21) s->HandleEvent({WM_KEYDOWN, key, 0, from + t});
    s->HandleEvent({WM_KEYUP, key, 0, from + ms});
  }
};

TEST_F(PlacementTest, HeldArrowsWaitThenMoveTheCueBallBehindTheHeadString) {
  BallInHandState* s = Add(new BallInHandState());
  match.flags = ShotBreak | ShotBallInHand | ShotBehindHeadString;
  HoldKey(s, kKeyLeftArrow, 1000, 290);
  EXPECT_EQ(tableBalls[0].position.y, -(24 << 16));  // nothing in the first 300 ms
  EXPECT_EQ(BallInHandState::KeyStep(299), 0);
  EXPECT_EQ(BallInHandState::KeyStep(600), 2 * 6);
  HoldKey(s, kKeyLeftArrow, 2000, 60000);
  EXPECT_EQ(tableBalls[0].position.y, -(tableHalfLength / 2));  // up to the head string, not past it
  // Across the table: it stops short of the cushion.
  HoldKey(s, kKeyUpArrow, 70000, 60000);
  EXPECT_EQ(tableBalls[0].position.y, -(tableHalfLength / 2));
  EXPECT_LT(tableBalls[0].position.x, tableGeometry.maxX - 100);
  EXPECT_GT(tableBalls[0].position.x, tableGeometry.maxX - 160);
  // The camera followed the ball.
  EXPECT_EQ(root.camera->lookAt[0], -tableBalls[0].position.x);
  // Without the head-string rule it goes on up the table, stopping short of a ball.
  match.flags = ShotBallInHand;
  tableBalls[6].state = 1;
  tableBalls[6].position = Vec3{tableBalls[0].position.x, 0, 0};
  HoldKey(s, kKeyLeftArrow, 140000, 60000);
  EXPECT_LT(tableBalls[0].position.y, -(2 << 16));
  EXPECT_GT(tableBalls[0].position.y, -(2 << 16) - 200);
}

TEST_F(PlacementTest, TheStylusPicksTheCueBallOutsidePracticeAndAnyBallInIt) {
  std::vector<BallSprite*> made;
  for (int n = 0; n < kBallCount; ++n) {
    ballSprites[n] = BallSprite::Create();
    made.push_back(ballSprites[n]);
  }
  tableBalls[3].state = 1;
  tableBalls[3].position = Vec3{5 << 16, 0, 0};
  // Sprite centres in frame pixels of the portrait panel: ball 3 at logical (100, 50).
  ballSprites[3]->screenXFixed = 50 << 16;
  ballSprites[3]->screenYFixed = (219 - 100) << 16;
  ballSprites[0]->screenXFixed = 150 << 16;
  ballSprites[0]->screenYFixed = (219 - 30) << 16;
  BallInHandState* s = Add(new BallInHandState());
  s->HandleEvent({WM_LBUTTONDOWN, 1, 100u | 50u << 16, 10});
  EXPECT_EQ(s->selectedBall, 0);
  s->freePlacement = 1;
  s->HandleEvent({WM_LBUTTONDOWN, 1, 100u | 50u << 16, 20});
  EXPECT_EQ(s->selectedBall, 3);
  EXPECT_EQ(s->HandleEvent({WM_LBUTTONUP, 0, 100u | 50u << 16, 30}), CommandResult(19));
  for (BallSprite* b : made) b->Destroy();
  for (BallSprite*& b : ballSprites) b = nullptr;
}

TEST_F(PlacementTest, PocketCallKeysAndStylus) {
  CallPocketState* s = Add(new CallPocketState(0));
  const std::uint32_t arrows[4] = {kKeyUpArrow, kKeyDownArrow, kKeyLeftArrow, kKeyRightArrow};
  const int expected[6][4] = {{5, 0, 0, 1}, {2, 1, 0, 1}, {3, 1, 5, 2}, {3, 2, 4, 3}, {4, 5, 4, 3}, {4, 0, 5, 2}};
  const int pocketOf[6] = {0, 1, 5, 3, 2, 4};
  for (int from = 0; from < 6; ++from)
    for (int a = 0; a < 4; ++a) {
      s->selected = from;
      s->HandleEvent({WM_KEYDOWN, arrows[a], 0, 100});
      EXPECT_EQ(s->selected, from);  // a key acts when it is released
      s->HandleEvent({WM_KEYUP, arrows[a], 0, 101});
      EXPECT_EQ(s->selected, expected[from][a]) << from << " " << a;
      EXPECT_EQ(calledEightPocket, pocketOf[s->selected]);
    }
  // The stylus: the nearest indicator, the first on a tie.
  s->HandleEvent({WM_LBUTTONDOWN, 1, 200u | 130u << 16, 200});
  EXPECT_EQ(s->selected, 3);
  EXPECT_EQ(calledEightPocket, 3);
  s->HandleEvent({WM_LBUTTONDOWN, 1, 13u | 87u << 16, 210});  // halfway between 0 (35) and 1 (140): 52 and 53 away
  EXPECT_EQ(s->selected, 0);
  s->HandleEvent({WM_LBUTTONDOWN, 1, 13u | 88u << 16, 210});  // 53 and 52
  EXPECT_EQ(s->selected, 1);
  s->HandleEvent({WM_LBUTTONDOWN, 1, 157u | 118u << 16, 220});  // as far from 2 as from 3: the first
  EXPECT_EQ(s->selected, 2);
  EXPECT_EQ(calledEightPocket, 5);
}

// ---------------------------------------------------------------------------
// The key map.

std::u16string LabelText(const KeyMapOverlay& o, DWORD id) {
  for (Window* w : o.labels)
    if (w && w->id == id) {
      WCHAR text[64];
      w->GetText(text, 64);
      return std::u16string(text);
    }
  return u"?";
}

TEST(KeyMap, LabelsFollowTheBindings) {
  StartHeadlessSimulation(false);
  defaultKeyList = GXGetDefaultKeys(2);
  SetDefaultPreferences();
  CountingDevice device;
  SetHostFolders(FELTMOOR_CONTENT_DIR, "");
  const WCHAR* base = ProgramFolder();
  for (int i = 0; base[i] && i < 255; ++i) device.baseFolder[i] = base[i];
  device.Init(nullptr, 176, 220, 16, nullptr);
  KeyMapOverlay o;
  KeyBindings keys = keyBindings;
  o.bindings = &keys;
  ASSERT_EQ(o.Build(&device, nullptr), 1);
  EXPECT_EQ(LabelText(o, 18), u"Stroke Cue");   // soft key 2
  EXPECT_EQ(LabelText(o, 7), u"In Game Menu");  // "0" is bound to entries 6 and 7: the lower
  EXPECT_EQ(LabelText(o, 19), u"");             // soft key 1: nothing
  EXPECT_EQ(LabelText(o, 2), u"Show KeyMap");   // star
  const std::u16string arrows = LabelText(o, 11);
  // The stroke moved to soft key 1: its label follows, the old key's empties.
  keys.key[KeyStrokeCue] = 0x70;
  keys.key[KeyStrokeCueLabel] = 0x70;
  keys.key[KeyTipLeft] = 0x71;  // soft key 2 now moves the tip
  o.Refresh();
  EXPECT_EQ(LabelText(o, 19), u"Stroke Cue");
  EXPECT_EQ(LabelText(o, 18), u"Cue Tip Left");
  EXPECT_EQ(LabelText(o, 3), u"");              // "7" bound to nothing now
  EXPECT_EQ(LabelText(o, 11), arrows);
  EXPECT_EQ(KeyActionForKey(keys, 0xEE), 30);
  EXPECT_EQ(KeyActionName(30), std::u16string(u""));
}

// ---------------------------------------------------------------------------
// Holds.

TEST(InGameMenuHold, ACareerHoldWritesTheRecordAndEndsTheMatch) {
  StartHeadlessSimulation(false);
  SetDefaultPreferences();
  CountingDevice device;
  SetHostFolders(FELTMOOR_CONTENT_DIR, "");
  device.Init(nullptr, 176, 220, 16, nullptr);
  CareerRecord record{};
  CareerRecord* saved = currentCareer;
  currentCareer = &record;
  careerMatchHeld = 0;
  gameType = GameNineBall;
  playMode = PlayVsComputer;
  match = MatchState{};
  match.raceLength = 3;
  match.gamesWon[1] = 2;
  RackBalls(GameNineBall);
  match.flags = ShotBallInHand;
  matchSetup = MatchSetup{};
  matchSetup.raceLength = 3;
  matchSetup.hall = 2;
  InGameMenu menu;
  menu.Build(&device, nullptr, MenuCareer);
  menu.HandleMessage(kMsgCommand, 3, 0);
  EXPECT_EQ(careerMatchHeld, 1);
  EXPECT_EQ(record.onHold, 1);
  EXPECT_EQ(record.setup.raceLength, 3);
  EXPECT_EQ(record.setup.hall, 2);
  EXPECT_EQ(CheckSavedGame(record.heldGame), 1);
  EXPECT_TRUE(match.flags & ShotMatchOver);  // the play loop ends
  // The stream holds the match with the match-over bit clear, as it was before the hold.
  MatchState before = match;
  ASSERT_EQ(ReadSavedGame(record.heldGame), 1);
  EXPECT_EQ(savedMatch.gamesWon[1], 2);
  EXPECT_EQ(savedMatch.flags & ShotMatchOver, 0);
  EXPECT_EQ(savedMatch.flags & ShotBallInHand, before.flags & ShotBallInHand);
  currentCareer = saved;
}

TEST(InGameMenuHold, TheQuickPlayFileLayout) {
  StartHeadlessSimulation(false);
  match = MatchState{};
  RackBalls(GameEightBall);
  match.flags = ShotMatchOver | ShotBallInHand;
  matchSetup = MatchSetup{};
  matchSetup.opponentKind = 1;
  matchSetup.raceLength = 7;
  static std::uint8_t file[kHeldGameFileBytes];
  BuildHeldGameFile(file);
  EXPECT_EQ(file[0], 0x10);
  EXPECT_EQ(file[1], 0x10);
  EXPECT_EQ(file[2], 0x10);
  EXPECT_EQ(file[3], 0x00);
  for (int i = 4; i < 8; ++i) EXPECT_EQ(file[i], 0);
  EXPECT_EQ(file[720], 0x55);
  EXPECT_EQ(file[721], 0xAA);
  for (int i = 8 + 776 - 36; i < 8 + 776; ++i) EXPECT_EQ(file[i], 0) << i;
  EXPECT_EQ(file[784], 1);       // opponent kind
  EXPECT_EQ(file[784 + 12], 7);  // race
  for (int i = 804; i < kHeldGameFileBytes; ++i) ASSERT_EQ(file[i], 0) << i;
  EXPECT_TRUE(match.flags & ShotMatchOver);  // left as it was
  EXPECT_EQ(CheckSavedGame(file + 8), 1);
}

// ---------------------------------------------------------------------------
// Tracking lines.

struct TrackingTest : CameraStateTest {
  TrackingLinesState* t = nullptr;
  void SetUp() override {
    CameraStateTest::SetUp();
    EmptyTable();
    // The cue ball aimed up the table at ball 3; ball 12 far off to the side.
    tableBalls[0].state = 1;
    tableBalls[0].position = Vec3{0, 0, -(20 << 16)};
    tableBalls[3].state = 1;
    tableBalls[3].position = Vec3{0, 0, 0};
    tableBalls[12].state = 1;
    tableBalls[12].position = Vec3{12 << 16, 0, -(28 << 16)};
    match.aimAngle = 0;
    match.aimDirection = AimDirectionOfAngle(0);
    match.cueElevation = 768;
    savedMatch.shotSpeed = 200 << 16;
    t = Add(new TrackingLinesState());
  }
};

TEST_F(TrackingTest, TheLookAheadGrowsLinesAndLeavesTheTableAlone) {
  TableBall before[kBallCount];
  std::memcpy(before, tableBalls, sizeof before);
  const InputEvent tick{WM_TIMER, 1001, 0, 0};
  int events = 0;
  while (!t->finished && events < 2000) {
    t->HandleEvent(tick);
    EXPECT_LE(t->stepsLastEvent, 5u);
    ++events;
  }
  ASSERT_TRUE(t->finished);
  EXPECT_EQ(std::memcmp(before, tableBalls, sizeof before), 0);  // bit for bit
  EXPECT_GT(t->lines[0].count, 1);
  EXPECT_GT(t->lines[3].count, 1);
  EXPECT_EQ(t->lines[12].count, 1);  // never moves: one point
  EXPECT_EQ(t->lines[5].count, 0);   // off the table: none
  // The composer sees the lines with more than one point.
  EXPECT_EQ(trackingLines[0].vertices, t->lines[0].vertices);
  EXPECT_EQ(trackingLines[0].segmentCount, t->lines[0].count - 1);
  EXPECT_EQ(trackingLines[12].vertices, nullptr);
  // Run to its end: nothing more, and no redraw asked.
  const std::int32_t count = t->lines[0].count;
  root.camera->matrixChanged = root.camera->viewChanged = 0;
  t->HandleEvent(tick);
  EXPECT_EQ(t->stepsLastEvent, 0u);
  EXPECT_EQ(t->lines[0].count, count);
  EXPECT_EQ(root.camera->viewChanged, 0);
  // A turn of the aim starts it again from the balls' places.
  match.aimDirection = AimDirectionOfAngle(0x800);
  t->HandleEvent(tick);
  EXPECT_FALSE(t->finished && t->lines[0].count == count);
  EXPECT_LE(t->lines[0].count, 1 + 5 * 64);
}

TEST_F(TrackingTest, LinesGrowABlockAtATimeAndStayConsistent) {
  t->HandleEvent({WM_TIMER, 1001, 0, 0});
  for (int i = 0; i < 1000; ++i) t->AddPoint(12, i << 16, -(i << 16));
  const TrackingPath& l = t->lines[12];
  EXPECT_EQ(l.count, 1001);
  EXPECT_EQ(l.capacity % kTrackingBlock, 0);
  EXPECT_GE(l.capacity, l.count);
  for (int i = 0; i < l.count; ++i) ASSERT_EQ(l.indices[i], i);
  EXPECT_EQ(l.vertices[1000].x, 999 << 16);
  EXPECT_EQ(l.record.count, 1000);
}

// ---------------------------------------------------------------------------
// The computer's turn.

TEST(ComputerTurnPresentation, EasingRunsFromZeroToOneSlowingDown) {
  EXPECT_EQ(EaseFraction(0), 0);
  EXPECT_EQ(EaseFraction(128), 0x10000 - 128 * 128);  // three quarters of the way at half time
  EXPECT_EQ(EaseFraction(255), 0xFFFF);
  EXPECT_EQ(EaseFraction(256), 0x10000);
  EXPECT_EQ(EaseFraction(100000), 0x10000);
  for (int p = 1; p < 256; ++p) {
    EXPECT_GT(EaseFraction(p), EaseFraction(p - 1));
    EXPECT_LE(EaseFraction(p + 1) - EaseFraction(p), EaseFraction(p) - EaseFraction(p - 1));  // slowing
  }
}

TEST(ComputerTurnPresentation, TheSwingTurnsTheShortWay) {
  StartHeadlessSimulation(false);
  VirtualClockSetReadStep(0);
  const double pi = std::acos(-1.0);
  // The swing starts from the heading of the last aim (0 here: the aim
  // direction (0, 1)) and ends on minus the computer's aim; each target is
  // more than half a turn round one way.
  for (double turn : {0.1, -0.1, 0.3}) {
    VirtualClockSet(50000);
    StartGameClock();
    savedMatch.aimDirection = Vec3{0, 0, -kUnitOne};
    const double target = turn * 2 * pi;
    computerShot = ComputerShot{};
    computerShot.aimX = static_cast<std::int32_t>(std::lround(std::sin(target) * kUnitOne));
    computerShot.aimY = static_cast<std::int32_t>(std::lround(std::cos(target) * kUnitOne));
    StartAimSwing();
    VirtualClockSet(50000 + 4 * 86);  // half the swing's time: three quarters of the turn done
    StepAimSwing();
    const double now = std::atan2(match.aimDirection.x / double(kUnitOne), match.aimDirection.y / double(kUnitOne));
    double end = turn + 0.5;  // minus the aim, as a turn
    while (end > 0.5) end -= 1.0;
    EXPECT_NEAR(now / (2 * pi), end * 0.75, 0.005) << turn;
    VirtualClockSet(50000 + 4 * 200);
    EXPECT_EQ(StepAimSwing(), 1);
    EXPECT_EQ(match.aimDirection.x, -computerShot.aimX);
    EXPECT_EQ(match.aimDirection.y, -computerShot.aimY);
  }
  VirtualClockSetReadStep(1);
}

TEST_F(CameraStateTest, ComputerViewsForBothPreferencesAndTableSizes) {
  struct Row {
    std::uint8_t preference;
    int hall;
    std::int32_t yaw;
    std::int32_t lookZ, distance, pitch, resultYaw;
  };
  const Row rows[] = {{1, 0, 0, 6016164, 255904, -16192, 0},
                      {1, 0, 0x20000, -6016164, 255904, -16192, 0x20000},
                      {1, 4, 0x20000, -6016164, 1755904, -16192, 0x20000},
                      {0, 1, 0x20000, 0, 13555904, -65536, -65536},
                      {0, 5, 0, 0, 15555904, -65536, -65536}};
  for (const Row& r : rows) {
    preferences.adversaryView = r.preference;
    ComputerTurnState* s = Add(new ComputerTurnState(r.hall));
    s->viewYaw = r.yaw;
    ResetComputerView(s);
    const Camera* c = root.camera;
    EXPECT_EQ(c->lookAt[2], r.lookZ) << int(r.preference) << " " << r.hall;
    EXPECT_EQ(c->eyeOffset[2], r.distance) << int(r.preference) << " " << r.hall;
    EXPECT_EQ(c->pitch, r.pitch);
    EXPECT_EQ(c->yaw, r.resultYaw);
  }
}

}  // namespace
