/*
 * Holds the input script as one time-ordered queue guarded by a mutex. The functions that add
 * steps all end in Insert; the message loop asks ScriptNextTime how far to wait and ScriptTakeDue
 * for what is due. The mutex is not recursive, so a function must not hold it while calling
 * another one here that takes it.
 */
#include "platform/headless/scripted_input.h"

#include <deque>
#include <mutex>

namespace {

std::mutex lock;
std::deque<ScriptStep> steps;  // in time order

// Masking keeps a negative coordinate from spilling into the other half: (-1, 2) packs to
// 0x0002FFFF.
LPARAM PackPoint(int x, int y) {
  return static_cast<LPARAM>((static_cast<DWORD>(x) & 0xFFFF) | ((static_cast<DWORD>(y) & 0xFFFF) << 16));
}

void Insert(const ScriptStep& step) {
  std::lock_guard<std::mutex> hold(lock);
  const DWORD time = step.message.time;
  // Searching from the back puts a step after those with an equal time. The signed difference
  // keeps the order across the 32-bit wrap: 0x10 counts as 0x20 later than 0xFFFFFFF0.
  auto at = steps.end();
  while (at != steps.begin() && static_cast<LONG>((at - 1)->message.time - time) > 0) --at;
  steps.insert(at, step);
}

}  // namespace

void ScriptMessage(DWORD time, UINT message, WPARAM wParam, LPARAM lParam) {
  Insert(ScriptStep{MSG{nullptr, message, wParam, lParam, time, {0, 0}}, nullptr, nullptr});
}

void ScriptAction(DWORD time, ScriptActionFn action, void* context) {
  Insert(ScriptStep{MSG{nullptr, WM_NULL, 0, 0, time, {0, 0}}, action, context});
}

void ScriptKeyPress(DWORD time, UINT virtualKey) {
  ScriptMessage(time, WM_KEYDOWN, virtualKey, kKeyDownLParam);
  ScriptMessage(time + 1, WM_KEYUP, virtualKey, kKeyUpLParam);
}

void ScriptStylus(DWORD time, UINT message, int panelX, int panelY) {
  WPARAM buttons = message == WM_LBUTTONUP ? 0 : MK_LBUTTON;
  ScriptMessage(time, message, buttons, PackPoint(panelX, panelY));
}

void ScriptTap(DWORD time, int screenX, int screenY) {
  int px = 0, py = 0;
  ScreenToPanelPoint(screenX, screenY, &px, &py);
  ScriptStylus(time, WM_LBUTTONDOWN, px, py);
  ScriptStylus(time + 1, WM_LBUTTONUP, px, py);
}

std::size_t ScriptPending() {
  std::lock_guard<std::mutex> hold(lock);
  return steps.size();
}

void ScriptClear() {
  std::lock_guard<std::mutex> hold(lock);
  steps.clear();
}

bool ScriptTakeDue(DWORD now, ScriptStep* out) {
  std::lock_guard<std::mutex> hold(lock);
  if (steps.empty() || static_cast<LONG>(steps.front().message.time - now) > 0) return false;
  *out = steps.front();
  // The step is copied out and the lock is dropped on return, so an action run by the caller can
  // itself add steps.
  steps.pop_front();
  return true;
}

bool ScriptNextTime(DWORD* time) {
  std::lock_guard<std::mutex> hold(lock);
  if (steps.empty()) return false;
  *time = steps.front().message.time;
  return true;
}
