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
#include "engine/ui/list_box.h"
#include "engine/ui/push_button.h"
#include "engine/ui/spin_selector.h"
#include "engine/ui/text_label.h"
#include "platform/backend.h"
#include "platform/display_panel.h"
#include "platform/files.h"
#include "platform/headless/frame_capture.h"
#include "platform/headless/scripted_input.h"
#include "platform/headless/virtual_clock.h"
#include "platform/messages.h"

namespace {

constexpr DWORD kOk = 1, kBack = 2, kLevel = 3, kScores = 4, kSound = 5, kTitle = 6;

Rect Px(int l, int t, int r, int b) {
  auto f = [](int v, int n) { return static_cast<std::int32_t>((static_cast<std::int64_t>(v) * 65536 + n - 1) / n); };
  return Rect{f(l, 220), f(t, 176), f(r, 220), f(b, 176)};
}

class OptionsDialog : public Dialog {
 public:
  int HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kMsgInitialise) return Initialise();
    if (message == kMsgCommand) {
      const DWORD control = static_cast<DWORD>(wParam) & 0xFFFF, code = static_cast<DWORD>(wParam) >> 16;
      if (control == kOk && code == kNotifyClick) EndDialog(kDialogDone);
      if (control == kBack && code == kNotifyClick) Cancel();
      return 1;
    }
    return Dialog::HandleMessage(message, wParam, lParam);
  }

  // Child rectangles are relative to the dialog's client origin, which the
  // centring does not move: a centred dialog places its controls where its
  // frame lands, as the game's centred screens do.
  static Rect At(int l, int t, int r, int b) { return Px(l + 10, t + 14, r + 10, b + 14); }

  int Initialise() {
    auto* title = new TextLabel;
    Rect r = At(8, 0, 192, 14);
    title->Create(device, this, &r, u"Pick a level and a name", 1, kStyleVisible | 0xC, 0, kTitle, 0);
    level = new SpinSelector;
    r = At(8, 14, 192, 34);
    level->Create(device, this, &r, u"Level", 15, kStyleVisible | kStyleEnabled | kStyleInset, 0, kLevel, 0);
    for (const char16_t* t : {u"Easy", u"Fair", u"Hard"}) level->AddItem(t);
    scores = new ListBox;
    r = At(8, 34, 192, 82);
    scores->Create(device, this, &r, u"", 9, kStyleVisible | kStyleInset, 0, kScores, 0);
    for (const char16_t* t : {u"Ada\t120", u"Bo\t95", u"Cy\t80", u"Di\t42", u"Ed\t7"}) scores->AddItem(t);
    sound = new PushButton;
    r = At(8, 84, 100, 100);
    sound->Create(device, this, &r, u"Sound", 5, kStyleVisible | kStyleCheckBox, 0, kSound, 0);
    auto* ok = new PushButton;
    r = At(8, 104, 96, 122);
    ok->Create(device, this, &r, u"OK", 5, kStyleVisible, 0, kOk, 0);
    auto* back = new PushButton;
    r = At(104, 104, 192, 122);
    back->Create(device, this, &r, u"Back", 5, kStyleVisible, 0, kBack, 0);
    level->down = scores;
    scores->up = level;
    scores->down = sound;
    sound->up = scores;
    sound->down = ok;
    ok->up = sound;
    ok->right = back;
    back->left = ok;
    SetExitControls(kBack, kBack);
    // Light text on dark panels, as the game's message boxes have it.
    SetTextColour(0xFFFF00);
    SetBackgroundColour(0x5B5B5B);
    SetBevelColours(0xD9D9D9, 0x848484, 0x191919, 0x343434, 0x000000);
    CopyColours(this);
    return 1;
  }

  SpinSelector* level = nullptr;
  ListBox* scores = nullptr;
  PushButton* sound = nullptr;
};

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
