// The message queue on the headless backend: scripted input arrives at its
// virtual time, waits jump the clock, timer ticks never pile up, and a used-up
// script ends the loop.
#include <gtest/gtest.h>

#include <vector>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/headless/scripted_input.h"
#include "platform/headless/virtual_clock.h"
#include "platform/messages.h"

namespace {

struct HeadlessQueue : testing::Test {
  void SetUp() override {
    SelectPlatformBackend(PlatformBackend::Headless);
    ResetMessageQueue();
    ScriptClear();
    VirtualClockSet(1000);
  }
  void TearDown() override {
    ResetMessageQueue();
    ScriptClear();
  }
};

TEST_F(HeadlessQueue, ScriptArrivesInTimeOrderAndWaitsJumpTheClock) {
  ScriptMessage(1500, WM_KEYUP, VK_RETURN, kKeyUpLParam);
  ScriptKeyPress(1200, VK_LEFT);  // down at 1200, up at 1201
  ScriptMessage(1200, WM_PAINT, 0, 0);  // same time: after the key-down added before it
  MSG m;
  std::vector<UINT> messages;
  std::vector<DWORD> times;
  while (GetMessageW(&m, nullptr, 0, 0)) {
    messages.push_back(m.message);
    times.push_back(VirtualClockNow());
  }
  EXPECT_EQ(messages, (std::vector<UINT>{WM_KEYDOWN, WM_PAINT, WM_KEYUP, WM_KEYUP}));
  EXPECT_EQ(times, (std::vector<DWORD>{1200, 1200, 1201, 1500}));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(GetMessageW(&m, nullptr, 0, 0), 0) << "after the quit every read ends at once";
}

TEST_F(HeadlessQueue, TimerTicksComeWhenIdleAndDoNotPileUp) {
  SetTimer(nullptr, 1001, 21, nullptr);
  MSG m;
  ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_TIMER);
  EXPECT_EQ(m.wParam, 1001u);
  EXPECT_EQ(VirtualClockNow(), 1021u);
  // A busy stretch of 100 ms gives one tick, not five.
  VirtualClockAdvance(100);
  ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_TIMER);
  EXPECT_EQ(VirtualClockNow(), 1121u);
  ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
  EXPECT_EQ(VirtualClockNow(), 1142u) << "the next tick is a whole period after the late one";
  // Input waiting in the queue goes before a due tick.
  VirtualClockAdvance(50);
  PostMessageW(nullptr, WM_KEYDOWN, VK_UP, kKeyDownLParam);
  ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_KEYDOWN);
  EXPECT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_TIMER);
  KillTimer(nullptr, 1001);
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(GetMessageW(&m, nullptr, 0, 0), 0) << "no script and no timer: nothing can arrive";
}

TEST_F(HeadlessQueue, HeldKeysAndStylusPoints) {
  ScriptMessage(1010, WM_KEYDOWN, '5', kKeyDownLParam);
  ScriptMessage(1020, WM_KEYUP, '5', kKeyUpLParam);
  ScriptTap(1030, 10, 20);  // screen (10, 20) is panel (20, 209)
  MSG m;
  ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
  EXPECT_EQ(GetAsyncKeyState('5'), static_cast<SHORT>(0x8000));
  ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
  EXPECT_EQ(GetAsyncKeyState('5'), 0);
  ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_LBUTTONDOWN);
  EXPECT_EQ(m.wParam, MK_LBUTTON);
  EXPECT_EQ(m.lParam, 20 | (209 << 16));
  int x = 0, y = 0;
  PanelToScreenPoint(static_cast<int>(m.lParam & 0xFFFF), static_cast<int>(m.lParam >> 16), &x, &y);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);
  ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_LBUTTONUP);
  EXPECT_EQ(m.wParam, 0u);
}

}  // namespace

#include <SDL.h>

#include "platform/sdl/sdl_input.h"

TEST(SdlKeys, HandsetKeysFromTheKeyboard) {
  struct Case {
    int sdl;
    UINT vk;
  };
  const Case cases[] = {{SDLK_F1, VK_F1},         {SDLK_F2, VK_F2},        {SDLK_F3, VK_F3},
                        {SDLK_F4, VK_F4},         {SDLK_HOME, VK_LWIN},    {SDLK_ESCAPE, VK_ESCAPE},
                        {SDLK_BACKSPACE, VK_ESCAPE}, {SDLK_RETURN, VK_RETURN},
                        // The arrows as the handset's joystick on its side: Down is its Right.
                        {SDLK_DOWN, VK_RIGHT},    {SDLK_RIGHT, VK_UP},     {SDLK_UP, VK_LEFT},
                        {SDLK_LEFT, VK_DOWN},
                        {SDLK_0, '0'},            {SDLK_9, '9'},           {SDLK_ASTERISK, VK_F8},
                        {SDLK_F8, VK_F8},         {SDLK_HASH, VK_F9},      {SDLK_F9, VK_F9},
                        {SDLK_a, 0},              {SDLK_SPACE, 0}};
  for (const Case& c : cases) EXPECT_EQ(SdlKeyToVirtualKey(c.sdl), c.vk) << c.sdl;
}
