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

// ---------------------------------------------------------------------------
// A break played through the play controller: the opening flight cut short by
// the zip key, a three-second stroke, and the shot watched to its verdict,
// with timer events every 21 ms as the shell sends them.

#include <cstdlib>
#include <cstdio>

#include "game/play_controller.h"
#include "game/preferences.h"
#include "platform/headless/virtual_clock.h"
#include "platform/messages.h"
#include "simulation/game_clock.h"
#include "simulation/match_setup.h"
#include "simulation/shot_record.h"

namespace {

struct BreakRun {
  PlayController* controller = nullptr;
  std::uint32_t start = 0, now = 0;
  int phase = 0;  // 0 zip the flight, 1 stroke, 2 watch the shot
  std::uint32_t passes = 0;
};
BreakRun* breakRun = nullptr;

void BreakFetch(InputEvent* e, InputEvent*, InputEventSource*) {
  BreakRun& b = *breakRun;
  ++b.passes;
  b.now += 21;
  if (static_cast<std::int32_t>(b.now - VirtualClockNow()) > 0) VirtualClockSet(b.now);
  const std::uint32_t t = b.now - b.start;
  *e = InputEvent{WM_TIMER, 1001, 0, b.now};
  switch (b.phase) {
    case 0:
      *e = InputEvent{WM_KEYDOWN, keyBindings.key[KeyZipToEnd], 0, b.now};
      b.phase = 1;
      break;
    case 1:
      if (t >= 200 && t < 3200) *e = InputEvent{WM_KEYDOWN, keyBindings.key[KeyStrokeCue], 0, b.now};
      if (t >= 3200) {
        *e = InputEvent{WM_KEYUP, keyBindings.key[KeyStrokeCue], 0, b.now};
        b.phase = 2;
      }
      break;
    default:
      if (!b.controller->shotInProgress && b.controller->shotTaken) *e = InputEvent{0, 0, 0, 0};  // judged: done
      break;
  }
}

// One break in the hall: its frames and passes.
void PlayBreak(int hall, std::uint32_t* frames, std::uint32_t* passes) {
  matchSetup.opponentKind = OpponentHuman;
  matchSetup.gameChoice = 1;  // 8-Ball
  matchSetup.raceLength = 1;
  sessionKind = SessionNewMatch;
  LoadRoom(hall);
  PlayController* c = new PlayController();
  Camera* camera = new Camera();
  camera->AttachDevice(graphicsDevice);
  playCamera = camera;
  c->camera = camera;
  c->hall = hall;
  c->keys = &keyBindings;
  c->Init(nullptr, graphicsDevice, nullptr, BreakFetch);
  BreakRun run;
  run.controller = c;
  run.start = run.now = VirtualClockNow();
  breakRun = &run;
  c->RunSession(0);
  *frames = c->scenesRendered;
  *passes = run.passes;
  delete c;
  playCamera = nullptr;
  breakRun = nullptr;
  UnloadRoom();
}

// FELTMOOR_BREAK_HALL set: one break in the benchmark's hall and its counts as
// JSON, then the program exits: what the callgrind script counts.
void BM_BreakThroughController(benchmark::State& state) {
  StartShell();
  const int hall = static_cast<int>(state.range(0));
  if (std::getenv("FELTMOOR_BREAK_HALL")) {
    std::uint32_t frames = 0, passes = 0;
    PlayBreak(hall, &frames, &passes);
    std::printf("{\"hall\": %d, \"frames\": %u, \"passes\": %u}\n", hall, frames, passes);
    std::fflush(stdout);
    std::_Exit(0);
  }
  std::uint64_t frames = 0, passes = 0;
  for (auto _ : state) {
    std::uint32_t f = 0, p = 0;
    PlayBreak(hall, &f, &p);
    frames += f;
    passes += p;
  }
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
  state.counters["passes"] = benchmark::Counter(static_cast<double>(passes), benchmark::Counter::kAvgIterations);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BreakThroughController)->ArgName("hall")->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace
