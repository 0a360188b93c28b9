// Watching the shot: the running shot (or the instant replay) steps once per
// event that brought nothing else, so the 21 ms timer keeps it moving.
#pragma once

#include "game/input_state.h"

class ShotInProgressState : public InputState {
 public:
  // Step results: 0 nothing new, 1 a new frame, -1 the end.
  using StepFunction = int (*)();
  using FinishFunction = void (*)();

  ShotInProgressState();

  // 0 nothing new; 3 still moving; 5 finished (after a replay the table as
  // it stood before the replay).
  std::uint32_t OnIdle(const InputEvent& e) override;
  // A pending command (zip to end): the shot is played to its end at once,
  // a replay ends at once; answers 0x8001.
  std::uint32_t OnCancelRequest(const InputEvent& e) override;
  std::uint32_t OnCommandRequest(const InputEvent& e) override;
  std::uint32_t OnFinishRequest(std::uint32_t result) override;

  std::uint8_t replay = 0;
  // The shot driver (tests put their own in).
  StepFunction advanceShot;
  StepFunction advanceReplay;
  FinishFunction finishShot;
  FinishFunction restoreTable;

 private:
  std::uint32_t FinishAtOnce();
};
