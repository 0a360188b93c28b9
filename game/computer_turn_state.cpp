/*
 * Runs the computer's turn as a chain of phases, advancing at most one phase per idle event. Phase
 * 0 resets the aim and starts the search; when the poll reports a result, the glide (only with
 * ball in hand), the swing and the stroke act out computerShot on the cue ball and in match, and
 * phase 5 returns the shoot result. A movement has a Start function that records origin, distance
 * and time, and a Step function that works out the position from the clock and returns 1 at the
 * end. These records are shared globals, so Start must run before Step.
 */
#include "game/computer_turn_state.h"

#include "game/play_controller.h"
#include "game/preferences.h"
#include "game/run_log.h"
#include "scene/camera.h"
#include "scene/frame_composer.h"
#include "simulation/ball_table.h"
#include "simulation/computer_solvers.h"
#include "simulation/computer_turn.h"
#include "simulation/fixed_math.h"
#include "simulation/game_clock.h"
#include "simulation/match_state.h"
#include "simulation/racks.h"
#include "simulation/referee.h"

namespace {

struct Glide {
  std::int32_t x, z, dx, dz;
  std::uint32_t start;
} glide;

struct Swing {
  std::int32_t elevation, elevationDelta, angle, angleDelta;
  std::uint32_t start;
} swing;

struct Stroke {
  int phase;
  std::int32_t base, amplitude;
  std::uint32_t start;
} stroke;

// Progress grows by 3 for every 2 clock units, so 256 is reached after 171 units (171 * 3 / 2 =
// 256). The difference is unsigned: a start later than now becomes a huge value and counts as
// finished, and the cap also keeps d * 3 from overflowing.
std::int32_t Progress(std::uint32_t start) {
  const std::uint32_t d = GameTime() - start;
  return d > 0x10000000u ? 0x7FFFFFFF : static_cast<std::int32_t>(d * 3 / 2);
}

std::int32_t Eased(std::int32_t start, std::int32_t delta, std::int32_t p) {
  return start + FixMul16(delta, EaseFraction(p));
}

// A full turn is 0x40000. The result lies above -0x20000 and up to 0x20000 inclusive: 0x30000
// becomes -0x10000.
std::int32_t HalfTurnRange(std::int32_t a) {
  a &= 0x3FFFF;
  return a > 0x20000 ? a - 0x40000 : a;
}

}  // namespace

// Movement starts fast and slows towards the end: at p = 128 the result is 0x10000 - 128 * 128 =
// 49152, three quarters of the way at half the progress.
std::int32_t EaseFraction(std::int32_t p) {
  if (p >= 256) return 0x10000;
  if (p < 0) p = 0;
  const std::int32_t s = 256 - p;
  return 0x10000 - s * s;
}

void ResetComputerView(ComputerTurnState* state) {
  Camera* camera = state->RootCamera();
  if (!camera) return;
  const bool large = LargeHall(state->hall);
  if (preferences.adversaryView == 1) {
    state->lookAt[0] = 0;
    state->lookAt[1] = 2244608;
    // The sign of the look-at point depends only on whether viewYaw is zero, not on its size.
    state->lookAt[2] = state->viewYaw != 0 ? -6016164 : 6016164;
    camera->SetLookAt(state->lookAt);
    camera->SetDistance(large ? 1755904 : 255904);
    camera->yaw = state->viewYaw;
    camera->pitch = -16192;
  } else {
    state->lookAt[0] = state->lookAt[1] = state->lookAt[2] = 0;
    camera->SetLookAt(state->lookAt);
    camera->eyeOffset[0] = camera->eyeOffset[1] = 0;
    camera->yaw = -65536;
    camera->pitch = -65536;
    camera->SetDistance(large ? 15555904 : 13555904);
  }
  camera->Update();
  camera->Apply();
}

// ---------------------------------------------------------------------------

void StartCueBallGlide() {
  const TableBall& cue = tableBalls[kCueBall];
  glide = Glide{cue.position.x, cue.position.y, computerShot.spotX - cue.position.x,
                computerShot.spotY - cue.position.y, GameTime()};
}

int StepCueBallGlide() {
  const std::int32_t p = Progress(glide.start);
  TableBall& cue = tableBalls[kCueBall];
  // The last step writes the spot itself, so no rounding from the easing is left in the final
  // position.
  if (p >= 256) {
    cue.position.x = computerShot.spotX;
    cue.position.y = computerShot.spotY;
  } else {
    cue.position.x = Eased(glide.x, glide.dx, p);
    cue.position.y = Eased(glide.z, glide.dz, p);
  }
  cue.redraw = 1;
  return p >= 256 ? 1 : 0;
}

std::int32_t SwingHeading(std::int32_t x, std::int32_t z, bool strictlyPositiveZ) {
  std::int32_t a = static_cast<std::int32_t>(static_cast<std::int64_t>(ArcTan(x, z)) * 400 / 628);
  const bool far = strictlyPositiveZ ? z > 0 : z >= 1;
  // The added and the subtracted half turn differ by a full 0x40000, so after the mask both give
  // the same heading.
  if (far) a += x < 1 ? 0x20000 : -0x20000;
  return a & 0x3FFFF;
}

void StartAimSwing() {
  match.tipSide = -computerShot.tipSide;
  match.tipHeight = computerShot.tipHeight;
  swing.elevation = match.cueElevation;
  swing.elevationDelta = computerShot.elevation - swing.elevation;
  swing.angle = SwingHeading(savedMatch.aimDirection.x, savedMatch.aimDirection.y, false);
  std::int32_t target = static_cast<std::int32_t>(
      static_cast<std::int64_t>(ArcTan(-computerShot.aimX, -computerShot.aimY)) * 400 / 628);
  if (computerShot.aimY > 0) target += computerShot.aimX < 1 ? 0x20000 : -0x20000;
  target &= 0x3FFFF;
  // Folding the difference makes the cue turn the shorter way round: from 0x3F000 to 0x01000 the
  // raw difference is -0x3E000, which becomes +0x2000.
  swing.angleDelta = HalfTurnRange(target - swing.angle);
  swing.start = GameTime();
}

int StepAimSwing() {
  const std::int32_t p = Progress(swing.start);
  if (p < 256) {
    const std::int32_t a = Eased(swing.angle, swing.angleDelta, p);
    // During the sweep aimAngle stays half a turn from the heading and within 0 to 0x3FFFF; the
    // final step stores it in the signed half-turn range instead.
    match.aimAngle = (a - 0x20000) & 0x3FFFF;
    SinCosPair sc;
    SinCosFromTable(a, &sc);
    match.aimDirection = Vec3{sc.sin, 0, sc.cos};
    match.cueElevation = Eased(swing.elevation, swing.elevationDelta, p);
    return 0;
  }
  // The end values come straight from computerShot, so the shot does not depend on table or easing
  // rounding.
  match.cueElevation = computerShot.elevation;
  match.aimDirection = Vec3{-computerShot.aimX, 0, -computerShot.aimY};
  match.aimAngle = HalfTurnRange(swing.angle + swing.angleDelta - 0x20000);
  return 1;
}

void StartCueStroke() {
  stroke = Stroke{0, 3 << 16, match.shotSpeed / 16 - (2 << 16), GameTime()};
}

// Only the first half of the progress range is used, doubled into u: at p = 0 u is 256 and the cue
// is at base, at 128 u is 0 and it is at base + amplitude. One ease therefore takes 86 clock
// units.
int StepStrokeEase() {
  const std::int32_t p = Progress(stroke.start);
  if (p < 128) {
    const std::int32_t u = 2 * (128 - p);
    match.cueDistance = stroke.base + FixMul16(stroke.amplitude, 0x10000 - u * u);
    return 0;
  }
  match.cueDistance = stroke.base + stroke.amplitude;
  return 1;
}

// Measured with ScaledElapsed, unlike the eased strokes. At t = 5 a third of the amplitude is
// covered; the product is taken in 64 bits before the division so that it cannot overflow.
int StepFinalStroke() {
  const std::uint32_t t = ScaledElapsed() - stroke.start;
  if (t >= 15) {
    match.cueDistance = stroke.base + stroke.amplitude;
    return 1;
  }
  // A straight run from the drawn cue to the strike over the 15 units.
  match.cueDistance =
      stroke.base + static_cast<std::int32_t>(static_cast<std::int64_t>(stroke.amplitude) * static_cast<std::int32_t>(t) / 15);
  return 0;
}

// Each finished ease sets up the next one from where the cue stopped. In units of 0x10000 and with
// s = 4, the cue goes from 3 to 5, forward to 2, back to 5, and the last stroke ends at 1. The
// speed is read again at each step, so match.shotSpeed must not change during the stroke.
int StepCueStroke() {
  const std::int32_t s = match.shotSpeed / 16;
  switch (stroke.phase) {
    case 0:
    case 1:
    case 2:
      if (!StepStrokeEase()) return 0;
      if (stroke.phase == 0) {
        stroke.base = s + 0x10000;
        stroke.amplitude = 0x10000 - s;
      } else if (stroke.phase == 1) {
        stroke.base = 2 << 16;
        stroke.amplitude = s - 0x10000;
      } else {
        stroke.base = s + 0x10000;
        stroke.amplitude = -s;
      }
      ++stroke.phase;
      stroke.start = GameTime();
      return 0;
    case 3:
      // A pause of the clock, then the last forward stroke.
      PauseGameClock();
      // From here on start holds a ScaledElapsed value; the GameTime value stored before it
      // belongs to another clock and would give a meaningless t.
      stroke.start = ScaledElapsed();
      stroke.phase = 4;
      return 0;
    default:
      return StepFinalStroke();
  }
}

// ---------------------------------------------------------------------------

std::uint32_t ComputerTurnState::OnIdle(const InputEvent&) {
  Camera* camera = RootCamera();
  if (camera) camera->matrixChanged = camera->viewChanged = 1;
  switch (Phase()) {
    case 0:
      for (int i = 0; i < 3; ++i) match.viewAxes[i] = Vec3{0, 0, 0};
      match.viewAxes[0].x = match.viewAxes[1].h = match.viewAxes[2].y = -kUnitOne;
      match.aimDirection = Vec3{0, 0, 0};
      match.aimAngle = 0;
      match.cueElevation = 768;
      match.tipSide = match.tipHeight = 0;
      match.cueDistance = 2 << 16;
      match.tipDepth = 4096;
      turnCueX = tableBalls[kCueBall].position.x;
      turnCueY = tableBalls[kCueBall].position.y;
      SetPhase(1);
      StartComputerTurn();
      break;
    case 1:
      if (PollComputerTurn()) {
        const bool inHand = (match.flags & ShotBallInHand) != 0;
        LogLine("computer_turn")
            .Int("polls", computerTurnStats.polls)
            .Int("lookAheadShots", computerTurnStats.lookAheadShots)
            .Bool("ballInHand", inHand);
        // The stroke takes its length from match.shotSpeed, so the speed has to be in place before
        // phase 4 begins.
        match.shotSpeed = computerShot.speed;
        cueStickShown = 0;
        if (inHand) {
          SetPhase(2);
          StartCueBallGlide();
        } else {
          SetPhase(3);
          StartAimSwing();
        }
      }
      // Takes back the flag raised at the top, so an event spent thinking leaves only
      // matrixChanged set.
      if (camera) camera->viewChanged = 0;
      break;
    case 2:
      if (StepCueBallGlide()) {
        SetPhase(3);
        StartAimSwing();
      }
      break;
    case 3:
      cueStickShown = 1;
      if (StepAimSwing()) {
        SetPhase(4);
        StartCueStroke();
      }
      break;
    case 4:
      if (StepCueStroke()) SetPhase(5);
      break;
    case 5:
      cueStickShown = 0;
      SaveTableState();
      BeginShotJudgement();
      computerCall = computerCandidate;
      return kResultShoot;
    // Goes straight to the stroke, with no search and no swing, using the speed and aim already in
    // match.
    case 6:
      SetPhase(4);
      StartCueStroke();
      break;
    default: break;
  }
  return kResultNothing;
}

std::uint32_t ComputerTurnState::OnCancelRequest(const InputEvent&) { return kResultAccepted; }
std::uint32_t ComputerTurnState::OnCommandRequest(const InputEvent&) { return kResultAccepted; }
std::uint32_t ComputerTurnState::OnFinishRequest(std::uint32_t) { return kResultAccepted; }
