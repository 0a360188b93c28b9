#include "platform/messages.h"

#include <deque>
#include <mutex>
#include <vector>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/headless/scripted_input.h"
#include "platform/headless/wave_capture.h"
#include "platform/headless/virtual_clock.h"
#include "platform/sdl/sdl_input.h"
#include "platform/window_signals.h"

namespace {

struct Timer {
  UINT_PTR id;
  UINT elapse;
  DWORD due;
};

std::recursive_mutex lock;
std::deque<MSG> queue;
std::vector<Timer> timers;
bool quitSeen = false;
bool held[256] = {};

bool Headless() { return CurrentPlatformBackend() == PlatformBackend::Headless; }

// The time now, without the cost of a tick-count read on the virtual clock.
DWORD Now() { return Headless() ? VirtualClockNow() : GetTickCount(); }

bool Due(DWORD due, DWORD now) { return static_cast<LONG>(now - due) >= 0; }

void NoteKeys(const MSG& m) {
  if ((m.message == WM_KEYDOWN || m.message == WM_KEYUP) && m.wParam < 256)
    held[m.wParam] = m.message == WM_KEYDOWN;
}

// Moves the script's due messages into the queue and runs its due actions
// (headless). An action may post messages or end the process.
void TakeScript(DWORD now) {
  ScriptStep step;
  while (ScriptTakeDue(now, &step)) {
    if (step.action) step.action(step.context);
    else queue.push_back(step.message);
  }
}

// The next message without waiting: queued ones first, then a due timer tick.
// Headless, the wave output first plays through the virtual time gone by
// since it last played (outside the lock: its callbacks may post messages).
bool Fetch(MSG* out, bool remove) {
  if (Headless()) HeadlessAudioRun();
  std::lock_guard<std::recursive_mutex> hold(lock);
  DeliverWindowSignals();
  DWORD now = Now();
  if (Headless()) TakeScript(now);
  if (!queue.empty()) {
    *out = queue.front();
    if (remove) {
      queue.pop_front();
      NoteKeys(*out);
    }
    return true;
  }
  for (Timer& t : timers) {
    if (!Due(t.due, now)) continue;
    *out = MSG{nullptr, WM_TIMER, t.id, 0, now, {0, 0}};
    if (remove) t.due = now + t.elapse;  // one tick however late: no backlog
    return true;
  }
  return false;
}

// Milliseconds until the first timer tick; false without timers.
bool NextTimerDue(DWORD now, DWORD* wait) {
  bool any = false;
  for (const Timer& t : timers) {
    DWORD w = Due(t.due, now) ? 0 : t.due - now;
    if (!any || w < *wait) *wait = w;
    any = true;
  }
  return any;
}

// Waits for the next input or tick. False when nothing can ever arrive (the
// headless script is used up and no timer runs).
bool Wait() {
  if (Headless()) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    DWORD now = VirtualClockNow();
    DWORD timerWait = 0, stepTime = 0;
    bool haveTimer = NextTimerDue(now, &timerWait);
    bool haveStep = ScriptNextTime(&stepTime);
    if (!haveTimer && !haveStep) return false;
    DWORD wait = haveTimer ? timerWait : 0xFFFFFFFFu;
    if (haveStep) {
      DWORD stepWait = Due(stepTime, now) ? 0 : stepTime - now;
      if (stepWait < wait) wait = stepWait;
    }
    VirtualClockAdvance(wait);
    return true;
  }
  DWORD wait = 50;
  {
    std::lock_guard<std::recursive_mutex> hold(lock);
    DWORD timerWait = 0;
    if (NextTimerDue(Now(), &timerWait) && timerWait < wait) wait = timerWait;
  }
  MSG input;
  if (SdlNextInput(&input, static_cast<int>(wait))) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    queue.push_back(input);
  }
  return true;
}

}  // namespace

BOOL GetMessageW(MSG* message, HWND, UINT, UINT) {
  for (;;) {
    {
      std::lock_guard<std::recursive_mutex> hold(lock);
      if (quitSeen) {
        *message = MSG{nullptr, WM_QUIT, 0, 0, Now(), {0, 0}};
        return 0;
      }
    }
    if (Fetch(message, true)) {
      if (message->message != WM_QUIT) return 1;
      std::lock_guard<std::recursive_mutex> hold(lock);
      quitSeen = true;
      return 0;
    }
    if (!Wait()) {
      std::lock_guard<std::recursive_mutex> hold(lock);
      quitSeen = true;
    }
  }
}

BOOL PeekMessageW(MSG* message, HWND, UINT, UINT, UINT remove) {
  if (!Headless()) {
    MSG input;
    while (SdlNextInput(&input, 0)) {
      std::lock_guard<std::recursive_mutex> hold(lock);
      queue.push_back(input);
    }
  }
  return Fetch(message, (remove & PM_REMOVE) != 0) ? 1 : 0;
}

void DeliverScriptStepsUntil(DWORD target) {
  std::lock_guard<std::recursive_mutex> hold(lock);
  for (;;) {
    DWORD now = VirtualClockNow();
    DWORD next = 0;
    if (!ScriptNextTime(&next) || static_cast<LONG>(next - target) > 0) break;
    if (!Due(next, now)) VirtualClockSet(next);
    TakeScript(VirtualClockNow());
  }
  if (!Due(target, VirtualClockNow())) VirtualClockSet(target);
}

BOOL PostMessageFirstW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  std::lock_guard<std::recursive_mutex> hold(lock);
  queue.push_front(MSG{window, message, wParam, lParam, Now(), {0, 0}});
  return 1;
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  std::lock_guard<std::recursive_mutex> hold(lock);
  queue.push_back(MSG{window, message, wParam, lParam, Now(), {0, 0}});
  return 1;
}

void PostQuitMessage(int exitCode) { PostMessageW(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0); }

UINT_PTR SetTimer(HWND, UINT_PTR id, UINT elapse, void*) {
  if (elapse == 0) return 0;
  std::lock_guard<std::recursive_mutex> hold(lock);
  DWORD due = Now() + elapse;
  for (Timer& t : timers) {
    if (t.id != id) continue;
    t.elapse = elapse;
    t.due = due;
    return id;
  }
  timers.push_back(Timer{id, elapse, due});
  return id;
}

BOOL KillTimer(HWND, UINT_PTR id) {
  std::lock_guard<std::recursive_mutex> hold(lock);
  for (auto it = timers.begin(); it != timers.end(); ++it) {
    if (it->id != id) continue;
    timers.erase(it);
    return 1;
  }
  return 0;
}

SHORT GetAsyncKeyState(int virtualKey) {
  std::lock_guard<std::recursive_mutex> hold(lock);
  // Codes 0-4 stand for pointer buttons on desktop systems: a held stylus is
  // never a held key.
  if (virtualKey <= 4 || virtualKey >= 256) return 0;
  return held[virtualKey] ? static_cast<SHORT>(0x8000) : 0;
}

void ResetMessageQueue() {
  std::lock_guard<std::recursive_mutex> hold(lock);
  queue.clear();
  timers.clear();
  quitSeen = false;
  for (bool& h : held) h = false;
}
