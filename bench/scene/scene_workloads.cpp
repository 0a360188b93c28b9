// scene_workloads: the frame workloads the instruction budgets count. One hall
// in the fixed play view, racked balls, the room: the opening full pair of
// frames, then frames with every ball rolling (incremental frames).
//   scene_workloads --hall N [--moving M] [--stick]
// Each RenderFrame call is one frame: the first is the full frame with the
// overlay, the second the pair's second full frame, then M incremental ones.
// --stick keeps the cue stick shown while the balls move.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/backend.h"
#include "platform/display_panel.h"
#include "platform/files.h"
#include "scene/frame_composer.h"
#include "scene/scene_inputs.h"
#include "simulation/ball_table.h"
#include "simulation/match_state.h"
#include "simulation/sim_hooks.h"
#include "tools/scene_demo/demo_hall.h"

namespace {

bool Number(const char* s, long lo, long hi, long* out) {
  char* end = nullptr;
  const long v = std::strtol(s, &end, 10);
  if (!end || *end || v < lo || v > hi) return false;
  *out = v;
  return true;
}

void DrawFrame(DemoHall& h) {
  h.device->BeginDraw();
  RenderFrame();
  h.device->Present();
  h.device->EndDraw();
}

}  // namespace

int main(int argc, char** argv) {
  long hall = 0, moving = 8;
  bool stick = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--hall" && i + 1 < argc && Number(argv[i + 1], 0, 5, &hall)) {
      ++i;
    } else if (a == "--moving" && i + 1 < argc && Number(argv[i + 1], 0, 64, &moving)) {
      ++i;
    } else if (a == "--stick") {
      stick = true;
    } else {
      std::fprintf(stderr, "usage: scene_workloads --hall 0-5 [--moving 0-64] [--stick]\n");
      return 2;
    }
  }
  const char* data = std::getenv("FELTMOOR_DATA");
  SetHostFolders(data && *data ? data : FELTMOOR_CONTENT_DIR, "");
  SelectPlatformBackend(PlatformBackend::Headless);
  PanelSetLayout(PanelLayout::Portrait);
  DemoHall h;
  std::string error;
  if (!LoadDemoHall(&h, static_cast<int>(hall), true, true, &error)) {
    std::fprintf(stderr, "scene_workloads: %s\n", error.c_str());
    return 1;
  }
  h.camera.Apply();
  fullRedrawPending = 1;
  DrawFrame(h);
  DrawFrame(h);
  // The balls roll: each along its own heading, a quarter radius a frame,
  // turning about the axis across its path.
  shotRunning = 1;
  cueStickShown = stick ? 1 : 0;
  for (long f = 1; f <= moving; ++f) {
    for (int n = 0; n < 16; ++n) {
      TableBall& b = tableBalls[n];
      if (b.state == 16) continue;
      const double heading = n * 2.39996, turn = 0.125 * static_cast<double>(f);
      const Vec3 start = b.position;
      b.position.x = start.x + static_cast<std::int32_t>(std::lround(std::sin(heading) * 0.25 * 65536));
      b.position.y = start.y + static_cast<std::int32_t>(std::lround(std::cos(heading) * 0.25 * 65536));
      const double s = std::sin(turn);
      b.orientation = Quat{static_cast<std::int32_t>(std::lround(std::cos(turn) * 0x40000000)),
                           static_cast<std::int32_t>(std::lround(std::cos(heading) * s * 0x40000000)), 0,
                           static_cast<std::int32_t>(std::lround(-std::sin(heading) * s * 0x40000000))};
      b.redraw = 1;
    }
    DrawFrame(h);
  }
  FreeDemoHall(&h);
  return 0;
}
