// Until the real main menu exists: dialog 1000 with the game's name and the
// two keys it answers. Action plays 8-Ball between two players in the Garage,
// a race to one game; Back leaves the menu with 1 (and the program ends).
#include <memory>

#include "engine/graphics/graphics_device.h"
#include "engine/ui/dialog.h"
#include "game/main_menu.h"
#include "game/match_session.h"
#include "game/screen_run.h"
#include "game/shell.h"
#include "platform/strings.h"
#include "scene/scene_inputs.h"
#include "simulation/match_setup.h"

namespace {

constexpr int kMainMenuId = 1000;

Rect Fraction(int left, int top, int right, int bottom) {
  // Logical pixels of the 220 x 176 screen as 16.16 fractions.
  return Rect{left * 65536 / 220, top * 65536 / 176, right * 65536 / 220, bottom * 65536 / 176};
}

class StandInMainMenu : public Dialog {
 public:
  void Build(GraphicsDevice* device, InputEventSource* source) {
    const Rect whole = Fraction(0, 0, 220, 176);
    Create(device, nullptr, &whole, u"Feltmoor", 0, kStyleVisible, 0, kMainMenuId, 0);
    SetBevelColours(0x0A3A1E, 0x0A3A1E, 0x0A3A1E, 0x0A3A1E, 0x0A3A1E);  // the felt green behind the text
    if (smallFont7) SetFont(smallFont7);
    eventSource = source;
  }

  int Paint(const Rect* clip) override {
    Dialog::Paint(clip);
    if (!device || !font) return 1;
    static const struct {
      const WCHAR* text;
      int y;
      std::uint32_t rgb;
    } kLines[] = {{u"Feltmoor", 52, 0xF0E6B4}, {u"Action: play", 104, 0xFFFFFF}, {u"Back: quit", 124, 0xFFFFFF}};
    for (const auto& line : kLines) {
      std::int32_t w = 220, h = 0;
      device->MeasureTextPixels(font, line.text, &w, &h, 0);
      Rect area = Intersect(*clip, screenRect);
      device->DrawTextPixels(font, (220 - w) / 2, line.y, line.text, static_cast<std::int32_t>(WideLength(line.text)), device->RgbToPixel(line.rgb), 0, 0, 0, 0, 0,
                             0, &area, 0, 0);
    }
    return 1;
  }

  const char* ScreenName() const override { return "MainMenuScreen"; }

  int HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kMsgKeyUp && wParam == kKeyEscape) {
      EndDialog(1);
      return 1;
    }
    if (message == kMsgKeyUp && wParam == kKeyEnter) {
      PlayQuickMatch();
      Invalidate(0);
      return 1;
    }
    return Dialog::HandleMessage(message, wParam, lParam);
  }

 private:
  static void PlayQuickMatch() {
    matchSetup = MatchSetup{};
    matchSetup.opponentKind = OpponentHuman;
    matchSetup.gameChoice = 1;  // 8-Ball
    matchSetup.playerRow = 128;
    matchSetup.opponentRow = 129;
    matchSetup.raceLength = 1;
    matchSetup.hall = 0;
    RunMatchSession(SessionNewMatch);
  }
};

}  // namespace

void RunMainMenu() {
  auto menu = std::make_unique<StandInMainMenu>();
  menu->Build(graphicsDevice, inputSource);
  RunScreen(menu.get(), kMainMenuId, "MainMenuScreen");
}
