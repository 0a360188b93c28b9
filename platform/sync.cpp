/*
 * Provides critical sections on top of a recursive mutex, and events as records in a table of
 * handles. One lock guards the handle table, the events' state and the counts of named sets.
 * Several handles may share one event, which lives until the last of them is closed; the set
 * counts are kept by name and outlast it.
 */
#include "platform/sync.h"

// The lock lives in the record itself, so initialising and deleting have
// nothing to do beyond what construction already did.
void InitializeCriticalSection(CRITICAL_SECTION*) {}
void DeleteCriticalSection(CRITICAL_SECTION*) {}
void EnterCriticalSection(CRITICAL_SECTION* section) { section->mutex.lock(); }
// Must run on the thread that entered, since unlocking a mutex another thread holds is undefined.
void LeaveCriticalSection(CRITICAL_SECTION* section) { section->mutex.unlock(); }

#include <map>
#include <memory>
#include <string>

namespace {

struct EventObject {
  std::u16string name;
  bool manualReset;
  bool signalled;
  int openHandles;
};

std::mutex eventLock;
std::map<std::uintptr_t, std::shared_ptr<EventObject>> eventHandles;
std::map<std::u16string, int> setCounts;
// Handles are table keys, not addresses, and are never dereferenced. Counting up keeps a closed
// handle's value from going to the next event.
std::uintptr_t nextEventHandle = 0x40000000;

// Expects eventLock to be held by the caller; taking it here would deadlock.
std::shared_ptr<EventObject> Find(HANDLE h) {
  auto it = eventHandles.find(reinterpret_cast<std::uintptr_t>(h));
  return it == eventHandles.end() ? nullptr : it->second;
}

}  // namespace

HANDLE CreateEventW(void*, BOOL manualReset, BOOL initialState, const WCHAR* name) {
  std::lock_guard<std::mutex> hold(eventLock);
  std::shared_ptr<EventObject> object;
  if (name && *name) {
    // Searches open handles, so a name whose last handle was closed starts as a new event. When
    // the name is found, manualReset and initialState are ignored and the existing state stands.
    for (auto& [h, e] : eventHandles)
      if (e->name == name) object = e;
  }
  if (!object) object = std::make_shared<EventObject>(EventObject{name ? name : u"", manualReset != 0, initialState != 0, 0});
  ++object->openHandles;
  std::uintptr_t h = nextEventHandle++;
  eventHandles[h] = object;
  return reinterpret_cast<HANDLE>(h);
}

BOOL SetEvent(HANDLE event) {
  std::lock_guard<std::mutex> hold(eventLock);
  auto e = Find(event);
  if (!e) return FALSE;
  e->signalled = true;
  // Counts calls, not changes of state: setting an event that is already signalled adds one too.
  if (!e->name.empty()) ++setCounts[e->name];
  return TRUE;
}

BOOL ResetEvent(HANDLE event) {
  std::lock_guard<std::mutex> hold(eventLock);
  auto e = Find(event);
  if (!e) return FALSE;
  e->signalled = false;
  return TRUE;
}

bool EventSignalled(HANDLE event) {
  std::lock_guard<std::mutex> hold(eventLock);
  auto e = Find(event);
  if (!e || !e->signalled) return false;
  // Testing and resetting under one lock means a single set of an auto-reset event is seen by one
  // caller, even when several look at once.
  if (!e->manualReset) e->signalled = false;
  return true;
}

int EventSetCount(const WCHAR* name) {
  std::lock_guard<std::mutex> hold(eventLock);
  auto it = setCounts.find(name ? name : u"");
  return it == setCounts.end() ? 0 : it->second;
}

void ResetEventCounts() {
  std::lock_guard<std::mutex> hold(eventLock);
  setCounts.clear();
}

bool CloseEventHandle(HANDLE handle) {
  std::lock_guard<std::mutex> hold(eventLock);
  auto it = eventHandles.find(reinterpret_cast<std::uintptr_t>(handle));
  if (it == eventHandles.end()) return false;
  --it->second->openHandles;
  eventHandles.erase(it);
  return true;
}
