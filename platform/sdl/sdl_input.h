// The SDL window's keyboard and mouse as the handset's keys and stylus.
#pragma once

#include "platform/messages.h"

// The handset key an SDL key stands for (0 for none): F1 soft key 1, F2 soft
// key 2, F3 Talk, F4 End, Home, Escape or Backspace Back, Return the action
// key, the arrows as the joystick of the handset held on its side (Down its
// Right, Right its Up, Up its Left, Left its Down), 0-9, '*' or F8 star, '#' or
// F9 pound.
UINT SdlKeyToVirtualKey(int sdlKey);

// Waits up to waitMs for window input and turns the first event that means
// something to the handset into *out: key down/up (SDL's own repeats are
// dropped), stylus down/move/up from the left mouse button at the panel point
// under the mouse, WM_PAINT when the window needs redrawing, WM_CLOSE when it
// is closed, WM_ACTIVATE then WM_KILLFOCUS or WM_SETFOCUS when it loses or
// gains the focus. False when nothing arrived. Without a window it only waits.
bool SdlNextInput(MSG* out, int waitMs);
