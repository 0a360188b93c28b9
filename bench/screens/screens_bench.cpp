// A full paint of the busiest screens, as a paint message costs it: the main
// menu (background picture and six shadowed buttons), the key assignment
// (eighteen choosers) and the career help page (one long wrapped text).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "engine/graphics/gapi_device.h"
#include "game/data_folder.h"
#include "game/preferences.h"
#include "game/screens/controls_screen.h"
#include "game/screens/help_screens.h"
#include "game/screens/main_menu_screen.h"
#include "platform/backend.h"
#include "platform/display_panel.h"
#include "platform/files.h"
#include "platform/gapi_input.h"

namespace {

template <typename Screen>
struct Painted {
  std::unique_ptr<GapiDevice> device = std::make_unique<GapiDevice>();
  Screen screen;
  Painted() {
    SelectPlatformBackend(PlatformBackend::Headless);
    PanelSetLayout(PanelLayout::Portrait);
    SetHostFolders(FELTMOOR_CONTENT_DIR, (std::filesystem::temp_directory_path() / "feltmoor_screens_bench").string());
    const WCHAR* base = ProgramFolder();
    for (int i = 0; base[i] && i < 255; ++i) device->baseFolder[i] = base[i];
    device->Init(nullptr, 176, 220, 16, nullptr);
    defaultKeyList = GXGetDefaultKeys(GX_NORMALKEYS);
    SetDefaultPreferences();
    screen.Build(device.get(), nullptr);
    screen.Start();  // the initialise message and the first focus, as a modal run begins
    screen.Draw(&screen.dirty, 1);
  }
};

template <typename Screen>
void BM_FullPaint(benchmark::State& state) {
  Painted<Screen> p;
  for (auto _ : state) {
    p.screen.HandleMessage(kMsgPaint, 0, 0);
    benchmark::DoNotOptimize(p.device->backBuffer[0]);
  }
}
BENCHMARK_TEMPLATE(BM_FullPaint, MainMenuScreen)->Name("FullPaint/MainMenu1000");
BENCHMARK_TEMPLATE(BM_FullPaint, ControlsScreen)->Name("FullPaint/KeyAssignment1019");
BENCHMARK_TEMPLATE(BM_FullPaint, HelpCareerScreen)->Name("FullPaint/HelpCareer1015");

}  // namespace
