// End to end on the headless backend: a small options dialog with the
// generated fonts, driven by scripted key presses and stylus taps through the
// message queue on the virtual clock, drawn by the display device. Its last
// frame, upright, is compared byte for byte with the committed PNG.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "engine/graphics/gapi_device.h"
#include "engine/ui/dialog.h"
#include "engine/ui/input_event.h"
#include "platform/backend.h"
#include "platform/display_panel.h"
#include "platform/files.h"
#include "platform/headless/frame_capture.h"
#include "platform/headless/scripted_input.h"
#include "platform/headless/virtual_clock.h"
#include "platform/messages.h"
#include "tests/engine/ui/options_dialog.h"

namespace {

// The window procedure's part of the pump: native messages into the waiting
// record, stylus points turned into the game's screen.
Dialog* running = nullptr;
std::vector<InputEvent> delivered;

void Pump(InputEvent* record, InputEvent*, InputEventSource*) {
  record->message = record->wParam = record->lParam = 0;
  MSG m;
  while (record->message == 0) {
    if (!GetMessageW(&m, nullptr, 0, 0)) {
      // The input has ended: nothing more can come, so the dialog ends too.
      if (running) running->Close();
      return;
    }
    switch (m.message) {
      case WM_KEYDOWN:
      case WM_KEYUP:
      case WM_PAINT:
        *record = InputEvent{m.message, static_cast<std::uint32_t>(m.wParam), static_cast<std::uint32_t>(m.lParam),
                             m.time};
        break;
      case WM_MOUSEMOVE:
      case WM_LBUTTONDOWN:
      case WM_LBUTTONUP: {
        int x = 0, y = 0;
        PanelToScreenPoint(static_cast<int>(m.lParam & 0xFFFF), static_cast<int>((m.lParam >> 16) & 0xFFFF), &x, &y);
        *record = InputEvent{m.message, static_cast<std::uint32_t>(m.wParam),
                             static_cast<std::uint32_t>(x) | (static_cast<std::uint32_t>(y) << 16), m.time};
        break;
      }
      default:
        break;
    }
  }
  delivered.push_back(*record);
}

std::vector<char> ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(DialogGolden, ScriptedOptionsDialog) {
  SelectPlatformBackend(PlatformBackend::Headless);
  PanelSetLayout(PanelLayout::Portrait);
  PanelSetSuspended(false);
  ResetMessageQueue();
  ScriptClear();
  VirtualClockSet(0);
  const auto home = std::filesystem::temp_directory_path() / "feltmoor_ui_golden_home";
  SetHostFolders(FELTMOOR_CONTENT_DIR, home.string());
  auto device = std::make_unique<GapiDevice>();
  const WCHAR* base = ProgramFolder();
  for (int i = 0; base[i] && i < 255; ++i) device->baseFolder[i] = base[i];
  device->Init(nullptr, 176, 220, 16, nullptr);
  ASSERT_GT(device->fontCount, 0) << "the default font comes from the generated content";

  OptionsDialog dialog;
  Rect r = Px(0, 0, 200, 150);
  dialog.Create(device.get(), nullptr, &r, u"Options", 0, kStyleVisible | kStyleCaption | kStyleCentre, 0, 100, 0);
  InputEventSource source;
  source.pump = Pump;
  dialog.eventSource = &source;
  running = &dialog;
  delivered.clear();

  // The level selector has the focus first. Down to the list, take it, two
  // items on, let go; down to the check box and tick it; tap the selector's
  // right half; then tap OK.
  DWORD t = 100;
  for (UINT key : {VK_DOWN, VK_RETURN, VK_RIGHT, VK_RIGHT, VK_ESCAPE, VK_DOWN, VK_RETURN}) {
    ScriptKeyPress(t, key);
    t += 100;
  }
  ScriptTap(t, 190, 60);
  t += 100;
  ScriptMessage(t, WM_PAINT, 0, 0);
  // A tap on OK ends the dialog; what follows it is never read.
  ScriptTap(t + 100, 60, 149);
  ScriptMessage(t + 500, WM_KEYUP, VK_RETURN, kKeyUpLParam);
  ClearCapturedFrames();
  EXPECT_EQ(dialog.RunModal(), kDialogDone);
  EXPECT_EQ(ScriptPending(), 1u);
  ASSERT_NE(CapturedFrame(), nullptr);
  const std::vector<WORD> before(CapturedFrame(), CapturedFrame() + kPanelWidth * kPanelHeight);

  // Records carry the virtual time they were due at, stylus points in the game's screen.
  ASSERT_FALSE(delivered.empty());
  EXPECT_EQ(delivered[0].message, static_cast<std::uint32_t>(WM_KEYDOWN));
  EXPECT_EQ(delivered[0].time, 100u);
  const InputEvent* tap = nullptr;
  for (const InputEvent& e : delivered)
    if (e.message == WM_LBUTTONDOWN && !tap) tap = &e;
  ASSERT_NE(tap, nullptr);
  EXPECT_EQ(tap->lParam, 190u | (60u << 16));
  EXPECT_EQ(tap->time, 800u);
  EXPECT_EQ(dialog.scores->GetSelection(), 1);
  EXPECT_EQ(dialog.sound->pressed, 1u);
  EXPECT_EQ(dialog.level->GetIndex(), 1);
  EXPECT_EQ(dialog.captureWindow, nullptr);
  EXPECT_EQ(dialog.activeChild, dialog.FindChild(kOk)) << "the tap moved the stylus target to OK";

  // The last frame (OK held down), upright as the window shows it.
  std::vector<WORD> upright(static_cast<std::size_t>(kPanelHeight) * kPanelWidth);
  for (int y = 0; y < kPanelWidth; ++y)
    for (int x = 0; x < kPanelHeight; ++x)
      upright[static_cast<std::size_t>(y) * kPanelHeight + x] = before[(kPanelHeight - 1 - x) * kPanelWidth + y];
  const std::filesystem::path out = std::filesystem::current_path() / "options_dialog.png";
  ASSERT_TRUE(WriteRgb565Png(out.string().c_str(), upright.data(), kPanelHeight, kPanelWidth, kPanelHeight));
  const std::filesystem::path golden = std::filesystem::path(FELTMOOR_UI_GOLDEN_DIR) / "options_dialog.png";
  if (std::getenv("FELTMOOR_UPDATE_GOLDEN")) std::filesystem::copy_file(out, golden,
                                                                        std::filesystem::copy_options::overwrite_existing);
  ASSERT_TRUE(std::filesystem::exists(golden)) << "no golden; run with FELTMOOR_UPDATE_GOLDEN=1 to make it";
  EXPECT_TRUE(ReadAll(out) == ReadAll(golden)) << "frame differs from " << golden << "; new frame in " << out;
  running = nullptr;
  dialog.eventSource = nullptr;
  SetHostFolders("", "");
  ResetMessageQueue();
}
