/*
 * Checks the game clock against a virtual millisecond counter that moves only when a test sets or
 * advances it. The clock's state is the global gameClock, which the fixture rewrites before each
 * test so that no start, speed or pause carries over. GameTime counts from StartGameClock and
 * ScaledElapsed from ResetFrameTimer, so each is read only after its own starting call.
 */
#include <gtest/gtest.h>

#include "platform/backend.h"
#include "platform/headless/virtual_clock.h"
#include "platform/runtime.h"
#include "simulation/game_clock.h"

namespace {

class GameClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SelectPlatformBackend(PlatformBackend::Headless);
    VirtualClockSetReadStep(0);  // exact control: reads do not move time
    gameClock = GameClock{0, 0, 1, 0, 0};
  }
  void TearDown() override { VirtualClockSetReadStep(1); }
};

TEST_F(GameClockTest, CountsFourMillisecondUnits) {
  VirtualClockSet(5000);
  StartGameClock();
  EXPECT_EQ(GameTime(), 0u);
  VirtualClockAdvance(3);
  EXPECT_EQ(GameTime(), 0u);
  VirtualClockAdvance(997);
  EXPECT_EQ(GameTime(), 250u);
}

// Elapsed time is an unsigned difference, so it survives the counter passing 2^32: 0xFFFFFF00 plus
// 0x200 reads 0x100, yet 0x200 ms still give 128 units.
TEST_F(GameClockTest, TickWrapBetweenStartAndRead) {
  VirtualClockSet(0xFFFFFF00u);
  StartGameClock();
  VirtualClockAdvance(0x200);  // crosses 2^32
  EXPECT_EQ(VirtualClockNow(), 0x100u);
  EXPECT_EQ(GameTime(), 0x200u / 4);
  ResetFrameTimer();
  VirtualClockSet(0xFFFFFFFCu);
  ResetFrameTimer();
  VirtualClockAdvance(40);
  EXPECT_EQ(ScaledElapsed(), 10u);
}

TEST_F(GameClockTest, ScaledElapsedHonoursTheSpeedFactor) {
  VirtualClockSet(100);
  StartGameClock();
  ResetFrameTimer();
  VirtualClockAdvance(64);
  EXPECT_EQ(ScaledElapsed(), 16u);
  // The argument is an exponent: 2 gives factor 4, so 64 ms make 16 units and then 4 scaled ones.
  // Zero restores factor 1.
  SetClockSpeed(2);
  EXPECT_EQ(gameClock.speedFactor, 4);
  EXPECT_EQ(ScaledElapsed(), 4u);
  SetClockSpeed(0);
  EXPECT_EQ(ScaledElapsed(), 16u);
  // The game time is independent of the frame timer and the speed.
  EXPECT_EQ(GameTime(), 16u);
}

TEST_F(GameClockTest, FirstStartSetsSpeedAndClearsPause) {
  gameClock.speedFactor = 8;
  gameClock.paused = 1;
  StartGameClock();
  EXPECT_EQ(gameClock.speedFactor, 1);
  EXPECT_EQ(gameClock.paused, 0);
  EXPECT_EQ(gameClock.started, 1);
  // Later starts only move the epochs.
  SetClockSpeed(3);
  PauseGameClock();
  StartGameClock();
  EXPECT_EQ(gameClock.speedFactor, 8);
  EXPECT_EQ(gameClock.paused, 1);
}

TEST_F(GameClockTest, PauseIsOnlyAMark) {
  VirtualClockSet(0);
  StartGameClock();
  PauseGameClock();
  VirtualClockAdvance(400);
  EXPECT_EQ(GameTime(), 100u);
  ResumeGameClock();
  EXPECT_EQ(gameClock.paused, 0);
}

// The tick count is the seed, so setting the clock to 1 fixes the whole sequence.
TEST_F(GameClockTest, SeedRandomDiscardsTwoDraws) {
  VirtualClockSet(1);
  SeedRandom();
  // After srand(1): 41, 18467, then 6334 ...
  EXPECT_EQ(NextRandom(), 6334);
  EXPECT_EQ(NextRandom(), 26500);
  EXPECT_EQ(NextRandom(), 19169);
}

TEST_F(GameClockTest, SpeedFactorsAreOne) {
  EXPECT_EQ(ShotSpeedFactor(), 1);
  EXPECT_EQ(StrikeSpeedFactor(), 1);
}

}  // namespace
