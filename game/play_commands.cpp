// The play controller's commands: bound keys and button-bar presses turned
// into commands, the rules on when a command may run, and what each does.
#include "engine/audio/audio_engine.h"
#include "engine/graphics/graphics_device.h"
#include "engine/graphics/texture.h"
#include "engine/ui/push_button.h"
#include "engine/ui/scroll_bar.h"
#include "engine/ui/window.h"
#include "game/aim_state.h"
#include "game/careers.h"
#include "game/computer_turn_state.h"
#include "game/in_game_menu.h"
#include "game/placement_states.h"
#include "game/play_controller.h"
#include "game/play_log.h"
#include "game/preferences.h"
#include "game/shot_state.h"
#include "game/tracking_lines_state.h"
#include "game/view_states.h"
#include "platform/messages.h"
#include "scene/camera.h"
#include "scene/frame_composer.h"
#include "scene/scene_inputs.h"
#include "simulation/computer_turn.h"
#include "simulation/match_state.h"
#include "simulation/play_settings.h"
#include "simulation/racks.h"
#include "simulation/referee.h"
#include "simulation/shot_run.h"

namespace {

constexpr std::int32_t kStandardDistance = 40 << 16;
constexpr std::int32_t kOverheadEyeSmall = 10555904;  // 161.0703125
constexpr std::int32_t kOverheadEyeLarge = 13055904;  // 199.21728515625
constexpr std::int32_t kFixedViewHeight = 2244608;    // 34.25
constexpr std::int32_t kFixedViewEnd = 6016164;       // 91.79938
constexpr std::int32_t kFixedDistanceSmall = 255904;  // 3.90478515625
constexpr std::int32_t kFixedDistanceLarge = 1755904; // 26.79296875
constexpr std::int32_t kFixedPitch = -16192;
constexpr std::int32_t kScreenShortSide = 176;

// The key must fit one byte before it is compared, so 0x141 does not pass for a binding of 0x41.
bool Bound(int action, std::uint32_t key) { return (key & 0xFF) == key && keyBindings.key[action] == key; }

// Rewrites the event in place, leaving the command to whoever handles the event next. Some keys
// use this, while others call ExecuteCommand directly.
void MakeCommand(InputEvent* e, std::uint32_t id) {
  e->message = WM_COMMAND;
  e->wParam = id;
  e->lParam = 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Input before the current state.

void PlayController::HandleRootInput(InputEvent* e) {
  // Zero means that no press is being timed. The signed difference keeps the test right when the
  // tick counter wraps: tick 0x10 against deadline 0xFFFFFFF0 gives 32, which is past it.
  if (pressDeadline != 0 && static_cast<std::int32_t>(loopTick - pressDeadline) > 0) {
    // A button held past its time acts now, once.
    if (pressed >= 0) {
      highlighted = savedButton = mapping[pressed];
      // A button's command id is its mapping plus 10, so mapping 7 sends 17. The command replaces
      // the event that happened to arrive.
      MakeCommand(e, static_cast<std::uint32_t>(mapping[pressed] + 10));
    }
    pressDeadline = 0;
    // With no button pressed any more, the release that follows cannot send the command a second
    // time.
    pressed = -1;
    return;
  }
  const std::uint32_t key = e->wParam;
  if (e->message == WM_KEYDOWN) {
    redraw |= kRedrawScene;
    // While the camera flies to the aim view, the keys for aiming, replay, overhead, moving the
    // view and moving the ball are ignored, so that none of them replaces the flight halfway.
    const bool inFlight = current == flight;
    if (Bound(KeyInGameMenu, key)) {
      MakeCommand(e, CommandInGameMenu);
    } else if (Bound(KeyAimMode, key)) {
      if (!Busy() && current != aim && !inFlight) ExecuteCommand(CommandAim);
    } else if (Bound(KeyReplay, key)) {
      if (shotTaken && !inFlight) ExecuteCommand(CommandReRun);
    } else if (Bound(KeyZipToEnd, key)) {
      if (audio) audio->Update();
      MakeCommand(e, CommandZipToEnd);
    } else if (Bound(KeyMoveView, key)) {
      if (!Busy() && current != moveView && !inFlight) ExecuteCommand(CommandMoveView);
    } else if (Bound(KeyMoveBall, key)) {
      if ((BallInHand() || PracticeGame()) && !Busy() && current != ballInHand && !inFlight)
        ExecuteCommand(CommandMoveBall);
    } else if (Bound(KeyOverhead, key)) {
      if (!Busy() && !inFlight) MakeCommand(e, CommandOverhead);
    } else if (Bound(KeyShowControls, key)) {
      if (!Busy()) MakeCommand(e, CommandShowKeyMap);
    } else if (Bound(KeyTrackingLines, key)) {
      // lastTrackingToggle is renewed on each press event, also on those ignored here. A held key
      // that repeats faster than the interval therefore toggles once and not over and over.
      if (e->time - lastTrackingToggle > kTrackingToggleMs) {
        // Outside practice the key does not change the wish; it only brings what is shown back in
        // line with it.
        if (PracticeGame()) trackingWanted ^= 1;
        trackingShown = trackingLinesShown = trackingWanted;
        if (trackingShown) tracking->Restart();
      }
      lastTrackingToggle = e->time;
    }
    return;
  }
  if (e->message == WM_KEYUP) {
    // The overhead view and the key map last as long as their key is held: the press opens them
    // and this release closes them.
    if (Bound(KeyOverhead, key)) {
      if (!Busy()) MakeCommand(e, CommandLeaveOverhead);
    } else if (Bound(KeyShowControls, key)) {
      if (!Busy()) MakeCommand(e, CommandHideKeyMap);
    }
    return;
  }
  if ((e->message == WM_MOUSEMOVE && (e->wParam & 1)) || e->message == WM_LBUTTONDOWN || e->message == WM_LBUTTONUP)
    HandleButtonBarPointer(e);
}

// Setting message to 0 marks a pointer event as used by the bar, so that it does not also act on
// the table. Events off the bar keep their message.
void PlayController::HandleButtonBarPointer(InputEvent* e) {
  const int index = ButtonIndexAt(EventX(*e), EventY(*e));
  if (e->message == WM_MOUSEMOVE) {
    // While a stroke is under way the pointer may cross the bar: its moves are left for the aim
    // state.
    if (aim->stroking || !barArmed) return;
    if (index >= 0) e->message = 0;
    else highlighted = savedButton;
    return;
  }
  if (e->message == WM_LBUTTONDOWN) {
    if (index < 0) return;
    pressed = index;
    savedButton = highlighted;
    highlighted = mapping[index];
    e->message = 0;
    pressDeadline = loopTick + kButtonPressMs;
    // Zero is reserved for "no deadline", so a sum that wraps to exactly 0 is moved on by one.
    if (pressDeadline == 0) pressDeadline = 1;
    return;
  }
  pressDeadline = 0;
  barArmed = 1;
  // A stroke released over the bar still has to end, so the aim state gets the release directly
  // and no button acts.
  if (index >= 0 && aim->stroking) {
    aim->OnPointerUp(*e);
    // A button acts only when it is released where it was pressed; otherwise the highlight from
    // before the press returns.
    e->message = 0;
  } else if (index >= 0 && index == pressed) {
    MakeCommand(e, static_cast<std::uint32_t>(mapping[index] + 10));
  } else {
    highlighted = savedButton;
  }
  pressed = -1;
}

void PlayController::LayOutButtons(std::int32_t imageHeight) {
  const std::int32_t bottom = device ? device->shortSide : kScreenShortSide;
  for (int i = 0; i < kButtonCount; ++i) {
    Rect& r = buttons[i];
    // Edges are inclusive and neighbours share one column: button 0 ends at kButtonWidth - 1,
    // where button 1 begins. ButtonIndexAt searches upwards, so the lower button gets that column.
    r.left = kButtonWidth * i - (i > 0 ? 1 : 0);
    r.right = kButtonWidth * (i + 1) - (i == kButtonCount - 1 ? 2 : 1);
    r.top = bottom - imageHeight;
    r.bottom = imageHeight > 0 ? bottom : r.top - 1;  // no picture: no bar
  }
}

int PlayController::ButtonIndexAt(std::int32_t x, std::int32_t y) const {
  for (int i = 0; i < buttonCount; ++i) {
    const Rect& r = buttons[i];
    if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) return i;
  }
  return -1;
}

// Returns what the button does at present, not where it is. A disabled button gives
// kButtonDisabled, which differs from the -1 of a miss only if that constant does.
int PlayController::ButtonAt(std::int32_t x, std::int32_t y) const {
  const int i = ButtonIndexAt(x, y);
  return i < 0 ? -1 : mapping[i];
}

void PlayController::LoadButtonBar() {
  if (device) {
    barImage = device->GetImage(u"ButtonBar.tga", u"", u"res.ark", kFormatArgb32, 1);
    barImageSelected = device->GetImage(u"ButtonBarS.tga", u"", u"res.ark", kFormatArgb32, 1);
  }
  // Comes after the pictures because the bar is as high as its picture. A missing picture, or one
  // without pixels, gives height 0, and then no point can hit a button.
  LayOutButtons(barImage && barImage->HasPixels() ? barImage->loadedHeight : 0);
  for (int i = 0; i < kButtonCount; ++i) mapping[i] = i;
}

void PlayController::CreateHudWindows() {
  // Laid out off the play view's way; nothing draws it. Its sliders hold
  // the elevation and the power the play states and the shot read.
  elevationSlider = new ScrollBar();
  powerSlider = new ScrollBar();
  if (device) {
    panel = new Window();
    const Rect whole{0, 0, 0x10000, 0x10000};
    if (panel->Create(device, nullptr, &whole, u"T", 0, 0, 0, 1000, 0)) {
      panel->SetFontByName(u"Small Fonts7", u"", u"res.ark");
      const Rect button{0, 0, 0x2000, 0x2000};
      struct PanelButton {
        const WCHAR* title;
        DWORD id;
      };
      const PanelButton buttons[5] = {{u"T", 1001}, {u"O", 1002}, {u"A", 1003}, {u"S", 1003}, {u"?", 1003}};
      for (const PanelButton& s : buttons) {
        if (s.id == 1001 && !PracticeGame()) continue;
        PushButton* b = new PushButton();
        // A button that could not be created is deleted here, and the loop goes on with the
        // others.
        if (!b->Create(device, panel, &button, s.title, 5, 0, 0, s.id, 0)) delete b;
      }
      const Rect bar{0, 0, 0x8000, 0x2000};
      if (!elevationSlider->Create(device, panel, &bar, u"", 5, 0, 0, 1004, 0) ||
          !powerSlider->Create(device, panel, &bar, u"", 5, 0, 0, 1005, 0)) {
        // Not in the panel: the controller keeps them.
        delete panel;
        panel = nullptr;
        elevationSlider = new ScrollBar();
        powerSlider = new ScrollBar();
      }
    } else {
      delete panel;
      panel = nullptr;
    }
  }
  // By now both sliders exist on every path, with a panel or without one, so they can be set
  // without a test.
  elevationSlider->SetRange(0, 90, 0);
  powerSlider->SetRange(0, 99, 0);
  elevationSlider->SetPos(match.cueElevation / 768, 0);
  // Full power, 640.0 in 16.16, is slider position 99; 320.0 gives 49, as the half is dropped. The
  // product is taken in 64 bits because 640.0 times 99 does not fit 32.
  powerSlider->SetPos(static_cast<std::int32_t>(std::int64_t{match.shotSpeed} * 99 / (640 << 16)), 0);
}

// ---------------------------------------------------------------------------
// Commands.

bool PlayController::IsCommandAllowed(int id) const {
  switch (id) {
    case CommandMoveBall:
      // Practice is asked first, so there the ball may be moved whoever is to shoot. In a real
      // game the computer's ball in hand is not offered to the player.
      if (PracticeGame()) return true;
      if (ComputerToShoot()) return false;
      return BallInHand();
    case CommandPickBall:
    case CommandInstantReplay: return PracticeGame();
    case CommandCallPocket: return PracticeGame() || pocketCallPending;
    default: return true;
  }
}

// Leaves cameraSaved alone. The callers test and set it, so that a second request for the overhead
// view does not store that view over the player's own.
void PlayController::SaveCamera() {
  if (!camera) return;
  for (int i = 0; i < 3; ++i) {
    savedLookAt[i] = camera->lookAt[i];
    savedEye[i] = camera->eyeOffset[i];
  }
  savedYaw = camera->yaw;
  savedPitch = camera->pitch;
}

void PlayController::RestoreCamera() {
  cameraSaved = 0;
  if (camera) {
    for (int i = 0; i < 3; ++i) {
      camera->lookAt[i] = savedLookAt[i];
      camera->eyeOffset[i] = savedEye[i];
    }
    camera->yaw = savedYaw;
    camera->pitch = savedPitch;
    camera->Update();
    camera->Apply();
    camera->matrixChanged = camera->viewChanged = 1;
  }
  // Aiming resumes where it was: the tip stays as it is.
  if (current == aim) {
    // The low bit picks the side. Each side has its own distance and pitch, so the view comes back
    // as the present shooter left it.
    const int s = match.shooter & 1;
    aim->rememberedDistance = playerDistance[s];
    aim->rememberedPitch = playerPitch[s];
    aim->Enter(false);
  }
  redraw |= kRedrawScene;
}

namespace {

// The camera straight above the table (the look-at's x and y, and the eye's,
// cleared).
void SetOverheadCamera(Camera* camera, int hall) {
  if (!camera) return;
  camera->lookAt[0] = camera->lookAt[1] = camera->lookAt[2] = 0;
  // A full turn is 0x40000, as the mask in SetFixedView shows, so -65536 is a quarter turn; as the
  // pitch it points the camera straight down.
  camera->yaw = -65536;
  camera->pitch = -65536;
  camera->eyeOffset[0] = camera->eyeOffset[1] = 0;
  camera->eyeOffset[2] = LargeHall(hall) ? kOverheadEyeLarge : kOverheadEyeSmall;
  camera->Update();
  camera->Apply();
  camera->matrixChanged = camera->viewChanged = 1;
}

}  // namespace

void PlayController::ShowTableFromAbove() {
  // If the overhead view is already on, the view saved for it is kept. Unlike CommandOverhead,
  // this changes the camera only and leaves the choice of state to the caller.
  if (!cameraSaved) {
    cameraSaved = 1;
    SaveCamera();
  }
  SetOverheadCamera(camera, hall);
  redraw |= kRedrawScene;
}

// Switches the current state and settles the camera, then lets MapButtons fit the bar to the
// result. It does not ask IsCommandAllowed, so callers must check beforehand. Commands can nest:
// the menu and the instant replay reach StartTurn, which runs another command before MapButtons is
// called here, and lastCommand then holds the inner id.
void PlayController::ExecuteCommand(int id) {
  LogCommand(id);
  lastCommand = id;
  const int s = match.shooter & 1;
  switch (id) {
    case CommandInGameMenu:
      RunInGameMenu();
      redraw |= kRedrawScene;
      if (camera) camera->viewChanged = 1;
      break;
    case CommandOverhead:
      if (!cameraSaved) {
        cameraSaved = 1;
        // The state to return to is kept here, while idle takes over so that input does not aim or
        // move anything from above. A repeated command must not get this far, or previous would
        // become idle.
        previous = current;
        current = idle;
        SaveCamera();
        SetOverheadCamera(camera, hall);
        redraw |= kRedrawScene;
      }
      break;
    case CommandLeaveOverhead:
      // Idle is no state to return to, since nothing would answer the player, so aiming takes its
      // place.
      if (previous == idle) previous = aim;
      // Set before RestoreCamera, which enters aiming again only if it finds aim as the current
      // state.
      current = previous;
      if (cameraSaved) RestoreCamera();
      if (current == aim) controlMode = BallInHand() ? ControlAimBallInHand : ControlAim;
      break;
    case CommandShowKeyMap:
    case CommandHideKeyMap:
      keyMapShown = id == CommandShowKeyMap ? 1 : 0;
      redraw |= kRedrawScene;
      if (camera) camera->viewChanged = 1;
      break;
    case CommandMoveBall:
      cueStickShown = 1;
      current = ballInHand;
      controlMode = ControlMoveBall;
      redraw |= kRedrawScene;
      if (camera) camera->viewChanged = 1;
      break;
    case CommandAim:
      if (cameraSaved) RestoreCamera();
      // Leaving the zoom hands its distance to the aim view. The side also keeps it for later
      // turns, unless userView is 1, when its stored distance goes back to the standard 40.0.
      if (current == zoom) {
        aim->rememberedDistance = zoom->distance;
        playerDistance[s] = preferences.userView == 1 ? kStandardDistance : zoom->distance;
      } else {
        aim->rememberedDistance = playerDistance[s];
        aim->rememberedPitch = playerPitch[s];
      }
      current = previous = aim;
      // False leaves the tip where it is, as in RestoreCamera. A replay needs that, because its
      // tip has just been copied from savedMatch.
      aim->Enter(!replayRunning);
      ballInHand->moving = 0;
      freeMove->moving = 0;
      controlMode = BallInHand() ? ControlAimBallInHand : ControlAim;
      redraw |= kRedrawScene;
      if (camera) camera->viewChanged = 1;
      break;
    case CommandZoom:
      if (cameraSaved) RestoreCamera();
      // previous is left alone, so CommandBack leads from the zoom to the state before it. The
      // commands that move or turn the view set both, which makes them places to come back to.
      current = zoom;
      // The zoom starts from the distance the camera has.
      if (camera) zoom->distance = camera->eyeOffset[2];
      break;
    case CommandMoveView:
      if (cameraSaved) RestoreCamera();
      current = previous = moveView;
      controlMode = ControlMoveView;
      redraw |= kRedrawScene;
      if (camera) camera->viewChanged = 1;
      break;
    case CommandRotateView:
      if (cameraSaved) RestoreCamera();
      current = previous = orbit;
      break;
    case CommandPickBall:
      current = freeMove;
      ShowTableFromAbove();
      break;
    case CommandInstantReplay:
      cueStickShown = 0;
      replayRunning = 1;
      shot->replay = 1;
      // The replayed stroke needs the cue as it was for the original one, so tip, elevation, speed
      // and angle are copied back before StartReplay runs.
      match.tipSide = savedMatch.tipSide;
      match.tipHeight = savedMatch.tipHeight;
      match.cueElevation = savedMatch.cueElevation;
      match.shotSpeed = savedMatch.shotSpeed;
      match.aimAngle = savedMatch.aimAngle;
      aim->aimYaw = match.aimAngle;
      if (elevationSlider) elevationSlider->SetPos(match.cueElevation / 768, 0);
      StartReplay();
      shotInProgress = shotRunning = 1;
      shotStarted = 0;
      shotTaken = 1;
      StartTurn();
      // Follows StartTurn, whose commands choose a state and may place the camera, so that the
      // fixed view has the last word. The stick is hidden again for the same reason.
      SetFixedView();
      cueStickShown = 0;
      break;
    case CommandCallPocket:
      current = callPocket;
      ShowTableFromAbove();
      highlighted = 5;
      break;
    case CommandReRun:
      if (!kComputerTurnPlays) break;
      // A running search must stop before the phase is set to 6: AbandonComputerTurn acts only on
      // phases 1 to 5 and would no longer find it. The table is restored after that, over the cue
      // ball it put back.
      AbandonComputerTurn();
      shotInProgress = shotRunning = 0;
      // Tells StartTurn to go straight to aiming, without the flight or a new pocket call;
      // StartTurn clears it again.
      reRunRequested = 1;
      current = computerTurn;
      SetFixedView();
      RestoreTableState();
      computerTurn->SetPhase(6);
      shotTaken = 0;
      shotStarted = 1;
      cueStickShown = 1;
      break;
    case CommandBack:
      if (previous == idle) previous = aim;
      if (current == zoom) {
        aim->rememberedDistance = zoom->distance;
        playerDistance[s] = preferences.userView == 1 ? kStandardDistance : zoom->distance;
      } else {
        aim->rememberedDistance = playerDistance[s];
        aim->rememberedPitch = playerPitch[s];
      }
      current = previous;
      break;
    case CommandComputerTurn:
      current = computerTurn;
      computerTurn->SetPhase(0);
      computerTurn->viewYaw = computerViewYaw;
      ResetComputerView(computerTurn);
      if (camera) camera->viewChanged = 1;
      controlMode = ControlComputer;
      redraw |= kRedrawScene;
      break;
    case CommandFollowShot:
      stateAtShot = current;
      current = idle;
      break;
    case CommandFlightToAim: {
      // Worked out anew for each turn. It ends up set only for an 8-Ball player whose group is
      // cleared, and MapButtons then offers the call on button 5.
      pocketCallPending = 0;
      if (!PracticeGame()) {
        // In these four games the lowest ball is the one to aim at first; in the others the
        // nearest ball will do. Practice keeps the direction it had.
        if (gameType != GameNineBall && gameType != GameRotation && gameType != GameSixBall &&
            gameType != GameTenBall) {
          aim->AimAtNearestBall();
          if (gameType == GameEightBall && IsGroupCleared()) pocketCallPending = 1;
        } else {
          aim->AimAtLowestBall();
        }
      } else {
        aim->KeepDirection();
      }
      if (camera) {
        // The look-at point moves to the new target while the eye stays put, so the flight starts
        // from the view on screen and ends at this side's own distance and pitch.
        camera->MoveLookAtKeepEye(aim->target);
        const std::int32_t toEye[3] = {0, 0, playerDistance[s]};
        flight->Start(camera->eyeOffset, camera->pitch, camera->yaw, toEye, playerPitch[s], aim->aimYaw, loopTick,
                      loopTick + flightMs);
      }
      current = flight;
      break;
    }
    default: break;
  }
  MapButtons(id);
}

void PlayController::StartTurn() {
  // The computer is asked first, so its turn never passes through the pocket call or the flight,
  // not even after a replay.
  if (ComputerToShoot()) {
    ExecuteCommand(CommandComputerTurn);
    return;
  }
  if (!replayRunning && !reRunRequested) {
    pocketCallPending = gameType == GameEightBall && IsGroupCleared() ? 1 : 0;
    ExecuteCommand(pocketCallPending ? CommandCallPocket : CommandFlightToAim);
    // A normal turn starts with a centred tip. Practice keeps the last setting, so that a shot can
    // be tried again with the same spin.
    if (!PracticeGame()) match.tipSide = match.tipHeight = 0;
  } else {
    reRunRequested = 0;
    ExecuteCommand(CommandAim);
  }
  controlMode = BallInHand() ? ControlAimBallInHand : ControlAim;
}

void PlayController::SetFixedView() {
  if (!camera) return;
  // Brings the yaw into one full turn, also from below zero: -65536 becomes 0x30000. The half from
  // 0x10000 to 0x30000 then snaps to 0x20000 and the rest to 0, so the view ends on the side
  // nearer to the player's.
  const std::int32_t yaw = camera->yaw & 0x3FFFF;
  const bool fromFoot = yaw >= 0x10000 && yaw <= 0x30000;
  orbit->orbitLookAt[0] = 0;
  orbit->orbitLookAt[1] = kFixedViewHeight;
  orbit->orbitLookAt[2] = fromFoot ? -kFixedViewEnd : kFixedViewEnd;
  camera->yaw = fromFoot ? 0x20000 : 0;
  viewSide = fromFoot ? 3 : 0;
  camera->SetLookAt(orbit->orbitLookAt);
  camera->SetDistance(LargeHall(hall) ? kFixedDistanceLarge : kFixedDistanceSmall);
  camera->pitch = kFixedPitch;
  // Kept for CommandComputerTurn, which gives it to the computer's view, so that its turn is
  // watched from the same end.
  computerViewYaw = camera->yaw;
  camera->Update();
  camera->Apply();
}

void PlayController::MapButtons(int id) {
  if (id == CommandAim) highlighted = 1;
  if (id == CommandBack) {
    if (previous == aim) highlighted = 1;
    else if (previous == moveView) highlighted = 3;
    else if (previous == orbit) highlighted = 4;
  }
  const bool busy = Busy();
  for (int b = 1; b <= 4; ++b) mapping[b] = busy ? kButtonDisabled : b;
  // Moving the ball needs ball in hand or practice, so button 0 is decided apart from the next
  // four, which depend on Busy alone.
  mapping[0] = !busy && (BallInHand() || PracticeGame()) ? 0 : kButtonDisabled;
  if (PracticeGame()) {
    for (int b = 0; b <= 5; ++b) mapping[b] = busy ? kButtonDisabled : b;
    // The last button changes its meaning: 6 while shotStarted is set, otherwise 8 once a shot has
    // been taken, and disabled before the first one.
    mapping[6] = shotStarted ? 6 : shotTaken ? 8 : kButtonDisabled;
  } else {
    mapping[5] = kButtonDisabled;
    mapping[6] = shotTaken ? 8 : kButtonDisabled;
  }
  // Must come after both branches, since each of them writes button 5.
  if (pocketCallPending) mapping[5] = busy ? kButtonDisabled : 7;
  ballInHand->freePlacement = freeMove->freePlacement = PracticeGame() ? 1 : 0;
}

void PlayController::AbandonComputerTurn() {
  if (current != computerTurn) return;
  const int phase = computerTurn->Phase();
  // Only phases 1 to 5 have something to undo. Phase 0 is a turn that has just been set up, and
  // phase 6 belongs to the re-run.
  if (phase < 1 || phase > 5) return;
  // The search and the presentation stop; the table is as the turn found it.
  CancelComputerTurn();
  // Put back only after the cancel, so that nothing still running can move the ball again. The
  // position is the one the turn recorded.
  tableBalls[kCueBall].position.x = computerTurn->turnCueX;
  tableBalls[kCueBall].position.y = computerTurn->turnCueY;
  tableBalls[kCueBall].redraw = 1;
  computerTurn->SetPhase(0);
  cueStickShown = 0;
}

int PlayController::RunInGameMenu() {
  // The hook replaces the whole method, including the end of the computer's turn and the StartTurn
  // afterwards.
  if (runInGameMenu) return runInGameMenu(this);
  // Done before the modal menu opens, so that no search goes on behind it; StartTurn below begins
  // that turn afresh.
  AbandonComputerTurn();
  // Input capture is on just while the menu runs and is switched off again before play resumes.
  if (inputCapture) *inputCapture = 1;
  InGameMenu* menu = new InGameMenu();
  menu->Build(device, source, inCareer ? MenuCareer : MenuQuickPlay);
  const int result = menu->RunModal();
  delete menu;
  if (inputCapture) *inputCapture = 0;
  // A scripted source that has run out leaves the match.
  if (source && source->Ended()) quit = 1;
  StartTurn();
  return result;
}
