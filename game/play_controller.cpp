// The play loop of one match and the states it owns.
#include "game/play_controller.h"

#include "engine/audio/audio_engine.h"
#include "engine/graphics/graphics_device.h"
#include "engine/ui/scroll_bar.h"
#include "game/aim_state.h"
#include "game/computer_turn_state.h"
#include "game/key_map_overlay.h"
#include "game/placement_states.h"
#include "game/play_log.h"
#include "game/preferences.h"
#include "game/shot_state.h"
#include "game/tracking_lines_state.h"
#include "game/view_states.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "scene/camera.h"
#include "scene/frame_composer.h"
#include "scene/scene_inputs.h"
#include "simulation/game_clock.h"
#include "simulation/match_state.h"
#include "simulation/racks.h"
#include "simulation/referee.h"
#include "simulation/shot_record.h"
#include "simulation/shot_run.h"

namespace {

// Distances are fixed-point with 16 fraction bits, so this is 40 whole units, stored as 2621440.
constexpr std::int32_t kStandardDistance = 40 << 16;
constexpr std::uint32_t kOpeningFlightMs = 4000;
constexpr std::uint32_t kLaterFlightMs = 1500;

}  // namespace

PlayController::PlayController() {}

// The order follows ownership. playCamera may alias camera, so it is cleared along with it rather
// than left dangling. Once the panel exists it owns the sliders, and deleting them separately
// would free them twice; they are deleted by hand just when no panel was made.
PlayController::~PlayController() {
  delete keyMap;
  delete camera;
  if (playCamera == camera) playCamera = nullptr;
  camera = nullptr;
  if (panel) {
    delete panel;  // the sliders are its children
  } else {
    delete elevationSlider;
    delete powerSlider;
  }
  if (device) {
    device->ReleaseImage(barImage);
    device->ReleaseImage(barImageSelected);
  }
  // The children go with the base.
}

std::uint32_t PlayController::OnCommand(const InputEvent& event) {
  // The id sits in the low 16 bits of wParam; the upper half is masked off before the range test.
  const std::uint32_t id = event.wParam & 0xFFFF;
  if ((id >= 1 && id <= 7) || (id >= 10 && id <= 18)) return CommandResult(id);
  return kResultNothing;
}

void PlayController::CreateStates() {
  // Init runs before AddChild, so a state has its owner, device, audio and input source by the
  // time it joins the list. A state the list refuses has no other owner and is deleted here.
  auto add = [this](InputState* s) {
    s->Init(this, device, audio, fetch);
    if (!AddChild(s)) {
      delete s;
      return false;
    }
    return true;
  };
  idle = new InputState();
  aim = new AimState();
  orbit = new OrbitViewState();
  zoom = new ZoomState();
  moveView = new MoveViewState();
  ballInHand = new BallInHandState();
  freeMove = new FreeBallMoveState();
  shot = new ShotInProgressState();
  computerTurn = new ComputerTurnState(hall);
  tracking = new TrackingLinesState();
  flight = new CameraFlightState();
  callPocket = new CallPocketState(0);
  InputState* states[12] = {idle, aim, orbit, zoom, moveView, ballInHand, freeMove, shot, computerTurn,
                            tracking, flight, callPocket};
  for (InputState* s : states) {
    if (!add(s)) {
      // A list that cannot grow leaves the controller without that state:
      // the loop then has nothing to run, so it ends at once.
      quit = 1;
    }
  }
  if (quit) {
    idle = aim = nullptr;
  }
  previous = idle;
}

bool PlayController::ComputerToShoot() const { return playMode == PlayVsComputer && match.shooter == 1; }
bool PlayController::PracticeGame() const { return playMode == PlayPractice; }
bool PlayController::BallInHand() const { return (match.flags & ShotBallInHand) != 0; }
bool PlayController::Busy() const { return ComputerToShoot() || shotInProgress || replayRunning || reRunRequested; }

std::int32_t PlayController::PowerSliderSpeed() const {
  const std::int32_t pos = powerSlider ? powerSlider->GetPos() : 0;
  // Position 99 maps to the full speed of 640 << 16. The product needs 64 bits: from position 52
  // upward it no longer fits in 32. Position 70 gives 29656694, about 452.5 units.
  return static_cast<std::int32_t>(std::int64_t{pos} * (640 << 16) / 99);
}

void PlayController::SetSlidersFrom(std::int32_t speed, std::int32_t elevation) {
  if (powerSlider) powerSlider->SetPos(static_cast<std::int32_t>(std::int64_t{speed} * 99 / (640 << 16)), 0);
  // One elevation step is 768 angle units, so an elevation of 7680 puts the slider at 10. The
  // division drops any remainder.
  if (elevationSlider) elevationSlider->SetPos(elevation / 768, 0);
}

int PlayController::RunSession(int openingMode) {
  keyMap = new KeyMapOverlay();
  keyMap->Build(device, source);
  CreateStates();
  // Nothing below may run with a state missing, so the session ends before the button bar and the
  // panel are made.
  if (quit) return 0;
  LoadButtonBar();
  CreateHudWindows();
  shotStarted = shotTaken = 0;
  loopTick = GetTickCount();
  barArmed = 1;
  orbit->ResetView(1);

  if (openingMode == 0) RackBalls(gameType);
  rotationGame = gameType >= GameNineBall && gameType <= GameTenBall ? 1 : 0;
  BeginShotJudgement();
  if (camera) camera->pitchFollowsCue = 0;

  if (ComputerToShoot()) {
    current = computerTurn;
    ExecuteCommand(CommandComputerTurn);
    previous = aim;
    slidersShown = 0;
    trackingWanted = trackingShown = 0;
    // A new game still has to start its first turn; in the other modes the match carries on with
    // the turn it already had.
    if (openingMode == 0) StartTurn();
  } else if (openingMode == 0) {
    // The opening view from beyond the foot end; the flight then brings the
    // camera round behind the cue ball.
    aim->aimYaw = 0;
    match.aimAngle = 0;
    current = aim;
    aim->Enter(true);
    // A large hall raises the eye by 3000000 and moves the camera back by a further 1500000, both
    // in the 16-bit fixed-point scale.
    const bool large = LargeHall(hall);
    if (camera) {
      camera->eyeOffset[1] = large ? 3511808 : 511808;
      orbit->orbitLookAt[0] = 0;
      orbit->orbitLookAt[1] = 744608;
      orbit->orbitLookAt[2] = -6016164;
      // The mask wraps yaw into 0 to 262143; the 0x20000 set further down is the middle of that
      // range.
      camera->yaw &= 0x3FFFF;
      camera->SetLookAt(orbit->orbitLookAt);
      camera->SetDistance(large ? 7555904 : 6055904);
      camera->yaw = 0x20000;
      camera->Update();
      camera->Apply();
    }
    viewSide = 0;
    // This longer time covers the opening alone. It is set before StartTurn, and the shorter time
    // replaces it once the opening is set up.
    flightMs = kOpeningFlightMs;
    slidersShown = 0;
    trackingWanted = trackingShown = 0;
    if (powerSlider) powerSlider->SetPos(70, 0);
    current = previous = aim;
    // The result is dropped, so the call counts just for its effect on the generator.
    NextRandom();
    match.shooter = 0;
    StartTurn();
  } else if (openingMode == 1) {
    SetFixedView();
    shotTaken = 1;
    current = idle;
    previous = moveView;
    cueStickShown = 1;
    MapButtons(CommandMoveView);
    trackingWanted = trackingShown = 1;
    SetSlidersFrom(savedMatch.shotSpeed, savedMatch.cueElevation);
  } else {
    shotTaken = 1;
    // The mask keeps the index within the two-element per-player arrays.
    const int s = match.shooter & 1;
    aim->rememberedDistance = playerDistance[s];
    aim->rememberedPitch = playerPitch[s];
    current = aim;
    aim->EnterKeepingAngle();
    SetSlidersFrom(savedMatch.shotSpeed, savedMatch.cueElevation);
    slidersShown = 0;
    trackingWanted = trackingShown = 0;
    current = previous = aim;
  }
  MapButtons(lastCommand);
  flightMs = kLaterFlightMs;
  while (!quit) RunPass();
  return 0;
}

// A pass serves either the pending command or one fetched event, never both, so no input is
// fetched while a command waits. The current state's result is then acted on, and the frame is
// drawn last so that it shows the outcome.
void PlayController::RunPass() {
  if (inputCapture) *inputCapture = 1;
  std::uint32_t result = kResultNothing;
  if (pendingCommand >= 0) {
    const int id = pendingCommand;
    // Here the command id travels in the high half of wParam, unlike in OnCommand: id 16 is sent
    // as 0x100000.
    const InputEvent e{kMsgPendingCommand, static_cast<std::uint32_t>(id) << 16, 0, loopTick};
    if (shotInProgress) {
      trackingShown = trackingLinesShown = 0;
      // A shot under way sees the command before the current state does. If it accepts, the shot
      // is over at once and is judged, or the replay is wound up.
      if (ResultKind(shot->HandleEvent(e)) == kResultAccepted) {
        if (replayRunning || reRunRequested) {
          ResumeAfterReplay();
        } else {
          JudgeShotAndLog();
          StartTurn();
          shotInProgress = shotRunning = 0;
        }
      }
    }
    result = current->HandleEvent(e);
    // A command that is not accepted stays pending and is offered again on the next pass.
    if (ResultKind(result) == kResultAccepted) {
      // Cleared before the call, so a new request made while the command executes is not wiped
      // out.
      pendingCommand = -1;
      ExecuteCommand(id);
    }
  } else {
    InputEvent e{0, 0, 0, 0};
    // With no fetch function the event stays zero and is taken as the end of input.
    if (fetch) fetch(&e, &e, source);
    if (e.message == 0) {
      // The input has ended (only a scripted source ends): the match is left.
      quit = 1;
      return;
    }
    loopTick = GetTickCount();
    HandleRootInput(&e);
    // Assigned after the root handling, so it replaces whatever redraw flags that left. Each event
    // therefore starts as present-only, and the steps below ask for the scene when it has changed.
    redraw = kRedrawPresent;
    if (shotInProgress) {
      trackingShown = trackingLinesShown = 0;
      const std::uint32_t r = ResultKind(shot->HandleEvent(e));
      if (r == kResultShotFinished) {
        if (replayRunning || reRunRequested) {
          ResumeAfterReplay();
        } else {
          shotInProgress = shotRunning = 0;
          JudgeShotAndLog();
          StartTurn();
        }
      }
      if (r == kResultShotRunning || r == kResultShotFinished) redraw |= kRedrawScene;
      else redraw = kRedrawPresent;
    }
    result = current->HandleEvent(e);
  }
  if (match.flags & ShotMatchOver) quit = 1;
  if (trackingShown && (current == aim || current == freeMove || current == ballInHand || current == idle)) {
    // The slider is read before the tracking state runs, so the lines match the power now set.
    // During a stroke both steps are skipped and the saved speed holds.
    if (!aim->stroking) {
      savedMatch.shotSpeed = PowerSliderSpeed();
      const InputEvent e = current->lastEvent;
      tracking->HandleEvent(e);
    }
    // Marking the camera as changed makes the test further down request a full scene, which the
    // lines need in order to appear.
    if (camera) camera->matrixChanged = camera->viewChanged = 1;
  }
  switch (ResultKind(result)) {
    case kResultCommand: HandleCommandResult(static_cast<int>(ResultValue(result))); break;
    case kResultShoot: BeginShot(); break;
    case kResultResumeAim: ResumeAiming(); break;
    default: break;
  }
  // Replacing the present bit is harmless, because DrawFrame presents for any nonzero value.
  if (camera && (camera->matrixChanged || camera->viewChanged)) redraw = kRedrawScene;
  DrawFrame();
}

void PlayController::ResumeAfterReplay() {
  // Read first, since the flag is cleared below before the choice that depends on it.
  const bool wasReRun = reRunRequested != 0;
  current = aim;
  shotInProgress = shotRunning = 0;
  replayRunning = 0;
  reRunRequested = 0;
  shot->replay = 0;
  cueStickShown = 1;
  if (wasReRun) {
    JudgeShotAndLog();
    StartTurn();
  } else {
    // A plain replay changes no score, so the same shooter gets the stored view back and aims
    // again.
    const int s = match.shooter & 1;
    aim->rememberedDistance = playerDistance[s];
    aim->rememberedPitch = playerPitch[s];
    aim->Enter(false);
  }
}

// Requests are just recorded here; the next RunPass offers them to the current state and executes
// them.
void PlayController::HandleCommandResult(int id) {
  if (id >= 1 && id <= 4) {
    if (IsCommandAllowed(id)) pendingCommand = id;
  } else if (id == CommandZipToEnd) {
    if (audio) audio->Update();
    // During a camera flight, skipping means going straight to what follows it: calling a pocket
    // if one is due, otherwise aiming. Elsewhere the command is passed on as itself.
    pendingCommand = current == flight ? (pocketCallPending ? CommandCallPocket : CommandAim) : CommandZipToEnd;
  } else if ((id >= 6 && id <= 7) || (id >= 10 && id <= 19)) {
    if (IsCommandAllowed(id)) pendingCommand = id;
  }
}

void PlayController::BeginShot() {
  trackingShown = trackingLinesShown = 0;
  barArmed = 1;
  const int s = match.shooter & 1;
  // The view is stored before SetFixedView below can move the camera, and ResumeAiming and
  // ResumeAfterReplay give it back to the aim state.
  if (current == aim) {
    playerDistance[s] = preferences.userView == 1 ? kStandardDistance : aim->rememberedDistance;
    playerPitch[s] = aim->rememberedPitch;
  }
  // Saving comes before StartShot, so it captures the table as it stood before the shot.
  SaveTableState();
  shotStarted = shotTaken = 1;
  LogShotStart(pocketCallPending != 0);
  StartShot();
  shotInProgress = shotRunning = 1;
  // After a computer shot the camera stays where it is.
  if (current != computerTurn) SetFixedView();
  ExecuteCommand(CommandFollowShot);
  slidersShown = 0;
  // Cleared after StartShot, which still finds the elevation the shot was set up with.
  match.cueElevation = 0;
}

void PlayController::ResumeAiming() {
  shot->replay = 0;
  const int s = match.shooter & 1;
  aim->rememberedDistance = playerDistance[s];
  aim->rememberedPitch = playerPitch[s];
  current = previous = aim;
  // The argument depends on replayRunning, so this call must come before the flag is cleared.
  aim->Enter(!replayRunning);
  replayRunning = 0;
  reRunRequested = 0;
  if (camera) camera->viewChanged = 1;
  // The lines were hidden for the shot; the player's own choice, kept in trackingWanted, decides
  // whether they return.
  trackingShown = trackingLinesShown = trackingWanted;
  redraw |= kRedrawScene;
  if (trackingWanted) tracking->Restart();
}

void PlayController::DrawFrame() {
  if (redraw == 0) return;
  if (device) {
    device->BeginDraw();
    // The key map takes the place of the scene, so nothing is rendered beneath it even when the
    // scene bit is set.
    if (keyMapShown) {
      if (keyMap) keyMap->DrawOverlay();
    } else {
      if (redraw & kRedrawScene) {
        RenderFrame();
        ++scenesRendered;
      }
      if (current == callPocket && pocketCallPending) {
        // A selection outside 0 to 5 falls back to pocket 0, keeping the lookup within the six
        // indicators.
        const int i = callPocket->selected >= 0 && callPocket->selected < 6 ? callPocket->selected : 0;
        const std::int32_t x = callPocket->Indicator(i)[0], y = callPocket->Indicator(i)[1];
        // The marker reaches 3 pixels each way: an indicator at (100, 50) gives a box from (97,
        // 47) to (103, 53).
        const Rect box{x - 3, y - 3, x + 3, y + 3};
        device->FillRect(&box, 1, 0xFFE0);
      }
    }
    device->Present();
    device->EndDraw();
  }
  // Cleared even without a device, so old requests do not pile up.
  redraw = 0;
}
