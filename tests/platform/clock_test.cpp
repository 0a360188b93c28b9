/*
 * Runs GetTickCount and Sleep against a settable virtual clock under the headless backend, and
 * against real time under the SDL one; the last test selects the headless backend again before it
 * checks.
 */
#include <gtest/gtest.h>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/headless/virtual_clock.h"

TEST(VirtualClock, EveryReadAdvancesOneMillisecond) {
  SelectPlatformBackend(PlatformBackend::Headless);
  VirtualClockSet(1000);
  EXPECT_EQ(GetTickCount(), 1000u);
  EXPECT_EQ(GetTickCount(), 1001u);
  EXPECT_EQ(VirtualClockNow(), 1002u);
}

TEST(VirtualClock, SleepJumpsAndWrapsAt32Bits) {
  SelectPlatformBackend(PlatformBackend::Headless);
  VirtualClockSet(0xFFFFFFF0u);
  // 0xFFFFFFF0 + 0x20 passes 2^32 by 0x10.
  Sleep(0x20);
  EXPECT_EQ(VirtualClockNow(), 0x10u);
}

TEST(VirtualClock, ReadStepCanBeFrozen) {
  SelectPlatformBackend(PlatformBackend::Headless);
  VirtualClockSetReadStep(0);
  VirtualClockSet(5);
  EXPECT_EQ(GetTickCount(), 5u);
  EXPECT_EQ(GetTickCount(), 5u);
  // Puts back the one-millisecond step that EveryReadAdvancesOneMillisecond relies on.
  VirtualClockSetReadStep(1);
}

TEST(RealClock, MovesForwardAcrossASleep) {
  SelectPlatformBackend(PlatformBackend::Sdl);
  DWORD a = GetTickCount();
  Sleep(5);
  DWORD b = GetTickCount();
  SelectPlatformBackend(PlatformBackend::Headless);
  EXPECT_GE(b - a, 5u);
}
