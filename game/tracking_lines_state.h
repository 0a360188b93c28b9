// The predicted paths of the balls while aiming in practice. Until they are
// drawn this is a plain input state the controller feeds while they are on.
#pragma once

#include "game/input_state.h"

class TrackingLinesState : public InputState {
 public:
  // Starts the prediction again from the present table and aim.
  void Restart() {}
};
