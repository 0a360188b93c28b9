// The match's one-off and per-frame costs on the generated content: loading
// and unloading a hall, and composing the play view (a full frame pair and
// an incremental frame with the balls redrawn), in the small-table Garage
// and the large-table DeepPockets.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/graphics/gapi_device.h"
#include "game/match_session.h"
#include "game/shell.h"
#include "platform/backend.h"
#include "platform/files.h"
#include "scene/camera.h"
#include "scene/frame_composer.h"
#include "simulation/match_state.h"
#include "simulation/racks.h"
#include "simulation/sim_hooks.h"

namespace {

// The shell started once, as the game starts it (headless).
void StartShell() {
  static bool started = false;
  if (started) return;
  started = true;
  SelectPlatformBackend(PlatformBackend::Headless);
  const auto home = std::filesystem::temp_directory_path() / "feltmoor_match_bench";
  SetHostFolders(FELTMOOR_CONTENT_DIR, home.string());
  RegisterMainWindowClass(nullptr);
  CreateMainWindow(nullptr, SW_SHOW);
  sessionKind = SessionResumeInPlace;  // no set-up applied, so no preferences saved per load
}

void OpeningView(Camera* camera, int hall) {
  camera->pitchFollowsCue = 0;
  camera->lookAt[0] = 0;
  camera->lookAt[1] = 34 * 65536 + 16384;
  camera->lookAt[2] = hall >= 3 ? 7015832 : 6016164;
  camera->pitch = -16192;
  camera->SetDistance(255904);
  camera->Update();
  camera->Apply();
}

void DrawFrame() {
  graphicsDevice->BeginDraw();
  RenderFrame();
  graphicsDevice->Present();
  graphicsDevice->EndDraw();
}

void BM_HallLoadAndUnload(benchmark::State& state) {
  StartShell();
  const int hall = static_cast<int>(state.range(0));
  for (auto _ : state) {
    LoadRoom(hall);
    UnloadRoom();
  }
}
BENCHMARK(BM_HallLoadAndUnload)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_RenderFrame(benchmark::State& state) {
  StartShell();
  const int hall = static_cast<int>(state.range(0));
  const bool full = state.range(1) != 0;
  LoadRoom(hall);
  RackBalls(GameEightBall);
  Camera camera;
  camera.AttachDevice(graphicsDevice);
  playCamera = &camera;
  OpeningView(&camera, hall);
  fullRedrawPending = 1;
  DrawFrame();
  DrawFrame();  // the pair's second frame saves the backgrounds under the balls
  for (auto _ : state) {
    if (full) {
      fullRedrawPending = 1;
      camera.viewChanged = 1;
    } else {
      camera.viewChanged = 0;
      for (TableBall& b : tableBalls) b.redraw = 1;
    }
    DrawFrame();
  }
  playCamera = nullptr;
  UnloadRoom();
}
BENCHMARK(BM_RenderFrame)
    ->ArgNames({"hall", "full"})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({3, 1})
    ->Args({3, 0})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
