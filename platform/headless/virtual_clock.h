// Control of the headless backend's virtual clock, for tests and tools.
#pragma once

#include "platform/types.h"

// The current virtual time, without advancing it.
DWORD VirtualClockNow();
// Sets the virtual time (any value: tests use it to cross the 32-bit wrap).
void VirtualClockSet(DWORD milliseconds);
// Moves the virtual time forward (wrapping at 2^32).
void VirtualClockAdvance(DWORD milliseconds);
// What a read of the tick count costs in virtual time (1 ms by default; 0 freezes it).
void VirtualClockSetReadStep(DWORD milliseconds);
// What GetTickCount returns on the headless backend: the time, then one read step on.
DWORD VirtualClockRead();
