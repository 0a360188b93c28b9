// scene_demo: draws a hall's table scene (room, table, a racked set of balls
// and the overlay) from the generated content through the game's own frame
// composer, and writes the panel as a PNG or shows it in the desktop window.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/display_panel.h"
#include "platform/files.h"
#include "platform/sdl/sdl_display.h"
#include "scene/frame_composer.h"
#include "tools/scene_demo/demo_hall.h"
#include "tools/support/panel_output.h"
#include "tools/support/usage_error.h"

namespace {

// One hall is loaded into a DemoHall and drawn through RenderFrame, which takes the scene from the
// globals LoadDemoHall set. The content folder and the backend must be chosen before that load,
// because it reads the files and initialises the device. Each frame applies the camera, then runs
// BeginDraw, RenderFrame, Present and EndDraw in that order. Without a window the camera stays at
// the fixed play view, so extra frames repeat it; in a window it turns round the table. The panel
// is written after the last frame, while the hall is still loaded.
const char kUsageLine[] =
    "scene_demo [--out FILE.png] [--view FILE.png] [--hall N] [--window] [--frames N] [--content DIR] [--no-room] "
    "[--no-balls] [--json]";

void Usage(std::FILE* to) {
  std::fprintf(to,
               "usage: scene_demo [--out FILE.png] [--view FILE.png] [--hall N] [--window] [--frames N]\n"
               "                  [--content DIR] [--no-room] [--no-balls] [--json]\n"
               "  Draws a hall's room, table and a racked set of balls from the generated\n"
               "  content, seen from the head end as the fixed play view shows it, and writes\n"
               "  the panel (176 x 220, portrait) as a PNG after the last frame.\n"
               "  --hall N      hall 0-5 (Garage, HawgPen, PitStop, DeepPockets, HardTimes,\n"
               "                BeachHouse; default 0); halls 3-5 have the large table\n"
               "  --window      show the scene in the desktop window, turning slowly round the\n"
               "                table (until closed, or N frames)\n"
               "  --view FILE   also write the logical screen upright, three times enlarged\n"
               "  --content DIR the generated content folder (default: the build's)\n"
               "  --no-room     leave the room out (a black background)\n"
               "  --no-balls    an empty table (no balls, no overlay)\n"
               "  --json        print a summary as JSON\n");
}

// Accepts a whole decimal number within lo and hi, both included. Trailing text is refused because
// strtol must stop at the terminator. On failure *out keeps its old value, so a default set by the
// caller survives. Empty text parses as 0 without an error, which the range 0 to 5 lets through
// and the range 1 to 1000000 does not.
bool ParseNumber(const char* s, long lo, long hi, long* out) {
  char* end = nullptr;
  long v = std::strtol(s, &end, 10);
  if (!end || *end || v < lo || v > hi) return false;
  *out = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out, view, content = FELTMOOR_CONTENT_DIR;
  // The environment variable replaces the built-in folder unless it is empty, and a later
  // --content replaces both.
  if (const char* env = std::getenv("FELTMOOR_DATA"); env && *env) content = env;
  long hall = 0, frames = 1;
  bool framesGiven = false, window = false, json = false, roomShown = true, ballsShown = true;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      Usage(stdout);
      return 0;
    } else if (a == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (a == "--view" && i + 1 < argc) {
      view = argv[++i];
    } else if (a == "--content" && i + 1 < argc) {
      content = argv[++i];
    } else if (a == "--hall" && i + 1 < argc) {
      if (!ParseNumber(argv[++i], 0, 5, &hall)) {
        UsageError("scene_demo", "--hall needs a number from 0 to 5", kUsageLine);
      }
    } else if (a == "--frames" && i + 1 < argc) {
      if (!ParseNumber(argv[++i], 1, 1000000, &frames)) {
        UsageError("scene_demo", "--frames needs a whole number from 1 to 1000000", kUsageLine);
      }
      framesGiven = true;
    } else if (a == "--window") {
      window = true;
    } else if (a == "--no-balls") {
      ballsShown = false;
    } else if (a == "--no-room") {
      roomShown = false;
    } else if (a == "--json") {
      json = true;
    } else {
      // An option that needs a value but stands last also ends up here, since its branch requires
      // a following argument.
      UsageError("scene_demo", "unknown or incomplete option '" + a + "'", kUsageLine);
    }
  }
  if (out.empty() && view.empty() && !window) {
    UsageError("scene_demo", "--out FILE.png is required unless --window is given", kUsageLine);
  }
  SetHostFolders(content, "");
  SelectPlatformBackend(window ? PlatformBackend::Sdl : PlatformBackend::Headless);
  PanelSetLayout(PanelLayout::Portrait);
  DemoHall h;
  std::string error;
  // error names the hall's folder and the message adds the content folder, so a wrong --content
  // can be told from a hall that was not generated.
  if (!LoadDemoHall(&h, static_cast<int>(hall), roomShown, ballsShown, &error)) {
    std::fprintf(stderr, "scene_demo: %s in %s\n", error.c_str(), content.c_str());
    return 1;
  }
  if (window && !SdlDisplayIsOpen()) {
    std::fprintf(stderr, "scene_demo: no display to open a window on\n");
    return 2;
  }
  Camera& camera = h.camera;
  GapiDevice* device = h.device.get();
  if (window) {
    // Turning in the window: round the table's centre, the eye where it is.
    const std::int32_t centre[3] = {0, 0, 0};
    // Rotate can then swing the view about the table's middle instead of the fixed view's distant
    // look-at point, without a jump on the first frame.
    camera.MoveLookAtKeepEye(centre);
  }

  long drawn = 0;
  for (long f = 0; window ? (!framesGiven || f < frames) : f < frames; ++f) {
    // The first frame is left unturned. The turns add up, so frame f is drawn after f steps of 96.
    if (window && f > 0) {
      const std::int32_t turn[3] = {0, 96, 0};
      camera.Rotate(turn);
    }
    camera.Apply();
    device->BeginDraw();
    RenderFrame();
    device->Present();
    device->EndDraw();
    ++drawn;
    if (window) {
      // Checked after the frame is counted, so a closed window still reports its last frame.
      if (!SdlDisplayPump()) break;
      Sleep(33);
    }
  }
  std::uint32_t hash = 0;
  // The hash is needed even when no file was asked for, so this runs after a plain --window
  // session too.
  if (!WritePanelImages("scene_demo", out, view, &hash)) return 1;
  if (json) {
    // weldedCount is read from the table model, so the summary has to be printed before
    // FreeDemoHall.
    std::printf("{\"hall\": \"%s\", \"frames\": %ld, \"weldedVertices\": %d, \"panelHash\": \"%08x\"}\n",
                kDemoHallNames[hall], drawn, h.table->weldedCount, hash);
  }
  // The device is released here, while the window is still open; only then is the display closed.
  FreeDemoHall(&h);
  if (window) SdlDisplayClose();
  return 0;
}
