/*
 * Creates the process-wide objects, keeps them in globals and tears them down again. WinMain
 * registers the class and creates the window, InitApplication builds the device, input, audio,
 * roster and saved data in a fixed order, and ShutdownApplication saves and frees them. Input
 * travels from MainWindowProc into whichever record pendingEvent names: the caller's during
 * WaitForInputEvent, discardedEvent otherwise. The procedure runs inside the message pump, so no
 * locking guards these globals.
 */
#include "game/shell.h"

#include <cstdlib>

#include "engine/audio/audio_engine.h"
#include "engine/audio/sound_bank.h"
#include "engine/graphics/gapi_device.h"
#include "engine/ui/input_event.h"
#include "game/backlight.h"
#include "game/careers.h"
#include "game/data_folder.h"
#include "game/match_session.h"
#include "game/preferences.h"
#include "game/profiles.h"
#include "game/roster.h"
#include "game/sound_effects_hook.h"
#include "platform/clock.h"
#include "platform/gapi_input.h"
#include "platform/power.h"
#include "platform/runtime.h"
#include "platform/strings.h"
#include "scene/ball_sprite.h"
#include "scene/camera.h"
#include "scene/frame_composer.h"
#include "scene/hud.h"
#include "scene/scene_inputs.h"
#include "simulation/game_clock.h"
#include "simulation/table_geometry.h"

HWND mainWindow = nullptr;
HINSTANCE mainInstance = nullptr;
HWND appWindow = nullptr;
std::uint32_t inputCaptureOn = 0;
// A sink for messages that arrive while nobody waits; pendingEvent starts here, so the window
// procedure has a record to write to from the first message on.
InputEvent discardedEvent{0, 0, 0, 0};
InputEvent* pendingEvent = &discardedEvent;
std::uint32_t lastKeyDown = 0;
std::uint8_t matchOnScreen = 0;
InputEventSource* inputSource = nullptr;
GapiDevice* gapiDevice = nullptr;

namespace {

// Turns true only at the very end of InitApplication, so a shutdown before that point frees
// nothing.
bool applicationStarted = false;
bool seedGiven = false;
std::uint32_t startupSeed = 0;
void (*programEndHook)() = nullptr;
void (*traceHook)(const char*) = nullptr;

void Trace(const char* step) {
  if (traceHook) traceHook(step);
}

// Both halves of a stylus message's point turned into the landscape screen:
// low half 219 - window y, high half window x.
std::uint32_t TurnedPoint(LPARAM lParam) {
  // A window point of x 10, y 20 becomes 199 in the low half and 10 in the high half. The mask
  // keeps a y beyond 219 from spilling into the other half: 220 gives 0xFFFF.
  const DWORD v = static_cast<DWORD>(lParam);
  const DWORD x = v & 0xFFFF, y = v >> 16;
  return ((219 - y) & 0xFFFF) | (x << 16);
}

// There is no queue: a second message stored before the waiter looks at the record replaces the
// first.
void Record(UINT message, WPARAM wParam, std::uint32_t lParam) {
  pendingEvent->message = message;
  pendingEvent->wParam = static_cast<std::uint32_t>(wParam);
  pendingEvent->lParam = lParam;
}

// Held bound keys become a key-down on every recorded tick; the last held
// entry in table order wins.
void PollBoundKeys() {
  for (int i = 0; i < kKeyActionCount; ++i) {
    const BYTE key = keyBindings.key[i];
    if (GetAsyncKeyState(key) != 0) {
      // Only message and wParam change; lParam keeps the value of the tick recorded just before.
      pendingEvent->message = WM_KEYDOWN;
      pendingEvent->wParam = key;
    }
  }
}

void RedrawScene() {
  if (!matchOnScreen) return;
  for (int i = 0; i < 3; ++i) {
    if (playCamera) playCamera->viewChanged = 1;
    if (gapiDevice) gapiDevice->fullCopyOnce = 1;
    RenderFrame();
  }
}

}  // namespace

// Has an effect only before InitApplication, which reads the seed once.
void SetStartupSeed(std::uint32_t seed) {
  seedGiven = true;
  startupSeed = seed;
}

void SetShellTraceHook(void (*hook)(const char*)) { traceHook = hook; }
void SetProgramEndHook(void (*hook)()) { programEndHook = hook; }

void NotifyGameEvent(int) {}
void NotifyShotSetting(int, const void*, int) {}

int WinMain(HINSTANCE instance, HINSTANCE previous, WCHAR*, int showMode) {
  // The running game is found by class and title, so both strings must match those given to
  // RegisterClassW and CreateWindowExW below.
  if (HWND running = FindWindowW(u"FMM", u"Feltmoor")) {
    SetForegroundWindow(running);
    return 0;
  }
  if (!previous && !RegisterMainWindowClass(instance)) return 0;
  if (CreateMainWindow(instance, showMode)) {
    RunFrontEnd();
    ShutdownApplication();
  }
  return 0;
}

ATOM RegisterMainWindowClass(HINSTANCE instance) {
  WNDCLASSW c{};
  c.style = CS_HREDRAW | CS_VREDRAW;
  c.lpfnWndProc = MainWindowProc;
  c.cbClsExtra = 0;
  c.cbWndExtra = 0;
  c.hInstance = instance;
  c.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(101));
  c.hCursor = nullptr;
  c.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  c.lpszMenuName = nullptr;
  c.lpszClassName = u"FMM";
  return RegisterClassW(&c);
}

int CreateMainWindow(HINSTANCE instance, int showMode) {
  // The block is given back at once: it only tests that 4,500,000 bytes can be had before the
  // window is created.
  void* probe = AllocateProgramMemory(kProgramMemoryNeeded);
  if (!probe) {
    MessageBoxW(nullptr, u"4.5MB of Program Memory Needed", u"Not Enough Memory", MB_OK);
    return 0;
  }
  FreeProgramMemory(probe);
  // Must be set before InitApplication, which asks for this module's path.
  mainInstance = instance;
  // Windows calls MainWindowProc before this returns, while gapiDevice and audioEngine are still
  // null; the null checks in the procedure cover that time.
  mainWindow = CreateWindowExW(0, u"FMM", u"Feltmoor", WS_VISIBLE, 0, 0, 176, 220, nullptr, nullptr, instance, nullptr);
  SHFullScreen(mainWindow, kFullScreenFlags);  // made even before the handle is looked at
  if (!mainWindow) return 0;
  ShowWindow(mainWindow, showMode);
  UpdateWindow(mainWindow);
  SetTimer(mainWindow, kShellTimerId, kShellTimerMs, nullptr);
  SHGetSpecialFolderPath(mainWindow, dataFolder, CSIDL_PERSONAL, TRUE);
  InitApplication(mainWindow);
  return 1;
}

// Preferences are loaded between the device's creation and its Init, because the stored render
// mode decides gdiMode. Scene and HUD pointers are set once the device is ready, and the volume is
// handled last, when both the audio engine and the preferences are there.
void InitApplication(HWND window) {
  Trace("OverrideBacklightTimeouts");
  OverrideBacklightTimeouts();
  appWindow = window;

  Trace("GapiDevice");
  gapiDevice = new GapiDevice();
  graphicsDevice = gapiDevice;
  WCHAR module[kDataFolderLength];
  GetModuleFileNameW(mainInstance, module, kDataFolderLength);
  // Cuts the module path back to its folder without the final backslash: \Games\Pool.exe becomes
  // \Games. A file in the root, or a path with no backslash, leaves an empty string.
  int cut = static_cast<int>(WideLength(module));
  while (cut > 0 && module[cut - 1] != u'\\') --cut;
  module[cut > 0 ? cut - 1 : 0] = 0;
  WideCopyBounded(gapiDevice->baseFolder, 256, module);

  Trace("LoadPreferences");
  LoadPreferences();
  // Any value but 0 in the low three bits selects GDI, which agrees with the settings screen,
  // where index 0 is GAPI.
  if (preferences.renderMode & 7) gapiDevice->gdiMode = 1;
  Trace("GraphicsDevice::Init");
  gapiDevice->Init(window, 176, 220, 16, nullptr);
  gapiDevice->SetFieldOfView(0.41866669f, &projectionScale);
  // The scene draws through the shell's device, and the simulation reaches
  // the scene through its hooks.
  ballDevice = gapiDevice;
  hudDevice = gapiDevice;
  InstallSceneHooks();

  Trace("InputEventSource");
  inputSource = new InputEventSource();
  inputSource->SetWindow(gapiDevice->window);

  Trace("GetFont");
  smallFont6 = gapiDevice->GetFont(u"Small Fonts6", u"", u"res.ark");
  smallFont7 = gapiDevice->GetFont(u"Small Fonts7", u"", u"res.ark");

  Trace("AudioEngine::Open");
  audioEngine = new AudioEngine();
  audioEngine->Open(appWindow);
  Trace("LoadSoundEffects");
  // Connected before loading, so that the simulation already looks at the bank's flag when loading
  // begins.
  ConnectSoundEffects();
  LoadSoundEffects();

  Trace("CreateRoster");
  opponentRoster = CreateRoster();
  // A row without an entry or without a nickname gives an empty string, so the caller never
  // receives null.
  rosterDisplayName = [](std::uint16_t row) -> const char* {
    const RosterEntry* e = RosterRow(row);
    return e && e->nickname ? e->nickname : "";
  };

  // The snapshot ring and the computer's search buffer are the simulation's
  // own static blocks: there is nothing to allocate and nothing that can fail.
  screenWidth = gapiDevice->width;
  screenHeight = gapiDevice->height;
  roomGraphicsOn = preferences.roomGraphics;

  Trace("StartGameClock");
  StartGameClock();
  if (seedGiven) {
    // A given seed makes the random sequence repeatable; two values are drawn and dropped first.
    crt::srand(startupSeed);
    crt::rand();
    crt::rand();
  } else {
    SeedRandom();
  }
  ComputeJawSegments();

  Trace("LoadCareers");
  LoadCareers();
  Trace("LoadProfiles");
  LoadProfiles();

  // Kept so that ShutdownApplication can put the system's volume back.
  savedSystemVolume = audioEngine->GetVolume();
  if (preferences.soundVolume != 0) {
    // A stored level other than 0 only means that sound is on; its number is replaced by the
    // current system level. A low half of 32768 divided by 6553 gives 5. A stored 0 keeps the game
    // silent.
    preferences.soundVolume = static_cast<std::uint8_t>((savedSystemVolume & 0xFFFF) / 6553);
    audioEngine->SetVolume(savedSystemVolume);
  } else {
    audioEngine->SetVolume(0);
  }
  applicationStarted = true;
}

// The order matters: the volume goes back while the audio engine still exists, and the ball and
// HUD pointers are cleared before the device they borrow is deleted. Messages may still reach the
// window afterwards, so the globals that MainWindowProc tests are set to null.
void ShutdownApplication() {
  if (!applicationStarted) return;
  applicationStarted = false;
  Trace("AudioEngine::SetVolume");
  if (audioEngine) audioEngine->SetVolume(savedSystemVolume);
  Trace("StopMusic");
  StopMusic();
  Trace("SaveProfiles");
  SaveProfiles();
  Trace("SavePreferences");
  SavePreferences();
  Trace("FreeCareers");
  FreeCareers();
  Trace("DestroyRoster");
  DestroyRoster(opponentRoster);
  opponentRoster = nullptr;
  Trace("delete AudioEngine");
  delete audioEngine;
  audioEngine = nullptr;
  Trace("delete GraphicsDevice");
  ballDevice = nullptr;
  hudDevice = nullptr;
  delete gapiDevice;
  gapiDevice = nullptr;
  graphicsDevice = nullptr;
  Trace("delete InputEventSource");
  delete inputSource;
  inputSource = nullptr;
  Trace("RestoreBacklightTimeouts");
  RestoreBacklightTimeouts();
  Trace("GXCloseInput");
  GXCloseInput();
}

void RunQuitPath() {
  ShutdownApplication();
  if (programEndHook) programEndHook();
  // std::exit runs no destructors of local objects, so whatever a screen or match still holds on
  // the stack is not released by them.
  std::exit(0);
}

int PumpOneMessage() {
  MSG m;
  if (GetMessageW(&m, nullptr, 0, 0) == 0) RunQuitPath();
  TranslateMessage(&m);
  DispatchMessageW(&m);
  return 1;
}

// Message 0 marks the record as empty, and the loop pumps until something else is stored; one
// pumped message may store nothing, as a key-up does while capture is off. The record must stay
// valid until the return. Waits must not be nested: the inner one leaves pendingEvent at the sink,
// and the outer record would never be filled.
void WaitForInputEvent(InputEvent* record, InputEvent*, InputEventSource*) {
  pendingEvent = record;
  record->message = 0;
  record->wParam = 0;
  record->lParam = 0;
  while (record->message == 0) PumpOneMessage();
  // Back to the sink, so that a later message cannot write into a record that no longer exists.
  pendingEvent = &discardedEvent;
}

LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
      // The time and lastKeyDown are kept even while capture is off; only the recorded message
      // depends on it.
      pendingEvent->time = GetTickCount();
      lastKeyDown = static_cast<std::uint32_t>(wParam);
      if (inputCaptureOn) Record(WM_KEYDOWN, wParam, static_cast<std::uint32_t>(lParam));
      return 0;
    case WM_KEYUP:
      pendingEvent->time = GetTickCount();
      if (inputCaptureOn) Record(WM_KEYUP, wParam, static_cast<std::uint32_t>(lParam));
      return 0;
    case WM_TIMER:
      // An active application records the tick even without capture, so a wait ends at the next
      // tick at the latest.
      if (!appActive) return 0;
      Record(WM_TIMER, wParam, static_cast<std::uint32_t>(lParam));
      pendingEvent->time = GetTickCount();
      // Polled after the tick is recorded, so that a held key replaces WM_TIMER; in the other
      // order the key would be lost.
      PollBoundKeys();
      if (audioEngine && audioEngine->streaming) audioEngine->Mix();
      return 0;
    case WM_MOUSEMOVE:
      if (!inputCaptureOn) return 0;
      Record(WM_MOUSEMOVE, wParam, TurnedPoint(lParam));
      pendingEvent->time = GetTickCount();
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      if (inputCaptureOn) Record(message, wParam, TurnedPoint(lParam));
      return 0;
    case WM_RBUTTONUP:
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // This pair validates the window; without it Windows would keep sending WM_PAINT. The match
      // picture comes from RedrawScene.
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      ValidateRect(window, nullptr);
      if (inputCaptureOn) Record(WM_PAINT, wParam, static_cast<std::uint32_t>(lParam));
      RedrawScene();
      return 0;
    }
    case WM_ACTIVATE:
      // The low half of wParam is 0 on deactivation. While appActive is 0 the timer case returns
      // early, which also halts key polling and mixing.
      appActive = (wParam & 0xFFFF) != 0 ? 1 : 0;
      GXResume();
      if (appActive) {
        SHFullScreen(window, kFullScreenFlags);
        if (audioEngine) audioEngine->Start();
        // Activation reaches the waiter as a WM_PAINT record although no paint message came;
        // WM_SETFOCUS does the same.
        if (inputCaptureOn) Record(WM_PAINT, wParam, static_cast<std::uint32_t>(lParam));
      } else {
        GXSuspend();
        if (audioEngine) audioEngine->Stop();
      }
      return 0;
    case WM_SETFOCUS:
      GXResume();
      if (inputCaptureOn && gapiDevice) gapiDevice->fullCopyOnce = 1;
      RedrawScene();
      if (inputCaptureOn) Record(WM_PAINT, wParam, static_cast<std::uint32_t>(lParam));
      return 0;
    case WM_KILLFOCUS:
      GXSuspend();
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    // Left to DefWindowProcW, an erase would fill the window with the white class brush.
    case WM_ERASEBKGND:
    case WM_SETTINGCHANGE:
      return 0;
    case WM_SETCURSOR:
      // Returning 1 tells Windows that the cursor is set and ends its own handling.
      if ((lParam & 0xFFFF) == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        return 1;
      }
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}
