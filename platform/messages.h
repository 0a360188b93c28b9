// The handset's message queue for the game's one native window: input from
// the keys and the stylus, timer ticks and posted messages, read with
// GetMessageW. The SDL backend turns its keyboard and mouse into key and
// stylus messages; the headless backend delivers a script of input on its
// virtual clock (platform/headless/scripted_input.h).
//
// Stylus messages carry the point in the native window's (panel's) pixels,
// x | y << 16, and wParam MK_LBUTTON while the stylus is down. Turning the
// point into the game's landscape screen is the window procedure's business
// (PanelToScreenPoint).
#pragma once

#include "platform/display_types.h"

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;

constexpr WPARAM MK_LBUTTON = 0x0001;

// The handset's keys as virtual key codes.
constexpr UINT VK_RETURN = 0x0D;  // the action key
constexpr UINT VK_ESCAPE = 0x1B;  // Back
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;
constexpr UINT VK_LWIN = 0x5B;    // Home
constexpr UINT VK_F1 = 0x70;      // soft key 1
constexpr UINT VK_F2 = 0x71;      // soft key 2
constexpr UINT VK_F3 = 0x72;      // Talk
constexpr UINT VK_F4 = 0x73;      // End
constexpr UINT VK_F8 = 0x77;      // star
constexpr UINT VK_F9 = 0x78;      // pound
// Digits are their characters, '0' (0x30) to '9' (0x39).

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

struct POINT {
  LONG x, y;
};

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

// The next message (filters are ignored: everything is for the one window).
// Blocks until one arrives; returns 0 for WM_QUIT, else non-zero. After
// WM_QUIT every further call returns 0 at once. The headless backend posts
// WM_QUIT itself when its script is used up and no timer runs, so a loop that
// waits for input always ends.
BOOL GetMessageW(MSG* message, HWND window, UINT filterMin, UINT filterMax);
// As GetMessageW without blocking: non-zero when a message was there
// (removed with PM_REMOVE).
BOOL PeekMessageW(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT remove);
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// As PostMessageW, but ahead of everything queued (the system's own window
// changes, which come before input already waiting).
BOOL PostMessageFirstW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Headless: lets the virtual clock run to target, stopping at each script
// step due on the way to deliver it (the virtual Sleep).
void DeliverScriptStepsUntil(DWORD target);

// A timer posts WM_TIMER (wParam = its id) every elapse milliseconds. Ticks
// come only when no other message waits and never pile up: a program that
// was busy gets one tick afterwards, not a burst. Setting an id again
// restarts it. Returns the id (0 when elapse is 0).
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, void* timerProc);
BOOL KillTimer(HWND window, UINT_PTR id);

// 0x8000 while the key is held (as the delivered key messages say), else 0;
// always 0 for codes 0x00-0x04.
SHORT GetAsyncKeyState(int virtualKey);

// Forgets every message, timer and held key, and the quit state (tests and
// tools starting afresh).
void ResetMessageQueue();

// The stylus point in the game's landscape screen from a panel point: the
// display's own mapping, x = 219 - panel y, y = panel x.
inline void PanelToScreenPoint(int panelX, int panelY, int* x, int* y) {
  *x = 219 - panelY;
  *y = panelX;
}
// And back: panel x = screen y, panel y = 219 - screen x.
inline void ScreenToPanelPoint(int x, int y, int* panelX, int* panelY) {
  *panelX = y;
  *panelY = 219 - x;
}
