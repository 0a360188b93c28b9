// The millisecond tick source and Sleep.
//
// SDL backend: real time. Headless backend: a virtual clock that advances by
// 1 ms on every read (so busy waits end and short intervals still measure) and
// jumps forward when the program sleeps or waits, so runs are fast and repeatable.
#pragma once

#include "platform/types.h"

DWORD GetTickCount();
void Sleep(DWORD milliseconds);
