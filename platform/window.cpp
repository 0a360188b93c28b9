/*
 * Emulates one native window with a static record and turns window calls into direct calls of the
 * registered procedure. RegisterClassW has to come before CreateWindowExW, which also tries to
 * lock a file standing for the personal folder; DestroyWindow and ResetWindowState let that lock
 * go. FindWindowW in another process reads the lock holder's pid into remoteWindow, and
 * SetForegroundWindow on that handle sends the holder SIGUSR1. Signals only set flags here, which
 * DeliverWindowSignals later turns into a posted WM_CLOSE or a raised window.
 */
#include "platform/window.h"

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/backend.h"
#include "platform/files.h"
#include "platform/sdl/sdl_display.h"
#include "platform/strings.h"
#include "platform/window_signals.h"

namespace {

// proc stays null in a remote record, so each function that calls it turns remote windows away
// first.
struct WindowRecord {
  bool exists = false;
  bool invalid = false;
  bool remote = false;
  pid_t pid = 0;  // the process of a game found on the same personal folder
  WNDPROC proc = nullptr;
  WCHAR className[64] = {};
  WCHAR title[64] = {};
};

WindowRecord mainWindow;    // this process's window
WindowRecord remoteWindow;  // the running game another start found
WNDCLASSW registeredClass{};
WCHAR registeredClassName[64] = {};
bool classRegistered = false;
// The open descriptor is the claim: closing it, or the end of the process, drops the lock. -1
// means no claim is held.
int claimFd = -1;

int fullScreenCalls = 0;
DWORD lastFullScreenState = 0;
void (*foregroundHook)() = nullptr;
void (*messageBoxHook)(const WCHAR*, const WCHAR*) = nullptr;

std::atomic<bool> closeRequested{false};
std::atomic<bool> foregroundRequested{false};

bool SameText(const WCHAR* a, const WCHAR* b) { return a && b && WideCompare(a, b) == 0; }

void CopyName(WCHAR* to, const WCHAR* from) {
  int i = 0;
  for (; from && from[i] && i < 63; ++i) to[i] = from[i];
  to[i] = 0;
}

// The lock file that stands for "a game window is open on this personal
// folder": one per host directory, kept outside it so the folder holds only
// the game's own files.
std::string ClaimPath() {
  std::error_code error;
  // Resolving links and dots gives two spellings of one folder the same key, and the weak form
  // also accepts a folder that does not exist yet.
  std::filesystem::path home = std::filesystem::weakly_canonical(PersonalHostDirectory(), error);
  if (error) home = PersonalHostDirectory();
  const std::string key = home.string();
  std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : key) hash = (hash ^ c) * 1099511628211ull;
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = tmp && *tmp ? tmp : "/tmp";
  char name[96];
  std::snprintf(name, sizeof name, "/feltmoor-%u-%016llx.lock", static_cast<unsigned>(getuid()),
                static_cast<unsigned long long>(hash));
  return dir + name;
}

// The process holding the claim on this personal folder, or 0.
pid_t ClaimHolder() {
  const std::string path = ClaimPath();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  pid_t holder = 0;
  // A live claim's exclusive lock makes this fail at once; if it succeeds, the file is a leftover
  // and its pid means nothing. flock belongs to the open file, not the process, so this process's
  // own claim makes it fail too, which is why the return turns getpid() into 0.
  if (flock(fd, LOCK_SH | LOCK_NB) != 0) {
    char text[32] = {};
    ssize_t n = pread(fd, text, sizeof text - 1, 0);
    if (n > 0) holder = static_cast<pid_t>(std::atol(text));
  }
  close(fd);
  return holder == getpid() ? 0 : holder;
}

void Claim() {
  const std::string path = ClaimPath();
  // No O_TRUNC: it would wipe a running holder's pid before the lock is tested. O_CLOEXEC keeps a
  // program started from here from inheriting the descriptor and with it the lock.
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return;
  }
  char text[32];
  int n = std::snprintf(text, sizeof text, "%ld\n", static_cast<long>(getpid()));
  // The pid is written only under the lock, so two starting games cannot mix theirs. On failure
  // the close gives the lock back, and the window goes on without a claim.
  if (ftruncate(fd, 0) != 0 || pwrite(fd, text, static_cast<std::size_t>(n), 0) != n) {
    close(fd);
    return;
  }
  claimFd = fd;
}

void ReleaseClaim() {
  if (claimFd < 0) return;
  close(claimFd);  // the lock goes with the descriptor; the file may stay
  claimFd = -1;
}

// The handlers only store a flag, since posting messages or calling SDL is not permitted at an
// arbitrary point in a signal handler.
void OnTerminate(int) { closeRequested.store(true); }
void OnForeground(int) { foregroundRequested.store(true); }

// Handles are the addresses of the two records. exists is checked too, so a handle kept after
// DestroyWindow gives null, not a dead window.
WindowRecord* Record(HWND window) {
  if (window == &mainWindow && mainWindow.exists) return &mainWindow;
  if (window == &remoteWindow && remoteWindow.exists) return &remoteWindow;
  return nullptr;
}

}  // namespace

void InstallWindowSignals() {
  struct sigaction action {};
  action.sa_handler = OnTerminate;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  action.sa_handler = OnForeground;
  sigaction(SIGUSR1, &action, nullptr);
}

void DeliverWindowSignals() {
  // exchange reads and clears in one step: repeated signals before this call count as one, and one
  // arriving after it waits for the next call. A request made while there is no window is dropped.
  if (closeRequested.exchange(false) && mainWindow.exists) PostMessageW(&mainWindow, WM_CLOSE, 0, 0);
  if (foregroundRequested.exchange(false) && mainWindow.exists) {
    SetForegroundWindow(&mainWindow);
    if (foregroundHook) foregroundHook();
  }
}

ATOM RegisterClassW(const WNDCLASSW* windowClass) {
  if (!windowClass || !windowClass->lpfnWndProc || !windowClass->lpszClassName) return 0;
  // Only one class is kept: a new name replaces the old one, the same name is refused.
  if (classRegistered && SameText(registeredClassName, windowClass->lpszClassName)) return 0;
  registeredClass = *windowClass;
  CopyName(registeredClassName, windowClass->lpszClassName);
  // Points at the copy, as the caller's string need not outlive this call.
  registeredClass.lpszClassName = registeredClassName;
  classRegistered = true;
  return 1;
}

HWND CreateWindowExW(DWORD, const WCHAR* className, const WCHAR* title, DWORD, int, int, int, int, HWND, HMENU,
                     HINSTANCE, void*) {
  if (!classRegistered || !SameText(className, registeredClassName) || mainWindow.exists) return nullptr;
  mainWindow = WindowRecord{};
  mainWindow.exists = true;
  mainWindow.invalid = true;
  mainWindow.proc = registeredClass.lpfnWndProc;
  CopyName(mainWindow.className, className);
  CopyName(mainWindow.title, title);
  Claim();
  InstallWindowSignals();
  return &mainWindow;
}

BOOL ShowWindow(HWND window, int) {
  WindowRecord* w = Record(window);
  if (!w || w->remote) return FALSE;
  if (CurrentPlatformBackend() == PlatformBackend::Sdl) SdlDisplayOpen();
  w->proc(window, WM_ACTIVATE, WA_ACTIVE, 0);
  // The WM_ACTIVATE handler may have destroyed the window.
  if (w->exists) w->proc(window, WM_SETFOCUS, 0, 0);
  return TRUE;
}

BOOL UpdateWindow(HWND window) {
  WindowRecord* w = Record(window);
  if (!w || w->remote) return FALSE;
  if (w->invalid) w->proc(window, WM_PAINT, 0, 0);
  return TRUE;
}

BOOL DestroyWindow(HWND window) {
  WindowRecord* w = Record(window);
  if (!w || w->remote) return FALSE;
  WNDPROC proc = w->proc;
  // The record still exists during this call, so the handler can use its handle; the claim goes
  // last.
  proc(window, WM_DESTROY, 0, 0);
  mainWindow.exists = false;
  ReleaseClaim();
  return TRUE;
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM, LPARAM) {
  if (message == WM_CLOSE) DestroyWindow(window);
  return 0;
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!window) window = &mainWindow;
  WindowRecord* w = Record(window);
  if (!w || w->remote) return 0;
  return w->proc(window, message, wParam, lParam);
}

LRESULT DispatchMessageW(const MSG* message) {
  if (!message || message->message == WM_QUIT) return 0;
  return SendMessageW(message->hwnd, message->message, message->wParam, message->lParam);
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

HWND FindWindowW(const WCHAR* className, const WCHAR* title) {
  if (mainWindow.exists && SameText(className, mainWindow.className) && SameText(title, mainWindow.title))
    return &mainWindow;
  // The lock file records a pid but no class or title, so only this one pair can be looked for in
  // another process.
  if (!SameText(className, u"FMM") || !SameText(title, u"Feltmoor")) return nullptr;
  pid_t holder = ClaimHolder();
  // kill treats 0 and negative numbers as process groups, so such a pid must not become a handle.
  if (holder <= 0) return nullptr;
  remoteWindow = WindowRecord{};
  remoteWindow.exists = true;
  remoteWindow.remote = true;
  remoteWindow.pid = holder;
  return &remoteWindow;
}

BOOL SetForegroundWindow(HWND window) {
  WindowRecord* w = Record(window);
  if (!w) return FALSE;
  if (w->remote) return kill(w->pid, SIGUSR1) == 0 ? TRUE : FALSE;
  if (CurrentPlatformBackend() == PlatformBackend::Sdl) SdlDisplayRaise();
  return TRUE;
}

void SetForegroundRequestHook(void (*hook)()) { foregroundHook = hook; }

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
  if (paint) *paint = PAINTSTRUCT{nullptr, FALSE, {0, 0, 176, 220}};
  return Record(window) ? window : nullptr;
}

BOOL EndPaint(HWND, const PAINTSTRUCT*) { return TRUE; }

BOOL ValidateRect(HWND window, const RECT*) {
  WindowRecord* w = Record(window);
  if (!w) return FALSE;
  w->invalid = false;
  return TRUE;
}

BOOL InvalidateRect(HWND window, const RECT*, BOOL) {
  WindowRecord* w = Record(window);
  if (!w) return FALSE;
  w->invalid = true;
  return TRUE;
}

HICON LoadIconW(HINSTANCE, const WCHAR* name) { return const_cast<WCHAR*>(name); }
HCURSOR LoadCursorW(HINSTANCE, const WCHAR* name) { return const_cast<WCHAR*>(name); }
HCURSOR SetCursor(HCURSOR cursor) { return cursor; }
// The added 1 keeps WHITE_BRUSH, which is 0, from giving a null handle.
HGDIOBJ GetStockObject(int object) { return reinterpret_cast<HGDIOBJ>(static_cast<std::uintptr_t>(object + 1)); }

BOOL SHFullScreen(HWND, DWORD state) {
  ++fullScreenCalls;
  lastFullScreenState = state;
  return TRUE;
}

int FullScreenCallCount() { return fullScreenCalls; }
DWORD LastFullScreenState() { return lastFullScreenState; }

BOOL SHGetSpecialFolderPath(HWND, WCHAR* path, int folder, BOOL create) {
  if (!path || folder != CSIDL_PERSONAL) return FALSE;
  WideCopy(path, PersonalFolder());
  // path is already filled when this fails.
  if (create && !EnsurePersonalFolder()) return FALSE;
  return TRUE;
}

DWORD GetModuleFileNameW(HINSTANCE, WCHAR* path, DWORD capacity) {
  if (!path || capacity == 0) return 0;
  const WCHAR* folder = ProgramFolder();
  const WCHAR* file = u"\\Feltmoor.exe";
  DWORD n = 0;
  // Both loops stop one unit short for the terminator, so a path that is too long is cut and n is
  // the cut length.
  for (const WCHAR* p = folder; *p && n + 1 < capacity; ++p) path[n++] = *p;
  for (const WCHAR* p = file; *p && n + 1 < capacity; ++p) path[n++] = *p;
  path[n] = 0;
  return n;
}

int MessageBoxW(HWND, const WCHAR* text, const WCHAR* caption, UINT) {
  if (messageBoxHook) messageBoxHook(text, caption);
  if (CurrentPlatformBackend() == PlatformBackend::Sdl) {
    char textUtf8[512], captionUtf8[256];
    NarrowString(textUtf8, sizeof textUtf8, text ? text : u"");
    NarrowString(captionUtf8, sizeof captionUtf8, caption ? caption : u"");
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) SDL_InitSubSystem(SDL_INIT_VIDEO);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, captionUtf8, textUtf8, nullptr);
  }
  return IDOK;
}

void SetMessageBoxHook(void (*hook)(const WCHAR*, const WCHAR*)) { messageBoxHook = hook; }

void ResetWindowState() {
  // Has to run before the record is cleared, because it depends on exists. No WM_DESTROY is sent,
  // and the hooks and signal handlers stay installed.
  if (mainWindow.exists) ReleaseClaim();
  mainWindow = WindowRecord{};
  remoteWindow = WindowRecord{};
  classRegistered = false;
  registeredClassName[0] = 0;
  fullScreenCalls = 0;
  lastFullScreenState = 0;
  closeRequested.store(false);
  foregroundRequested.store(false);
}
