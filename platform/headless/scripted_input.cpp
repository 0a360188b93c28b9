#include "platform/headless/scripted_input.h"

#include <deque>
#include <mutex>

namespace {

std::mutex lock;
std::deque<MSG> steps;  // in time order

LPARAM PackPoint(int x, int y) {
  return static_cast<LPARAM>((static_cast<DWORD>(x) & 0xFFFF) | ((static_cast<DWORD>(y) & 0xFFFF) << 16));
}

}  // namespace

void ScriptMessage(DWORD time, UINT message, WPARAM wParam, LPARAM lParam) {
  std::lock_guard<std::mutex> hold(lock);
  MSG step{nullptr, message, wParam, lParam, time, {0, 0}};
  auto at = steps.end();
  while (at != steps.begin() && (at - 1)->time > time) --at;
  steps.insert(at, step);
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

bool ScriptTakeDue(DWORD now, MSG* out) {
  std::lock_guard<std::mutex> hold(lock);
  if (steps.empty() || static_cast<LONG>(steps.front().time - now) > 0) return false;
  *out = steps.front();
  steps.pop_front();
  return true;
}

bool ScriptNextTime(DWORD* time) {
  std::lock_guard<std::mutex> hold(lock);
  if (steps.empty()) return false;
  *time = steps.front().time;
  return true;
}
