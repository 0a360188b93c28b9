/*
 * Advances a shot or a replay by one step per idle event and cuts it short on request, with the
 * replay flag choosing which driver functions are called.
 */
#include "game/shot_state.h"

#include "simulation/racks.h"
#include "simulation/shot_run.h"

ShotInProgressState::ShotInProgressState()
    : advanceShot(AdvanceShot), advanceReplay(AdvanceReplay), finishShot(FinishShot), restoreTable(RestoreTableState) {}

std::uint32_t ShotInProgressState::OnIdle(const InputEvent&) {
  const int step = replay ? advanceReplay() : advanceShot();
  if (step == 0) return kResultNothing;
  if (step > 0) return kResultShotRunning;
  // Only a replay puts the table back; after a real shot the balls stay where they came to rest.
  if (replay) restoreTable();
  return kResultShotFinished;
}

std::uint32_t ShotInProgressState::FinishAtOnce() {
  if (replay) {
    restoreTable();  // a replay cut short leaves the table as it was before it
  } else {
    finishShot();
  }
  return kResultAccepted;
}

std::uint32_t ShotInProgressState::OnCancelRequest(const InputEvent&) { return FinishAtOnce(); }
std::uint32_t ShotInProgressState::OnCommandRequest(const InputEvent&) { return FinishAtOnce(); }
std::uint32_t ShotInProgressState::OnFinishRequest(std::uint32_t) { return FinishAtOnce(); }
