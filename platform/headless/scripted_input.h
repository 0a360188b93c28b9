// The input the headless backend delivers as if someone used the handset: a
// script of messages, each due at a virtual time. GetMessageW hands a step
// out once the virtual clock reaches its time; when the program waits with
// nothing due, the clock jumps to the next step (or timer tick). Steps due at
// the same time keep the order they were added in.
#pragma once

#include <cstddef>

#include "platform/messages.h"

// Key messages' lParam: a repeat count of 1; releases also carry the
// previous-state and transition bits.
constexpr LPARAM kKeyDownLParam = 0x00000001;
constexpr LPARAM kKeyUpLParam = static_cast<LPARAM>(0xC0000001u);

void ScriptMessage(DWORD time, UINT message, WPARAM wParam, LPARAM lParam);
// A key pressed at time and released one millisecond later.
void ScriptKeyPress(DWORD time, UINT virtualKey);
// Stylus messages at a panel point (MK_LBUTTON with down and move, 0 with up).
void ScriptStylus(DWORD time, UINT message, int panelX, int panelY);
// A tap at a point of the game's landscape screen: down at time, up 1 ms later.
void ScriptTap(DWORD time, int screenX, int screenY);
// Steps not yet delivered.
std::size_t ScriptPending();
void ScriptClear();

// Something to do at a virtual time instead of a message (the headless
// runner's frame captures, window events and checks). Actions run on the
// window thread, in time order with the messages, also while the program
// sleeps.
using ScriptActionFn = void (*)(void* context);
void ScriptAction(DWORD time, ScriptActionFn action, void* context);

// A step: a message, or an action when action is set.
struct ScriptStep {
  MSG message;
  ScriptActionFn action;
  void* context;
};

// For the message queue: moves the first step due at or before now into
// *out; false when none is due.
bool ScriptTakeDue(DWORD now, ScriptStep* out);
// The time of the next step; false when the script is used up.
bool ScriptNextTime(DWORD* time);
