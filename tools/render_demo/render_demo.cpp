// render_demo: draws a fixed 3-D test scene through the graphics device and
// writes the panel as a PNG, or shows it in the desktop window.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/gapi_device.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/display_panel.h"
#include "platform/headless/frame_capture.h"
#include "platform/sdl/sdl_display.h"
#include "tools/render_demo/demo_scene.h"
#include "tools/support/panel_output.h"
#include "tools/support/usage_error.h"

namespace {

// The options pick the backend and the panel layout before the device is created and initialised,
// and the device's rotated field, read after Init, then decides which way the scene is built. The
// loop draws one whole frame per pass, handing its index to DrawDemoFrame. The panel is written
// and hashed once the loop is over, so the images and the JSON hash describe the last frame. Exit
// status 1 means the images could not be written, 2 that no window could be opened.
const char kUsageLine[] = "render_demo --out FILE.png [--frames N] [--window] [--view FILE.png] [--gdi] [--landscape] [--json]";

void Usage(std::FILE* to) {
  std::fprintf(to,
               "usage: render_demo --out FILE.png [--frames N] [--window] [--view FILE.png] [--gdi] [--landscape] [--json]\n"
               "  Draws the graphics test scene through the device and writes the panel\n"
               "  (176 x 220, portrait) as a PNG after the last frame.\n"
               "  --frames N   frames to draw (default 1; the camera turns a little each frame)\n"
               "  --window     show the frames in the desktop window (until closed, or N frames)\n"
               "  --view FILE  also write the logical screen upright, three times enlarged\n"
               "  --gdi        draw through the GDI render mode\n"
               "  --landscape  frame memory in the landscape layout (the device's other path)\n"
               "  --json       print a summary as JSON\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::string out, view;
  long frames = 1;
  bool framesGiven = false, window = false, gdi = false, landscape = false, json = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      Usage(stdout);
      return 0;
    } else if (a == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (a == "--frames" && i + 1 < argc) {
      char* end = nullptr;
      frames = std::strtol(argv[++i], &end, 10);
      // A number with trailing text such as 12x leaves end on the x and is refused. Empty text
      // parses as 0 and fails the lower limit, and a value too big for long is clamped by strtol,
      // so it fails the upper one.
      if (!end || *end || frames < 1 || frames > 1000000) {
        UsageError("render_demo", "--frames needs a whole number from 1 to 1000000", kUsageLine);
      }
      // Keeps an explicit --frames 1 apart from the default of 1: in a window the first stops
      // after one frame, the second runs until closed.
      framesGiven = true;
    } else if (a == "--view" && i + 1 < argc) {
      view = argv[++i];
    } else if (a == "--window") {
      window = true;
    } else if (a == "--gdi") {
      gdi = true;
    } else if (a == "--landscape") {
      landscape = true;
    } else if (a == "--json") {
      json = true;
    } else {
      UsageError("render_demo", "unknown or incomplete option '" + a + "'", kUsageLine);
    }
  }
  if (out.empty() && view.empty() && !window) {
    UsageError("render_demo", "--out FILE.png is required unless --window is given", kUsageLine);
  }
  SelectPlatformBackend(window ? PlatformBackend::Sdl : PlatformBackend::Headless);
  PanelSetLayout(landscape ? PanelLayout::Landscape : PanelLayout::Portrait);
  auto device = std::make_unique<GapiDevice>();
  device->gdiMode = gdi ? 1 : 0;
  device->Init(nullptr, 176, 220, 16, nullptr);
  if (window && !SdlDisplayIsOpen()) {
    std::fprintf(stderr, "render_demo: no display to open a window on\n");
    return 2;
  }
  device->SetFieldOfView(0.41866669f, &projectionScale);
  // DemoScene is an incomplete type here, so the pointer needs DeleteDemoScene as its deleter; a
  // plain delete could not run the destructor.
  std::unique_ptr<DemoScene, void (*)(DemoScene*)> scene(CreateDemoScene(device->rotated != 0), DeleteDemoScene);
  long drawn = 0;
  for (long f = 0; window ? (!framesGiven || f < frames) : f < frames; ++f) {
    DrawDemoFrame(*device, *scene, static_cast<int>(f));
    ++drawn;
    if (window) {
      // The frame was counted before this test, so the one on screen when the window closes is
      // included in drawn.
      if (!SdlDisplayPump()) break;
      Sleep(33);
    }
  }
  std::uint32_t hash = 0;
  // Also called with both paths empty, as with --window alone, because the JSON summary needs the
  // hash.
  if (!WritePanelImages("render_demo", out, view, &hash)) return 1;
  if (json) {
    std::printf("{\"frames\": %ld, \"width\": %d, \"height\": %d, \"rotated\": %d, \"gdi\": %s, \"panelHash\": \"%08x\"}\n",
                drawn, kPanelWidth, kPanelHeight, device->rotated, gdi ? "true" : "false", hash);
  }
  device.reset();
  if (window) SdlDisplayClose();
  return 0;
}
