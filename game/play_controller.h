// The play controller: the root of a match's input states. It owns the twelve
// child states, the camera, the key-map overlay, the invisible control panel
// whose sliders hold the shot power and the cue elevation, and the button
// bar, and it runs the play loop of one match (RunSession) until the match
// ends or the player leaves. It also turns bound keys and button-bar presses
// into commands, decides whether a command may run now, and executes it.
#pragma once

#include <cstdint>

#include "engine/graphics/rect.h"
#include "game/input_state.h"

class AimState;
class BallInHandState;
class CallPocketState;
class CameraFlightState;
class ComputerTurnState;
class FreeBallMoveState;
class KeyMapOverlay;
class MoveViewState;
class OrbitViewState;
class ScrollBar;
class ShotInProgressState;
class Texture;
class TrackingLinesState;
class Window;
class ZoomState;

enum CommandId : int {
  CommandInGameMenu = 1,
  CommandOverhead = 2,
  CommandLeaveOverhead = 3,
  CommandZipToEnd = 5,
  CommandShowKeyMap = 6,
  CommandHideKeyMap = 7,
  CommandMoveBall = 10,
  CommandAim = 11,
  CommandZoom = 12,
  CommandMoveView = 13,
  CommandRotateView = 14,
  CommandPickBall = 15,
  CommandInstantReplay = 16,
  CommandCallPocket = 17,
  CommandReRun = 18,
  CommandBack = 19,
  CommandComputerTurn = 32,
  CommandFollowShot = 33,
  CommandFlightToAim = 34,
};

// The overlay's mode captions the controller sets.
enum ControlModeValue : int {
  ControlAim = 2,
  ControlMoveView = 4,
  ControlMoveBall = 5,
  ControlAimBallInHand = 6,
  ControlComputer = 13,
};

constexpr int kButtonCount = 7;
constexpr int kButtonWidth = 46;
constexpr int kButtonDisabled = 9;  // the mapping of a button that does nothing
constexpr std::uint32_t kButtonPressMs = 110;
constexpr std::uint32_t kTrackingToggleMs = 250;

// Redraw flags: bit 0 present, bit 1 render the scene.
constexpr std::uint32_t kRedrawPresent = 1;
constexpr std::uint32_t kRedrawScene = 2;

class PlayController : public InputState {
 public:
  PlayController();
  ~PlayController() override;

  // Ids 1-7 and 10-18 become command requests; anything else nothing.
  std::uint32_t OnCommand(const InputEvent& event) override;

  // Runs the match (opening mode 0 new game, 1 continue after set-up,
  // 2 resumed) until it ends or the player leaves. Returns 0.
  int RunSession(int openingMode);
  void CreateStates();
  void DrawFrame();

  void HandleRootInput(InputEvent* event);
  void HandleButtonBarPointer(InputEvent* event);
  // The button under the turned screen point, or -1; ButtonAt gives its mapping.
  int ButtonIndexAt(std::int32_t x, std::int32_t y) const;
  int ButtonAt(std::int32_t x, std::int32_t y) const;
  void LoadButtonBar();
  // Lays the button rectangles along the bottom edge for a bar image height.
  void LayOutButtons(std::int32_t imageHeight);
  void ExecuteCommand(int id);
  bool IsCommandAllowed(int id) const;
  void StartTurn();
  void SetFixedView();
  void MapButtons(int id);
  void CreateHudWindows();
  int RunInGameMenu();
  // The computer's turn stops where it is (the menu, a re-run): its search
  // cancelled, the cue ball back where the turn found it.
  void AbandonComputerTurn();
  void SaveCamera();
  // The camera saved once (for RestoreCamera) and set above the table.
  void ShowTableFromAbove();
  void RestoreCamera();

  // The guard of the view keys: the computer's turn, a shot, an instant replay
  // or a re-run under way.
  bool Busy() const;
  bool ComputerToShoot() const;
  bool PracticeGame() const;
  bool BallInHand() const;
  // The power slider as a shot speed, and the sliders set from a match record.
  std::int32_t PowerSliderSpeed() const;
  void SetSlidersFrom(std::int32_t speed, std::int32_t elevation);

  // One pass of the loop: a pending command, or the next fetched event.
  void RunPass();
  // The shoot result of the current state: the shot starts.
  void BeginShot();
  // The shot state's end: the referee's verdict and the next turn.
  void EndShot();
  void ResumeAiming();
  // A finished instant replay or re-run: back to aiming (a re-run is judged again).
  void ResumeAfterReplay();
  // The command handling of a result 2.
  void HandleCommandResult(int id);

  std::uint8_t keyMapShown = 0;
  KeyMapOverlay* keyMap = nullptr;
  std::uint32_t redraw = 0;
  Texture* barImage = nullptr;
  Texture* barImageSelected = nullptr;
  int highlighted = 0;
  int pressed = -1;
  int savedButton = 0;
  Rect buttons[kButtonCount] = {};
  int buttonCount = kButtonCount;
  int buttonWidth = kButtonWidth;
  int mapping[kButtonCount] = {0, 1, 2, 3, 4, 5, 6};
  int pendingCommand = -1;
  std::int32_t playerDistance[2] = {27 << 16, 27 << 16};
  std::int32_t playerPitch[2] = {-800, -800};
  std::uint32_t lastTrackingToggle = 0;
  std::uint32_t loopTick = 0;
  std::uint8_t barArmed = 0;
  std::uint8_t quit = 0;
  std::uint8_t shotInProgress = 0;
  std::uint8_t trackingWanted = 0;
  std::uint8_t trackingShown = 0;
  std::uint8_t reRunRequested = 0;
  std::uint8_t replayRunning = 0;
  std::uint8_t rotationGame = 0;
  std::uint8_t cameraSaved = 0;
  std::uint8_t shotStarted = 0;
  std::uint8_t shotTaken = 0;
  std::uint8_t pocketCallPending = 0;
  std::uint32_t pressDeadline = 0;  // 0: no press pending
  int lastCommand = 0;
  std::int32_t computerViewYaw = 0;

  AimState* aim = nullptr;
  OrbitViewState* orbit = nullptr;
  ZoomState* zoom = nullptr;
  MoveViewState* moveView = nullptr;
  ShotInProgressState* shot = nullptr;
  BallInHandState* ballInHand = nullptr;
  FreeBallMoveState* freeMove = nullptr;
  CameraFlightState* flight = nullptr;
  ComputerTurnState* computerTurn = nullptr;
  CallPocketState* callPocket = nullptr;
  InputState* idle = nullptr;
  InputState* stateAtShot = nullptr;
  InputState* previous = nullptr;
  TrackingLinesState* tracking = nullptr;

  std::int32_t savedLookAt[3] = {0, 0, 0};
  std::int32_t savedEye[3] = {0, 0, 0};
  std::int32_t savedYaw = 0;
  std::int32_t savedPitch = 0;
  int hall = 0;
  std::uint32_t flightMs = 6000;

  // The control panel (never drawn): its sliders hold the elevation (0-90)
  // and the power (0-99).
  Window* panel = nullptr;
  ScrollBar* elevationSlider = nullptr;
  ScrollBar* powerSlider = nullptr;
  std::uint8_t slidersShown = 1;

  // Frames drawn with the scene rendered (for reports and benchmarks).
  std::uint32_t scenesRendered = 0;

  // The shell's input-capture switch, turned on at every pass (null: none).
  std::uint32_t* inputCapture = nullptr;

  // Where the in-game menu key leads until the menu exists: the end of the match.
  int (*runInGameMenu)(PlayController*) = nullptr;
};

// The large tables of halls 3-5.
inline bool LargeHall(int hall) { return hall >= 3; }
