/*
 * Turns pointer and key events into a moved ball or a called pocket. For a ball, a press fixes
 * which ball and where the drag starts, each move hands the change since the last event to MoveBy,
 * and held arrows feed a growing step into the same method. MoveBy turns screen steps into table
 * steps through the camera, which then follows the ball. For a pocket, pointer and arrows both
 * change one selected indicator, and Call copies it into the game's state.
 */
#include "game/placement_states.h"

#include "scene/camera.h"
#include "scene/frame_composer.h"
#include "simulation/ball_motion.h"
#include "simulation/ball_table.h"
#include "simulation/match_state.h"
#include "simulation/referee.h"
#include "simulation/shot_record.h"
#include "simulation/table_geometry.h"

namespace {
constexpr std::int32_t kPlaceUnit = 2048;
// The largest step whose product with kPlaceUnit fits 32 bits: 0x7FFFFFFF / 2048 = 1048575.
constexpr std::int32_t kMaxPlaceStep = 0x7FFFFFFF / kPlaceUnit;
}  // namespace

std::int32_t BallInHandState::KeyStep(std::uint32_t t) {
  // Both divisions drop their remainder, so a key held for less than 300 gives no step, 300 gives
  // 1 * 3 = 3 and 900 gives 3 * 10 = 30. The 64-bit product is capped before it is narrowed.
  const std::uint64_t step = static_cast<std::uint64_t>(t / 300) * (t / 90);
  return step > static_cast<std::uint64_t>(kMaxPlaceStep) ? kMaxPlaceStep : static_cast<std::int32_t>(step);
}

void BallInHandState::MoveBy(std::int32_t dx, std::int32_t dy) {
  Camera* cam = RootCamera();
  if (!cam) return;
  auto clampStep = [](std::int32_t v) {
    return v > kMaxPlaceStep ? kMaxPlaceStep : v < -kMaxPlaceStep ? -kMaxPlaceStep : v;
  };
  const std::int32_t d[2] = {-clampStep(dx) * kPlaceUnit, clampStep(dy) * kPlaceUnit};
  std::int32_t turned[2];
  cam->RotateDelta(d, turned);
  std::int32_t mx = -turned[0], mz = -turned[1];
  TableBall& ball = tableBalls[selectedBall];
  if (selectedBall == kCueBall && (match.flags & ShotBehindHeadString) && mz >= 1) {
    // Up the table only as far as the head string.
    const std::int32_t limit = -(tableHalfLength / 2);
    // What is left up to the line. On the small table the line is at -0x100000, so a ball at
    // -0x110000 may go 0x10000 further and a longer step stops there. A ball at or past the line
    // can only move sideways or back.
    const std::int64_t room = std::int64_t{limit} - ball.position.y;
    if (room <= 0) {
      mz = 0;
    } else if (mz > room) {
      mz = static_cast<std::int32_t>(room);
    }
  }
  if (mx == 0 && mz == 0) return;
  const std::int32_t x0 = ball.position.x, y0 = ball.position.y;
  if (!MoveBallFreely(selectedBall, mx, mz)) return;
  // Measured from where the ball ended, not from the step asked for, so the camera stays with the
  // ball when the move was cut short.
  const std::int32_t pan[3] = {-(ball.position.x - x0), 0, -(ball.position.y - y0)};
  cam->Pan(pan);
}

std::uint32_t BallInHandState::OnPointerDown(const InputEvent& e) {
  match.verdict = VerdictNone;
  pointerX = EventX(e);
  pointerY = EventY(e);
  selectedBall = static_cast<std::uint8_t>(freePlacement ? BallNearestPoint(pointerX, pointerY) : kCueBall);
  aimLineBall = selectedBall;
  moving = 1;
  return 0;
}

std::uint32_t BallInHandState::OnPointerMove(const InputEvent& e) {
  const std::int32_t x = EventX(e), y = EventY(e);
  MoveBy(x - pointerX, y - pointerY);
  pointerX = x;
  pointerY = y;
  return 0;
}

std::uint32_t BallInHandState::OnPointerUp(const InputEvent&) {
  moving = 0;
  return CommandResult(19);
}

std::uint32_t BallInHandState::OnKeyDown(const InputEvent& e) {
  const std::int32_t s = KeyStep(hold.Down(e.time));
  switch (ArrowOf(e.wParam)) {
    case 0: MoveBy(s, 0); break;
    case 1: MoveBy(-s, 0); break;
    case 2: MoveBy(0, -s); break;
    case 3: MoveBy(0, s); break;
    default: break;
  }
  return 0;
}

std::uint32_t BallInHandState::OnKeyUp(const InputEvent& e) {
  hold.Up(e.time);
  return 0;
}

// ---------------------------------------------------------------------------

int CallPocketState::NearestIndicator(std::int32_t x, std::int32_t y) const {
  int best = 0;
  // Negative means that nothing has been measured yet, so the first indicator is always taken.
  std::int64_t bestDistance = -1;
  for (int i = 0; i < 6; ++i) {
    const std::int64_t dx = Indicator(i)[0] - x, dy = Indicator(i)[1] - y;
    const std::int64_t d = dx * dx + dy * dy;
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

void CallPocketState::Call() {
  calledEightPocket = kPocketOfIndicator[selected];
  if (rampingOpponent) {
    playerCall = ShotCandidate{};
    playerCall.kind = ShotPot;
    playerCall.pocket = kPocketOfIndicator[selected];
    playerCall.objectBall = 8;
  }
}

std::uint32_t CallPocketState::OnPointerDown(const InputEvent& e) {
  cueStickShown = 0;
  pointerX = EventX(e);
  pointerY = EventY(e);
  selected = NearestIndicator(pointerX, pointerY);
  Call();
  return 0;
}

std::uint32_t CallPocketState::OnPointerMove(const InputEvent&) { return 0; }

std::uint32_t CallPocketState::OnPointerUp(const InputEvent&) {
  cueStickShown = 1;
  if (Camera* cam = RootCamera()) cam->viewChanged = 1;
  return 0;
}

std::uint32_t CallPocketState::OnKeyDown(const InputEvent& e) {
  hold.Down(e.time);
  return 0;
}

std::uint32_t CallPocketState::OnKeyUp(const InputEvent& e) {
  hold.Up(e.time);
  const int arrow = ArrowOf(e.wParam);
  // A key that is no arrow keeps the selection, yet the call below is still made with it. Up from
  // indicator 0 leads to 5, which names pocket 4.
  if (arrow >= 0) selected = kMoves[selected][arrow];
  Call();
  cueStickShown = 1;
  if (Camera* cam = RootCamera()) cam->viewChanged = 1;
  return 0;
}
