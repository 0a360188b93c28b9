// Critical sections: re-entrant locks, as on the handset (the thread that holds
// one may enter it again, and leaves it as often as it entered).
#pragma once

#include <mutex>

#include "platform/types.h"

struct CRITICAL_SECTION {
  std::recursive_mutex mutex;
};

void InitializeCriticalSection(CRITICAL_SECTION* section);
void DeleteCriticalSection(CRITICAL_SECTION* section);
void EnterCriticalSection(CRITICAL_SECTION* section);
void LeaveCriticalSection(CRITICAL_SECTION* section);

// Events: auto-reset or manual-reset, optionally named (a second create of a
// name opens the same event). Handles are closed with CloseHandle.
HANDLE CreateEventW(void* security, BOOL manualReset, BOOL initialState, const WCHAR* name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
// Whether the event is signalled now; an auto-reset event is reset by the
// look, as by a satisfied wait.
bool EventSignalled(HANDLE event);
// How often the named event has been set in this run (tests).
int EventSetCount(const WCHAR* name);
void ResetEventCounts();
// CloseHandle's part for events: true when handle was an event (now closed).
bool CloseEventHandle(HANDLE handle);
