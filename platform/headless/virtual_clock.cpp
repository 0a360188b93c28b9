#include "platform/headless/virtual_clock.h"

#include <atomic>

namespace {
std::atomic<DWORD> now{0};
std::atomic<DWORD> readStep{1};
}  // namespace

DWORD VirtualClockNow() { return now.load(); }
void VirtualClockSet(DWORD milliseconds) { now.store(milliseconds); }
void VirtualClockAdvance(DWORD milliseconds) { now.fetch_add(milliseconds); }
void VirtualClockSetReadStep(DWORD milliseconds) { readStep.store(milliseconds); }

// A read returns the time and then moves it on by the read step.
DWORD VirtualClockRead() { return now.fetch_add(readStep.load()); }
