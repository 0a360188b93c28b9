// The application shell in process: start-up and shutdown order, the
// backlight override and its undoing, the window procedure's message table,
// the key poll, the event wait, and the game-ball masks of a match.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/graphics/graphics_device.h"
#include "engine/ui/dialog.h"
#include "game/backlight.h"
#include "game/match_session.h"
#include "game/preferences.h"
#include "game/shell.h"
#include "platform/backend.h"
#include "platform/display_panel.h"
#include "platform/files.h"
#include "platform/gapi_input.h"
#include "platform/headless/scripted_input.h"
#include "platform/power.h"
#include "platform/registry.h"
#include "platform/sync.h"
#include "scene/ball_sprite.h"
#include "scene/scene_inputs.h"
#include "scene/table_model.h"
#include "simulation/match_setup.h"
#include "simulation/table_geometry.h"
#include "simulation/match_state.h"
#include "simulation/shot_evaluation.h"
#include "simulation/shot_record.h"

namespace {

// Shared by the file because the trace hook is a plain function with nowhere else to keep its
// results. It outlives a test, so a test that uses it clears it first.
std::vector<std::string> steps;
void NoteStep(const char* step) { steps.push_back(step); }

// Puts the process-wide platform state back to a known start before a test: queue, windows,
// registry, power calls and event counts. Each test names its own home folder, which is emptied so
// that preferences or profiles saved by an earlier run are not loaded again.
void FreshPlatform(const char* home) {
  SelectPlatformBackend(PlatformBackend::Headless);
  ResetMessageQueue();
  ResetWindowState();
  RegistryClear();
  PowerResetCalls();
  ResetEventCounts();
  const auto dir = std::filesystem::temp_directory_path() / home;
  std::filesystem::remove_all(dir);
  SetHostFolders(FELTMOOR_CONTENT_DIR, dir.string());
}

// Returns a marker for a value that is absent, so presence and content can be checked by one
// comparison. A stored 0 comes back as 0 and stays distinct from absent.
DWORD Timeout(const char* name) {
  DWORD v = 0;
  return RegistryPeek("ControlPanel\\Backlight", name, &v) ? v : 0xDEADBEEF;
}

}  // namespace

TEST(Shell, StartsUpAndShutsDownInItsOrder) {
  FreshPlatform("feltmoor_shell_order");
  // The two timeouts differ so that a restore which swapped them would fail the checks after
  // shutdown.
  RegistryPoke("ControlPanel\\Backlight", "BatteryTimeout", 30000);
  RegistryPoke("ControlPanel\\Backlight", "ACTimeout", 60000);
  steps.clear();
  // Installed before the window is created, because the start-up steps are traced while
  // CreateMainWindow runs.
  SetShellTraceHook(NoteStep);
  ASSERT_TRUE(RegisterMainWindowClass(nullptr));
  ASSERT_EQ(CreateMainWindow(nullptr, SW_SHOW), 1);
  EXPECT_EQ(appActive, 1) << "showing the window activates it";
  EXPECT_EQ(LastFullScreenState(), 0x2Au);
  EXPECT_EQ(Timeout("BatteryTimeout"), 1200000u);
  EXPECT_EQ(Timeout("ACTimeout"), 1200000u);
  // One signal covers both registry writes; the restore adds the second one counted after
  // shutdown.
  EXPECT_EQ(EventSetCount(u"BackLightChangeEvent"), 1);
  ASSERT_EQ(PowerCallCount(), 1);
  // Kept as a copy so that its handle can still be compared once the shutdown has recorded a
  // further power call.
  const PowerCall set = PowerCallAt(0);
  EXPECT_FALSE(set.release);
  EXPECT_STREQ(set.device, "BKL1:");
  EXPECT_EQ(set.state, D0);
  EXPECT_EQ(set.flags, 1u);
  EXPECT_FALSE(set.systemGiven);
  EXPECT_EQ(set.reserved, 0u);
  EXPECT_EQ(PowerRequirementsHeld(), 1);
  EXPECT_NE(graphicsDevice, nullptr);
  EXPECT_EQ(screenWidth, 176);
  EXPECT_EQ(screenHeight, 220);

  ShutdownApplication();
  // The exact step list, the two event signals and the two power calls checked below would all
  // grow if the teardown ran twice.
  ShutdownApplication();  // a second call does nothing
  // Compared whole, so a missing, extra or moved step fails. Profiles and preferences are saved
  // before the careers and roster are freed, and the backlight, overridden first, is restored
  // after the devices are deleted.
  const std::vector<std::string> expected = {
      "OverrideBacklightTimeouts", "GapiDevice", "LoadPreferences", "GraphicsDevice::Init", "InputEventSource",
      "GetFont", "AudioEngine::Open", "LoadSoundEffects", "CreateRoster", "StartGameClock", "LoadCareers",
      "LoadProfiles",
      // shutdown
      "AudioEngine::SetVolume", "StopMusic", "SaveProfiles", "SavePreferences", "FreeCareers", "DestroyRoster",
      "delete AudioEngine", "delete GraphicsDevice", "delete InputEventSource", "RestoreBacklightTimeouts",
      "GXCloseInput"};
  EXPECT_EQ(steps, expected);
  EXPECT_EQ(graphicsDevice, nullptr);
  EXPECT_EQ(Timeout("BatteryTimeout"), 30000u);
  EXPECT_EQ(Timeout("ACTimeout"), 60000u);
  EXPECT_EQ(EventSetCount(u"BackLightChangeEvent"), 2);
  ASSERT_EQ(PowerCallCount(), 2);
  EXPECT_TRUE(PowerCallAt(1).release);
  // The release has to carry the handle the request returned, or the requirement would stay held.
  EXPECT_EQ(PowerCallAt(1).handle, set.handle);
  EXPECT_EQ(PowerRequirementsHeld(), 0);
  EXPECT_GE(GXGetSuspendCounts().closeInputs, 1);
  // The hook is global; left in place it would go on recording steps in later tests.
  SetShellTraceHook(nullptr);
}

// Only ACTimeout exists beforehand, so the restore has to write 45000 back to one value and delete
// the other. Without the power library no power call is recorded, yet the registry work and both
// event signals still happen.
TEST(Backlight, ValuesThatDidNotExistAreRemovedAndNothingHappensWithoutTheLibrary) {
  FreshPlatform("feltmoor_shell_backlight");
  RegistryPoke("ControlPanel\\Backlight", "ACTimeout", 45000);
  PowerSetLibraryPresent(false);
  OverrideBacklightTimeouts();
  EXPECT_EQ(Timeout("BatteryTimeout"), 1200000u);
  EXPECT_EQ(Timeout("ACTimeout"), 1200000u);
  RestoreBacklightTimeouts();
  EXPECT_EQ(Timeout("ACTimeout"), 45000u);
  EXPECT_EQ(Timeout("BatteryTimeout"), 0xDEADBEEFu) << "never written back with a value nobody read";
  EXPECT_EQ(PowerCallCount(), 0);
  EXPECT_EQ(EventSetCount(u"BackLightChangeEvent"), 2);
}

TEST(Shell, WindowProcedureTurnsMessagesIntoRecords) {
  FreshPlatform("feltmoor_shell_wndproc");
  SetDefaultKeyBindings();
  InputEvent record{0, 0, 0, 77};
  // The window procedure writes its record through pendingEvent, so aiming it at a local makes
  // each result visible. The messages are passed in directly, with no queue or real window
  // between.
  pendingEvent = &record;
  HWND w = nullptr;

  // Keys: lastKeyDown always; the record only while input capture is on.
  inputCaptureOn = 0;
  MainWindowProc(w, WM_KEYDOWN, '5', 1);
  EXPECT_EQ(lastKeyDown, static_cast<std::uint32_t>('5'));
  EXPECT_EQ(record.message, 0u);
  inputCaptureOn = 1;
  MainWindowProc(w, WM_KEYUP, '5', 1);
  EXPECT_EQ(record.message, static_cast<std::uint32_t>(WM_KEYUP));
  EXPECT_EQ(record.wParam, static_cast<std::uint32_t>('5'));

  // Stylus: low half 219 - window y, high half window x.
  record = InputEvent{};
  // The message packs x = 10 in the low half and y = 30 in the high half. The record swaps them
  // and flips y: 219 - 30 = 189 goes low and 10 goes high. On a 220-row screen, row 0 becomes 219
  // and row 219 becomes 0.
  MainWindowProc(w, WM_LBUTTONDOWN, MK_LBUTTON, 10 | 30 << 16);
  EXPECT_EQ(record.message, static_cast<std::uint32_t>(WM_LBUTTONDOWN));
  EXPECT_EQ(record.lParam, static_cast<std::uint32_t>((219 - 30) | 10 << 16));
  inputCaptureOn = 0;
  record = InputEvent{};
  MainWindowProc(w, WM_MOUSEMOVE, 0, 10 | 30 << 16);
  EXPECT_EQ(record.message, 0u);

  // Timer ticks: nothing while inactive; a record, or a held bound key, while active.
  MainWindowProc(w, WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_EQ(appActive, 0);
  EXPECT_TRUE(PanelSuspended());
  MainWindowProc(w, WM_TIMER, kShellTimerId, 0);
  EXPECT_EQ(record.message, 0u);
  MainWindowProc(w, WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_EQ(appActive, 1);
  EXPECT_FALSE(PanelSuspended());
  // The test last set capture to 0, for the stylus move, so this tick shows that timer records
  // depend on the shell being active and not on capture.
  MainWindowProc(w, WM_TIMER, kShellTimerId, 0);
  EXPECT_EQ(record.message, static_cast<std::uint32_t>(WM_TIMER));
  EXPECT_EQ(record.wParam, static_cast<std::uint32_t>(kShellTimerId));

  // Two bound keys held: the later entry in the table wins, on every tick.
  const UINT early = keyBindings.key[KeyZoomOut], late = keyBindings.key[KeyTipLeft];  // entries 13 and 18
  ASSERT_NE(early, 0u);
  ASSERT_NE(late, 0u);
  // The later table entry is pressed first. If the most recent press won, the ticks below would
  // report the early key, so this order proves that table position decides.
  PostMessageW(nullptr, WM_KEYDOWN, late, 1);
  PostMessageW(nullptr, WM_KEYDOWN, early, 1);
  MSG m;
  // The messages are taken from the queue but not dispatched, so the tick learns of the held keys
  // from the platform's key state and not from key-downs the procedure has seen.
  GetMessageW(&m, nullptr, 0, 0);
  GetMessageW(&m, nullptr, 0, 0);
  // The record is cleared between the ticks, so the second pass shows that a held key repeats.
  for (int tick = 0; tick < 2; ++tick) {
    record = InputEvent{};
    MainWindowProc(w, WM_TIMER, kShellTimerId, 0);
    EXPECT_EQ(record.message, static_cast<std::uint32_t>(WM_KEYDOWN));
    EXPECT_EQ(record.wParam, late);
  }
  // Pointer-button codes never read as held keys.
  for (int code = 0; code <= 4; ++code) EXPECT_EQ(GetAsyncKeyState(code), 0);

  // A result of 1 says the cursor message was dealt with; a hit-test code other than the client
  // area gets 0.
  EXPECT_EQ(MainWindowProc(w, WM_SETCURSOR, 0, HTCLIENT), 1);
  EXPECT_EQ(MainWindowProc(w, WM_SETCURSOR, 0, 2), 0);
  // The local record is about to go out of scope, and a later message must not be written through
  // a pointer to it.
  pendingEvent = &discardedEvent;
}

TEST(Shell, InputWithNobodyWaitingIsDropped) {
  FreshPlatform("feltmoor_shell_wait");
  // Keys reach a record only while capture is on, so the state is set here and not left to
  // whatever an earlier test ended with.
  inputCaptureOn = 1;
  appActive = 1;
  ASSERT_TRUE(RegisterMainWindowClass(nullptr));
  mainWindow = CreateWindowExW(0, u"FMM", u"Feltmoor", WS_VISIBLE, 0, 0, 176, 220, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(mainWindow, nullptr);
  // Delivered while nobody waits: into the sink.
  SendMessageW(mainWindow, WM_KEYUP, VK_LEFT, 1);
  // SendMessageW returns after the procedure has run, so the record can be checked at once. This
  // key is not handed to the wait that follows.
  EXPECT_EQ(discardedEvent.message, static_cast<std::uint32_t>(WM_KEYUP));
  // The wait hands out the next message and lets go of its record.
  PostMessageW(mainWindow, WM_KEYDOWN, VK_RETURN, 1);
  InputEvent record{};
  // The key is already queued, so the wait has something to return and does not block the test.
  WaitForInputEvent(&record, &record, nullptr);
  EXPECT_EQ(record.message, static_cast<std::uint32_t>(WM_KEYDOWN));
  EXPECT_EQ(record.wParam, static_cast<std::uint32_t>(VK_RETURN));
  // Without this reset, a message arriving after the wait would be written into a record its
  // caller may have discarded.
  EXPECT_EQ(pendingEvent, &discardedEvent);
}

TEST(MatchSession, LowestBallGamesGetTheirGameBall) {
  const struct {
    std::int16_t type;
    // The masks count balls from opposite ends: ball n is bit 15 - n in mask and bit n in aiMask.
    // For nine-ball that gives bit 6, 0x0040, and bit 9, 0x0200.
    std::uint32_t mask, aiMask;
    std::int32_t count;
  } kCases[] = {{GameNineBall, 0x0040, 0x0200, 9}, {GameSixBall, 0x0200, 0x0040, 6}, {GameTenBall, 0x0020, 0x0400, 10}};
  for (const auto& c : kCases) {
    // Cleared for each case so that a value left by the one before cannot pass the check.
    gameBallMask = aiGameBallMask = 0;
    rackBallCount = 0;
    gameType = c.type;
    SetGameBallMasks();
    EXPECT_EQ(gameBallMask, c.mask) << c.type;
    EXPECT_EQ(aiGameBallMask, c.aiMask) << c.type;
    EXPECT_EQ(rackBallCount, c.count) << c.type;
  }
  // Arbitrary values that must survive the call: eight-ball leaves all three variables as they
  // were.
  gameBallMask = 0x1234;
  aiGameBallMask = 0x5678;
  rackBallCount = 15;
  gameType = GameEightBall;
  SetGameBallMasks();
  EXPECT_EQ(gameBallMask, 0x1234u);
  EXPECT_EQ(aiGameBallMask, 0x5678u);
  EXPECT_EQ(rackBallCount, 15);
  EXPECT_STREQ(HallName(6), "Garage");
  EXPECT_STREQ(HallName(-1), "Garage");
  // A movie index past the end gives null, unlike a hall index, which falls back to a name, so a
  // caller has to test for it.
  EXPECT_EQ(MovieFileName(8), nullptr);
  EXPECT_STREQ(MovieFileName(7), "LoseM.avi");
}

namespace {
int pumpCalls = 0;
// A scripted source that has one key and then nothing more, ever.
void EndingPump(InputEvent* record, InputEvent*, InputEventSource* source) {
  ++pumpCalls;
  *record = InputEvent{};
  // The first call delivers a key; the next leaves the record empty and marks the source as ended.
  if (pumpCalls == 1) {
    record->message = WM_KEYUP;
    record->wParam = VK_LEFT;
    return;
  }
  source->inputEnded = 1;
}
}  // namespace

TEST(Dialog, ModalLoopEndsWhenItsInputEnds) {
  Dialog dialog;
  const Rect r{0, 0, 65536, 65536};
  dialog.Create(nullptr, nullptr, &r, u"", 0, kStyleVisible, 0, 1, 0);
  InputEventSource source;
  source.pump = EndingPump;
  dialog.eventSource = &source;
  pumpCalls = 0;
  // Two pumps are expected, one for the key, which does not close the dialog, and one that ends
  // the input. A loop that ignored inputEnded would hang here and not merely fail.
  EXPECT_EQ(dialog.RunModal(), kDialogNoCode);
  EXPECT_EQ(pumpCalls, 2);
  // Filled with non-zero values so that a message of 0 proves the ended source cleared the record.
  InputEvent e{1, 2, 3, 4};
  source.GetNextEvent(&e);
  EXPECT_EQ(e.message, 0u);
  EXPECT_EQ(pumpCalls, 2) << "an ended source is not pumped again";
}

TEST(MatchSession, EachHallLoadsItsTableSizeAndComesBackOut) {
  FreshPlatform("feltmoor_shell_halls");
  ASSERT_TRUE(RegisterMainWindowClass(nullptr));
  ASSERT_EQ(CreateMainWindow(nullptr, SW_SHOW), 1);
  sessionKind = SessionResumeInPlace;
  // Halls 0 to 2 have the small table and 3 to 5 the large one. Index 6 follows a large hall, so
  // dimensions left over from hall 5 would be caught when it falls back to 0.
  for (int hall : {0, 1, 2, 3, 4, 5, 6, -3}) {
    // Switched on before each load, so the zero checked below must come from LoadRoom.
    inputCaptureOn = 1;
    LoadRoom(hall);
    const int expected = hall >= 0 && hall < 6 ? hall : 0;  // any other index is the Garage
    const bool large = expected >= 3;
    EXPECT_EQ(roomIndex, expected) << hall;
    EXPECT_EQ(matchSetup.hall, expected) << hall;
    // Both tables are twice as long as they are wide: 0x267000 is 2 * 0x133800, and 0x200000 is 2
    // * 0x100000.
    EXPECT_EQ(tableHalfLength, large ? 0x267000 : 0x200000) << hall;
    EXPECT_EQ(tableHalfWidth, large ? 0x133800 : 0x100000) << hall;
    ASSERT_NE(tableModel, nullptr);
    EXPECT_EQ(tableModel->tableClass, large ? 1 : 0) << hall;
    EXPECT_EQ(inputCaptureOn, 0u) << hall;
    EXPECT_NE(musicStream, nullptr) << "the music runs again after the load";
    UnloadRoom();
    EXPECT_EQ(tableModel, nullptr);
    EXPECT_EQ(roomModel, nullptr);
    EXPECT_EQ(ballSprites[0], nullptr);
  }
  // The session kind is global and outlives the test, so it is changed from the value set for the
  // loads.
  sessionKind = SessionNewMatch;
  ShutdownApplication();
  EXPECT_EQ(musicStream, nullptr);
}
