// The application shell: the program's entry, its one window, the start-up
// and shutdown of every shared object, the window procedure that turns native
// messages into input records, and the blocking event wait every modal loop
// of the game rests on.
//
// There is no frame loop: whoever needs input (a screen's modal loop and the
// movie player through `inputSource`, the play loop directly) hands a record
// to WaitForInputEvent, which pumps window messages until the window
// procedure has stored a message into it. A 21 ms window timer keeps the pump
// alive, turns held bound keys into repeated key-downs and refills the mixer.
//
// The quit path: when GetMessageW reports the quit message (the window was
// closed), PumpOneMessage shuts the application down once, runs the program
// end hook and ends the process with 0. Nothing returns into a screen, movie
// or match afterwards.
#pragma once

#include <cstdint>

#include "engine/ui/input_event.h"
#include "platform/window.h"

class AudioEngine;
class GapiDevice;
class InputEventSource;

constexpr UINT_PTR kShellTimerId = 1001;
constexpr UINT kShellTimerMs = 21;
constexpr std::size_t kProgramMemoryNeeded = 4500000;
// The shell's full-screen flags: task bar, input-panel button and start icon hidden.
constexpr DWORD kFullScreenFlags = SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON;

extern HWND mainWindow;
extern HINSTANCE mainInstance;
extern HWND appWindow;
extern std::uint32_t inputCaptureOn;  // input messages are recorded only while set
extern InputEvent* pendingEvent;      // the record being waited for, or &discardedEvent
extern InputEvent discardedEvent;
extern std::uint32_t lastKeyDown;
extern std::uint8_t matchOnScreen;    // a match scene exists (the window procedure repaints it)
extern InputEventSource* inputSource;
extern GapiDevice* gapiDevice;        // graphicsDevice as the device the shell created

// The entry: raises a game already running on this personal folder and
// returns, or registers the class, creates the window, starts up, runs the
// front end and shuts down. Always 0.
int WinMain(HINSTANCE instance, HINSTANCE previous, WCHAR* commandLine, int showMode);
ATOM RegisterMainWindowClass(HINSTANCE instance);
// 1 when the window exists and start-up ran.
int CreateMainWindow(HINSTANCE instance, int showMode);
void InitApplication(HWND window);
// Frees everything; a second call does nothing.
void ShutdownApplication();
LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// One get / translate / dispatch step; runs the quit path when the quit
// message comes. Returns 1.
int PumpOneMessage();
// The input pump (EventPumpCallback): waits until the window procedure has
// stored a message into record.
void WaitForInputEvent(InputEvent* record, InputEvent* sameRecord, InputEventSource* source);
// Hooks the simulation and the play states call; they do nothing.
void NotifyGameEvent(int event);
void NotifyShotSetting(int item, const void* value, int bytes);

// The program's own end, after the shutdown and before the process ends: set
// by the executable (the run log's last line, the registry file). The quit
// path calls it and exits with 0.
void SetProgramEndHook(void (*hook)());
[[noreturn]] void RunQuitPath();

// Developer option: the random seed used in place of the tick count at start-up.
void SetStartupSeed(std::uint32_t seed);

// Tests: each start-up and shutdown step reports its name, in order.
void SetShellTraceHook(void (*hook)(const char* step));
