// The handset's one native window and the shell calls around it: the window
// class and window, message dispatch to its procedure, painting, the shell's
// full-screen and special-folder calls, the module name, message boxes, and
// finding a game that already runs.
//
// One game per personal folder: a created window of class "FMM" claims the
// personal folder's host directory (a lock held by this process, outside the
// folder itself), so FindWindowW in a second process on the same folder finds
// the first, and SetForegroundWindow on that handle tells the running game to
// come to the front. A game that died holds no lock and blocks nothing.
#pragma once

#include "platform/messages.h"

using HINSTANCE = HANDLE;
using HICON = HANDLE;
using HCURSOR = HANDLE;
using HBRUSH = HANDLE;
using HMENU = HANDLE;
using ATOM = WORD;
using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SETTINGCHANGE = 0x001A;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_RBUTTONUP = 0x0205;

constexpr WPARAM WA_INACTIVE = 0;
constexpr WPARAM WA_ACTIVE = 1;
constexpr LPARAM HTCLIENT = 1;

constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr int SW_SHOW = 5;
constexpr int WHITE_BRUSH = 0;

// The shell's full-screen flags.
constexpr DWORD SHFS_HIDETASKBAR = 0x0002;
constexpr DWORD SHFS_HIDESIPBUTTON = 0x0008;
constexpr DWORD SHFS_HIDESTARTICON = 0x0020;
// Special folders.
constexpr int CSIDL_PERSONAL = 0x0005;

constexpr UINT MB_OK = 0x0000;
constexpr int IDOK = 1;

struct WNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  const WCHAR* lpszMenuName;
  const WCHAR* lpszClassName;
};

struct RECT {
  LONG left, top, right, bottom;
};

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
};

// 0 when the class exists already or is malformed.
ATOM RegisterClassW(const WNDCLASSW* windowClass);
// The one window: of a registered class, titled, kept for this process.
// NULL when the class is unknown or a window exists already. The window is
// invalid (needs painting) until it is validated.
HWND CreateWindowExW(DWORD exStyle, const WCHAR* className, const WCHAR* title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
// Showing the window makes it the active window with the focus: its
// procedure gets WM_ACTIVATE (WA_ACTIVE) and then WM_SETFOCUS, at once.
BOOL ShowWindow(HWND window, int command);
// Sends WM_PAINT now while the window is invalid.
BOOL UpdateWindow(HWND window);
// Sends WM_DESTROY and forgets the window (its claim on the personal folder ends).
BOOL DestroyWindow(HWND window);
// Default processing: WM_CLOSE destroys the window; everything else gives 0.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Sends a message to the window's procedure (a message without a window goes
// to the one window). WM_QUIT and messages without a window to go to give 0.
LRESULT DispatchMessageW(const MSG* message);
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL TranslateMessage(const MSG* message);
// The window of class and title: this process's, or a game running on the
// same personal folder in another process. NULL when there is none.
HWND FindWindowW(const WCHAR* className, const WCHAR* title);
// Brings a window to the front; for another process's game, asks it to.
BOOL SetForegroundWindow(HWND window);
// Called on the window thread when another start asked this game to come to
// the front (from GetMessageW and PeekMessageW).
void SetForegroundRequestHook(void (*hook)());

HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
BOOL ValidateRect(HWND window, const RECT* rect);
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);

HICON LoadIconW(HINSTANCE instance, const WCHAR* name);
HCURSOR LoadCursorW(HINSTANCE instance, const WCHAR* name);
HCURSOR SetCursor(HCURSOR cursor);
HGDIOBJ GetStockObject(int object);
// The standard arrow cursor's name for LoadCursorW.
inline const WCHAR* const IDC_ARROW = reinterpret_cast<const WCHAR*>(static_cast<std::uintptr_t>(32512));
inline const WCHAR* MAKEINTRESOURCEW(int id) {
  return reinterpret_cast<const WCHAR*>(static_cast<std::uintptr_t>(static_cast<WORD>(id)));
}

// The shell's full-screen call (counted; the flags of the last call kept).
BOOL SHFullScreen(HWND window, DWORD state);
int FullScreenCallCount();
DWORD LastFullScreenState();
// The path of a special folder into path (260 units): the personal folder is
// PersonalFolder(); with create set its host directory is made when missing.
BOOL SHGetSpecialFolderPath(HWND owner, WCHAR* path, int folder, BOOL create);
// "<program folder>\Feltmoor.exe" (the game's own module; instance ignored).
DWORD GetModuleFileNameW(HINSTANCE instance, WCHAR* path, DWORD capacity);

// Shows a message and returns IDOK. The SDL backend shows a box with the
// caption; every backend hands the text to the message hook first.
int MessageBoxW(HWND owner, const WCHAR* text, const WCHAR* caption, UINT type);
void SetMessageBoxHook(void (*hook)(const WCHAR* text, const WCHAR* caption));

// Forgets the window and the class (tests starting afresh).
void ResetWindowState();
