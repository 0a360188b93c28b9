// The computer opponent's turn. Until it plays, a match against the computer
// waits here at the computer's first turn.
#pragma once

#include <cstdint>

#include "game/input_state.h"

// The computer takes its turns (the re-run of its stroke with them).
constexpr bool kComputerTurnPlays = false;

class ComputerTurnState : public InputState {
 public:
  explicit ComputerTurnState(int hallIndex) : hall(hallIndex) {}
  int Phase() const { return words[0]; }
  void SetPhase(int phase) { words[0] = phase; }

  std::int32_t lookAt[3] = {0, 0, 0};
  std::int32_t viewYaw = 0;
  int hall = 0;
};

// The camera for the computer's turn: down the table from the end the view
// yaw faces, or from above, by the adversary-view preference.
void ResetComputerView(ComputerTurnState* state);
