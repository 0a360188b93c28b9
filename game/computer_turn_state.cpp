#include "game/computer_turn_state.h"

#include "game/play_controller.h"
#include "game/preferences.h"
#include "scene/camera.h"

void ResetComputerView(ComputerTurnState* state) {
  Camera* camera = state->RootCamera();
  if (!camera) return;
  const bool large = LargeHall(state->hall);
  if (preferences.adversaryView == 1) {
    state->lookAt[0] = 0;
    state->lookAt[1] = 2244608;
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
