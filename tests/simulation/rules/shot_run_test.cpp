// The shot driver against the raw step loop: a shot shown in real time on the
// virtual clock, a shot skipped to its end, and the same shot simulated with no
// display at all end on the same table; replays last as long as the shot, up to
// one second.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/headless/virtual_clock.h"
#include "platform/runtime.h"
#include "simulation/ball_motion.h"
#include "simulation/event_prediction.h"
#include "simulation/event_resolution.h"
#include "simulation/game_clock.h"
#include "simulation/match_state.h"
#include "simulation/racks.h"
#include "simulation/referee.h"
#include "simulation/shot_facts.h"
#include "simulation/shot_record.h"
#include "simulation/shot_run.h"
#include "simulation/sim_hooks.h"
#include "simulation/simulate_to_rest.h"
#include "simulation/snapshot_ring.h"
#include "simulation/table_geometry.h"
#include "tools/support/headless_simulation.h"

namespace {

constexpr std::int32_t kOne = 0x10000;

struct FinalTable {
  std::uint8_t state[16];
  Vec3 position[16];
  std::int8_t firstBallHit;
  std::int8_t rails[16];
  std::int8_t pockets[16];
  std::uint32_t lastEventTime;
};

// The cue ball is sent along (dx, dy) (2.30): the cue's aim points the other way.
void SetStroke(Vec2 d, std::int32_t speed, std::int32_t side = 0, std::int32_t height = 0) {
  match.aimDirection = {-d.x, 0, -d.y};
  match.tipSide = side;
  match.tipHeight = height;
  match.cueElevation = 768;
  match.shotSpeed = speed;
}

Vec2 Towards(const Vec3& from, std::int32_t x, std::int32_t y) {
  Vec2 d{x - from.x, y - from.y};
  NormalizePairPrescaled(&d);
  return d;
}

void Capture(FinalTable* f, bool fromSnapshot) {
  for (int n = 0; n < 16; ++n) {
    if (fromSnapshot) {
      f->state[n] = CurrentSnapshot()[n].state;
      f->position[n] = CurrentSnapshot()[n].position;
    } else {
      f->state[n] = tableBalls[n].state;
      f->position[n] = tableBalls[n].position;
    }
    f->rails[n] = shotRecord.railAfterContact[n];
    f->pockets[n] = shotRecord.pocketOfBall[n];
  }
  f->firstBallHit = shotRecord.firstBallHit;
}

class ShotRun : public ::testing::Test {
 protected:
  void SetUp() override {
    StartHeadlessSimulation(false);
    matchFirstRack = 0;
    soundsMuted = 0;
    playMode = PlayTwoPlayers;
  }

  void PrepareShot() {
    RestoreTableState();
    ClearShotFacts();
    shotRecord.scratch = 0;
  }

  // The raw step loop: strike and simulate to rest, no display.
  FinalTable Raw() {
    PrepareShot();
    StrikeCueBall();
    SimulateStats stats{};
    EXPECT_EQ(SimulateToRest(kDefaultSimulateLimits, nullptr, nullptr, &stats), SimulateAtRest);
    FinalTable f;
    Capture(&f, true);
    f.lastEventTime = snapshotTimes[(currentSlot + 255) % 256];
    rawSteps = stats.steps;
    motionRunning = 0;
    return f;
  }

  // The shot shown in real time: one AdvanceShot per 21 ms timer tick.
  FinalTable RealTime(int skipAfterFrames = -1) {
    PrepareShot();
    StartShot();
    int calls = 0;
    for (;;) {
      VirtualClockAdvance(21);
      if (skipAfterFrames >= 0 && static_cast<int>(shotClock.framesShown) >= skipAfterFrames) {
        FinishShot();
        break;
      }
      const int r = AdvanceShot();
      EXPECT_LE(pendingSnapshots, 256u);
      if (r == -1) break;
      if (++calls > 100000) {
        ADD_FAILURE() << "the shot never ended";
        break;
      }
    }
    FinalTable f;
    Capture(&f, false);
    f.lastEventTime = LastEventTime();
    return f;
  }

  FinalTable Skipped() {
    PrepareShot();
    StartShot();
    FinishShot();
    FinalTable f;
    Capture(&f, false);
    f.lastEventTime = LastEventTime();
    return f;
  }

  // Both tables agree on every ball's state and on the positions of the balls
  // left on the table; a scratched cue ball is back behind the head string.
  void ExpectSameEnd(const FinalTable& raw, const FinalTable& shown, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(shown.firstBallHit, raw.firstBallHit);
    EXPECT_EQ(std::memcmp(shown.rails, raw.rails, 16), 0);
    EXPECT_EQ(std::memcmp(shown.pockets, raw.pockets, 16), 0);
    EXPECT_EQ(motionRunning, 0);
    EXPECT_EQ(shotClock.shotFinished, 1);
    for (int n = 1; n < 16; ++n) {
      EXPECT_EQ(shown.state[n], raw.state[n]) << "ball " << n;
      if (raw.state[n] == kPocketed) continue;
      EXPECT_EQ(shown.position[n].x, raw.position[n].x) << "ball " << n;
      EXPECT_EQ(shown.position[n].y, raw.position[n].y) << "ball " << n;
    }
    if (raw.state[0] == kPocketed) {
      EXPECT_EQ(shotRecord.scratch, 1);
      EXPECT_EQ(shown.state[0], kAtRest);
      EXPECT_LT(shown.position[0].y, -(tableHalfLength >> 1));
    } else {
      EXPECT_EQ(shotRecord.scratch, 0);
      EXPECT_EQ(shown.state[0], raw.state[0]);
      EXPECT_EQ(shown.position[0].x, raw.position[0].x);
      EXPECT_EQ(shown.position[0].y, raw.position[0].y);
    }
  }

  // Runs a started replay to its end; returns its length in clock units.
  std::uint32_t PlayReplay() {
    const std::uint32_t t0 = GameTime();
    for (int calls = 0; calls < 10000; ++calls) {
      VirtualClockAdvance(21);
      if (AdvanceReplay() == -1) return GameTime() - t0;
    }
    ADD_FAILURE() << "the replay never ended";
    return 0;
  }

  std::uint32_t rawSteps = 0;
};

struct Scenario {
  std::string name;
  bool large;
  std::function<void()> setUp;
};

std::vector<Scenario> Scenarios() {
  std::vector<Scenario> list;
  for (int large = 0; large < 2; ++large) {
    for (int game = 0; game < 7; ++game) {
      for (std::uint32_t seed : {3u, 17u}) {
        list.push_back({"break game " + std::to_string(game) + " seed " + std::to_string(seed), large != 0,
                        [game, seed] {
                          crt::srand(seed);
                          RackBalls(game);
                          const std::int32_t across = static_cast<std::int32_t>(seed % 7) * kOne / 2 - kOne;
                          tableBalls[0].position.x = across;
                          SetStroke(Towards(tableBalls[0].position, 0, tableHalfLength >> 1),
                                    game == GameStraightPool ? 144 * kOne : 640 * kOne);
                        }});
      }
    }
  }
  // The cue ball straight into a corner pocket, and a cut shot with spin.
  list.push_back({"scratch", false, [] {
                    crt::srand(1);
                    RackBalls(GameNineBall);
                    tableBalls[0].position = {tableHalfWidth - 6 * kOne, 0, -(tableHalfLength - 6 * kOne)};
                    SetStroke(Towards(tableBalls[0].position, tableGeometry.pocketDrop[1].x,
                                      tableGeometry.pocketDrop[1].y),
                              20 * kOne);
                  }});
  // A stroke of no speed at all: the cue ball never moves.
  list.push_back({"no speed", false, [] {
                    crt::srand(3);
                    RackBalls(GameSixBall);
                    SetStroke({0, 0x40000000}, 0);
                  }});
  list.push_back({"cut with side and draw", true, [] {
                    crt::srand(2);
                    RackBalls(GameEightBall);
                    tableBalls[0].position = {-5 * kOne, 0, 0};
                    SetStroke(Towards(tableBalls[0].position, kOne, tableHalfLength >> 1), 90 * kOne, kOne / 3,
                              -kOne / 2);
                  }});
  return list;
}

TEST_F(ShotRun, RealTimeSkippedAndRawEndAlike) {
  for (const Scenario& s : Scenarios()) {
    SCOPED_TRACE(s.name);
    UseTableSize(s.large);
    match = {};
    s.setUp();
    SaveTableState();
    const FinalTable raw = Raw();
    if (s.name == "scratch") {
      ASSERT_EQ(raw.state[0], kPocketed) << "the fixture must scratch";
    }
    const FinalTable shown = RealTime();
    ExpectSameEnd(raw, shown, "real time");
    EXPECT_EQ(shown.lastEventTime, raw.lastEventTime);
    EXPECT_GT(shotClock.framesShown, 0u);
    // Asked again after the end: still over, nothing simulated.
    const std::uint32_t steps = shotClock.stepCount;
    EXPECT_EQ(AdvanceShot(), -1);
    EXPECT_EQ(shotClock.stepCount, steps);
    ExpectSameEnd(raw, Skipped(), "skipped at once");
    ExpectSameEnd(raw, RealTime(3), "skipped after three frames");
    // A replay of the shot just skipped never runs past its length or one second.
    if (StartReplay()) {
      const std::uint32_t took = PlayReplay();
      EXPECT_LE(took, 262u);
      EXPECT_LE(took, raw.lastEventTime / 67108 + 7);
    }
  }
}

TEST_F(ShotRun, FinishWithTheWholeShotPending) {
  // A long break simulated ahead with nothing displayed (every snapshot
  // pending), then skipped to its end. No shot of normal play reaches the
  // ring's 256 slots (breaks take under 200 steps), so this is the fullest the
  // ring gets.
  match = {};
  crt::srand(7);
  RackBalls(GamePractice);
  SetStroke(Towards(tableBalls[0].position, 0, tableHalfLength >> 1), 640 * kOne);
  SaveTableState();
  const FinalTable raw = Raw();
  ASSERT_GT(rawSteps, 150u);
  PrepareShot();
  StartShot();
  for (;;) {
    FindNextEvents();
    if (eventCount == 0) break;
    RecordShotFacts();
    RunSimulationStep();
  }
  EXPECT_GT(pendingSnapshots, 150u);
  FinishShot();
  FinalTable f;
  Capture(&f, false);
  ExpectSameEnd(raw, f, "finished with the whole shot pending");
  EXPECT_EQ(StartReplay(), 1);
  // A shot that went round the ring (255 slots or more) cannot be replayed.
  RealTime();
  shotClock.maxSlotReached = 255;
  EXPECT_EQ(StartReplay(), 0);
}

TEST_F(ShotRun, ReplayLengths) {
  // The cue ball alone, struck along the table at rising speeds: shots from a
  // fraction of a second to several seconds.
  struct Want {
    double lo, hi;
    bool found = false;
  } wants[] = {{0.45, 0.55}, {0.9, 1.0}, {1.8, 2.2}, {3.8, 4.2}};
  for (std::int32_t speed = kOne / 2; speed < 40 * kOne; speed += kOne / 4) {
    match = {};
    crt::srand(1);
    RackBalls(GamePractice);
    for (int n = 1; n < 16; ++n) tableBalls[n].state = kPocketed;
    tableBalls[0].position = {0, 0, -(tableHalfLength - 4 * kOne)};
    SetStroke({0, 0x40000000}, speed);
    SaveTableState();
    const FinalTable raw = Raw();
    const double length = raw.lastEventTime / 16777216.0;
    for (Want& w : wants) {
      if (w.found || length < w.lo || length > w.hi) continue;
      w.found = true;
      SCOPED_TRACE(::testing::Message() << "shot of " << length << " s");
      const std::uint32_t expected = length <= 1.0 ? static_cast<std::uint32_t>(length * 250) : 250;
      // After a real-time run ...
      RealTime();
      ASSERT_EQ(StartReplay(), 1);
      EXPECT_EQ(replayBlocked, 1);
      std::uint32_t took = PlayReplay();
      EXPECT_NEAR(static_cast<double>(took), expected, 7.0);
      EXPECT_EQ(motionRunning, 0) << "the replay leaves the balls at rest";
      std::printf("shot %.3f s: replay %.3f s after the real-time run", length, took / 250.0);
      // ... and after a skipped shot, which starts from the last real snapshot too.
      Skipped();
      ASSERT_EQ(StartReplay(), 1);
      EXPECT_NEAR(static_cast<double>(shotClock.replayLength), raw.lastEventTime / 67108.0, 1.0);
      took = PlayReplay();
      EXPECT_NEAR(static_cast<double>(took), expected, 7.0);
      std::printf(", %.3f s after a skipped one\n", took / 250.0);
      // The replay ends on the table at the strike.
      for (int n = 0; n < 16; ++n) {
        if (snapshotRing[n].state == kPocketed) continue;
        EXPECT_EQ(tableBalls[n].position.x, snapshotRing[n].position.x);
        EXPECT_EQ(tableBalls[n].position.y, snapshotRing[n].position.y);
      }
    }
  }
  for (const Want& w : wants) EXPECT_TRUE(w.found) << w.lo;
}

TEST_F(ShotRun, ReplayRefusedOnceTheRingIsReused) {
  match = {};
  crt::srand(4);
  RackBalls(GameNineBall);
  SetStroke(Towards(tableBalls[0].position, 0, tableHalfLength >> 1), 300 * kOne);
  SaveTableState();
  RealTime();
  EXPECT_EQ(replayBlocked, 0);
  PredictAimLine(0, 0x40000000);
  EXPECT_EQ(StartReplay(), 0) << "the aim-line prediction reused the ring";

  RealTime();
  ASSERT_EQ(StartReplay(), 1);
  EXPECT_EQ(StartReplay(), 0) << "a running replay blocks another";
  RealTime();
  ASSERT_EQ(StartReplay(), 1);
  VirtualClockAdvance(21);
  AdvanceReplay();
  EXPECT_EQ(AdvanceReplay(), 0) << "a second call within 16 ms shows nothing";
  const std::uint32_t before = shotClock.lastStepTime;
  VirtualClockAdvance(10);
  EXPECT_EQ(AdvanceReplay(), 0);
  EXPECT_EQ(shotClock.lastStepTime, before);
}

TEST_F(ShotRun, EveryFrameShowsTheSnapshotOfItsTime) {
  // At every frame of a real-time run the ball table is the interpolation, at
  // the display time, of the last snapshot timed at or before it; the display
  // time never runs backwards.
  for (int game : {GameEightBall, GameNineBall, GameStraightPool}) {
    SCOPED_TRACE(game);
    match = {};
    crt::srand(static_cast<unsigned>(game) + 20);
    RackBalls(game);
    SetStroke(Towards(tableBalls[0].position, kOne / 2, tableHalfLength >> 1), 500 * kOne);
    SaveTableState();
    PrepareShot();
    StartShot();
    std::uint32_t lastShown = 0;
    int checked = 0;
    for (int calls = 0; calls < 100000; ++calls) {
      VirtualClockAdvance(21);
      const int r = AdvanceShot();
      if (r == -1) break;
      if (r != 1) continue;
      const std::uint32_t t = shotClock.lastShownTime;
      EXPECT_GE(t, lastShown);
      lastShown = t;
      // The slot the time falls after, found by a plain scan from the strike.
      std::uint32_t slot = 0;
      for (std::uint32_t k = 1; k <= currentSlot; ++k) {
        if (snapshotTimes[k] <= t) slot = k;
      }
      TableBall shown[16];
      std::memcpy(shown, tableBalls, sizeof shown);
      const std::uint8_t running = motionRunning;
      if (snapshotTimes[slot] == t && t == snapshotTimes[currentSlot]) {
        // Caught up with the newest snapshot: shown as it is.
        for (int n = 0; n < 16; ++n) {
          if (snapshotRing[slot * 16 + n].state == kPocketed) continue;
          EXPECT_EQ(shown[n].position.x, snapshotRing[slot * 16 + n].position.x);
          EXPECT_EQ(shown[n].position.y, snapshotRing[slot * 16 + n].position.y);
        }
      } else {
        InterpolateSnapshot(slot * 16, t - snapshotTimes[slot]);
        for (int n = 0; n < 16; ++n) {
          EXPECT_EQ(shown[n].state, tableBalls[n].state) << n;
          EXPECT_EQ(shown[n].position.x, tableBalls[n].position.x) << n;
          EXPECT_EQ(shown[n].position.y, tableBalls[n].position.y) << n;
        }
      }
      std::memcpy(tableBalls, shown, sizeof shown);
      motionRunning = running;
      ++checked;
    }
    EXPECT_GT(checked, 50);
  }
}

TEST_F(ShotRun, ShowSnapshotAtWalksBackBoundedly) {
  match = {};
  crt::srand(5);
  RackBalls(GameEightBall);
  SetStroke(Towards(tableBalls[0].position, 0, tableHalfLength >> 1), 640 * kOne);
  SaveTableState();
  Raw();
  // Every slot timed after the display time (a wrapped display clock): the
  // walk stops at the oldest snapshot the ring holds instead of circling.
  for (std::uint32_t s = 0; s < 256; ++s) snapshotTimes[s] = 0x10000000u + s;
  EXPECT_EQ(ShowSnapshotAt(5), 0);
  EXPECT_EQ(pendingSnapshots, 256u);
}

}  // namespace
