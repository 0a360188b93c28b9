// Until the play controller exists: the match's scene from the opening view
// of a new game (no camera flight), racked for the game, redrawn whenever the
// window is painted, until the in-game menu key (key binding 6) is pressed.
#include "engine/graphics/graphics_device.h"
#include "game/play_session.h"
#include "game/preferences.h"
#include "game/shell.h"
#include "scene/camera.h"
#include "scene/frame_composer.h"
#include "simulation/match_state.h"
#include "simulation/racks.h"
#include "simulation/sim_hooks.h"
#include "simulation/table_geometry.h"

namespace {

void DrawScene() {
  GraphicsDevice* d = graphicsDevice;
  if (!d || !playCamera) return;
  fullRedrawPending = 1;
  playCamera->Apply();
  d->BeginDraw();
  RenderFrame();
  d->Present();
  d->EndDraw();
}

// The view from above the head end the player breaks from.
void SetOpeningView(Camera* camera) {
  const bool large = tableHalfLength > (32 << 16);
  camera->pitchFollowsCue = 0;
  camera->lookAt[0] = 0;
  camera->lookAt[1] = 34 * 65536 + 16384;
  camera->lookAt[2] = large ? 7015832 : 6016164;
  camera->pitch = -16192;
  camera->SetDistance(255904);
  camera->Update();
}

}  // namespace

void RunPlaySession(int openingMode) {
  Camera* camera = new Camera();
  camera->AttachDevice(graphicsDevice);
  playCamera = camera;
  matchOnScreen = 1;
  if (openingMode == 0) RackBalls(gameType);
  SetOpeningView(camera);
  inputCaptureOn = 1;
  DrawScene();
  const std::uint32_t menuKey = keyBindings.key[KeyInGameMenu];
  for (;;) {
    InputEvent event{0, 0, 0, 0};
    WaitForInputEvent(&event, &event, inputSource);
    if (event.message == WM_PAINT) DrawScene();
    if (event.message == WM_KEYDOWN && event.wParam == menuKey) break;
  }
  matchOnScreen = 0;
  playCamera = nullptr;
  delete camera;
}
