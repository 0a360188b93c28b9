// Repainting the options dialog into the back buffer: the whole dialog (what
// a paint message costs) and one focus move (what a key press costs).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "engine/graphics/gapi_device.h"
#include "platform/backend.h"
#include "platform/display_panel.h"
#include "platform/files.h"
#include "tests/engine/ui/options_dialog.h"

namespace {

// The device is declared before the dialog that is given its raw pointer, so it is destroyed after
// it. The constructor sets the host folders before it asks for the program folder, and does the
// first draw itself, which keeps start-up costs out of the timed loops.
struct Screen {
  std::unique_ptr<GapiDevice> device = std::make_unique<GapiDevice>();
  OptionsDialog dialog;
  Screen() {
    SelectPlatformBackend(PlatformBackend::Headless);
    PanelSetLayout(PanelLayout::Portrait);
    SetHostFolders(FELTMOOR_CONTENT_DIR, (std::filesystem::temp_directory_path() / "feltmoor_ui_bench").string());
    const WCHAR* base = ProgramFolder();
    for (int i = 0; base[i] && i < 255; ++i) device->baseFolder[i] = base[i];
    device->Init(nullptr, 176, 220, 16, nullptr);
    Rect r = Px(0, 0, 200, 150);
    dialog.Create(device.get(), nullptr, &r, u"Options", 0, kStyleVisible | kStyleCaption | kStyleCentre, 0, 100, 0);
    dialog.Start();
    dialog.Draw(&dialog.dirty, 1);
  }
};

void BM_FullRepaint(benchmark::State& state) {
  Screen s;
  for (auto _ : state) {
    s.dialog.HandleMessage(kMsgPaint, 0, 0);
    benchmark::DoNotOptimize(s.device->backBuffer[0]);
  }
}
BENCHMARK(BM_FullRepaint);

// The direction flips on every pass, so the focus swings between neighbouring controls instead of
// walking through the dialog. Only the dialog's dirty area is drawn, unlike the paint message
// above.
void BM_FocusMove(benchmark::State& state) {
  Screen s;
  int direction = kFocusDown;
  for (auto _ : state) {
    s.dialog.MoveFocus(direction);
    direction = direction == kFocusDown ? kFocusUp : kFocusDown;
    s.dialog.Draw(&s.dialog.dirty, 1);
    benchmark::DoNotOptimize(s.device->backBuffer[0]);
  }
}
BENCHMARK(BM_FocusMove);

}  // namespace
