#include "game/screens/screen_factory.h"

#include "engine/ui/dialog.h"
#include "game/match_session.h"
#include "game/screens/control_builder.h"

namespace {

class CareerStandInScreen : public Dialog {
 public:
  const char* ScreenName() const override { return "CareerStandInScreen"; }
  int HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kMsgInitialise) {
      SetExitControls(2, 2);
      return 1;
    }
    if (message == kMsgCommand && (wParam >> 16) == 0 && (wParam & 0xFFFF) == 2) {
      Cancel();
      return 1;
    }
    return Dialog::HandleMessage(message, wParam, lParam);
  }
};

constexpr const WCHAR* kSmall = u"Small Fonts7";
const ControlSpec kCareerStandIn[] = {
    {ControlKind::Dialog, kCareerStandInId, u"Dialog", kWholeScreen, 0, 0x10000000, 0, 0xFFFF00, kSmall,
     u"HardTimes.tga"},
    {ControlKind::Label, 0, u"Career Play", PixelRect(2, 2, 122, 22), 1, 0x10800200, 0x80020, 0xFFFF00,
     u"Cornerstone8", nullptr},
    {ControlKind::Label, 0, u"The career opens here: pick a career, then play your way up through the halls.",
     PixelRect(12, 60, 208, 100), 1, 0x10000000, 0x20, 0xFFFFFF, kSmall, nullptr},
    {ControlKind::ImageButton, 2, u"Test Picture", PixelRect(4, 156, 20, 172), 3, 0x10000000, 0, 0xFFFF00, kSmall,
     u"Back.tga"},
    {ControlKind::Label, 0, u"Back", PixelRect(22, 162, 60, 174), 1, 0x10000000, 0x200020, 0xFFFFFF, kSmall,
     nullptr},
};

}  // namespace

int RunCareerStandIn(GraphicsDevice* device, InputEventSource* source) {
  CareerStandInScreen screen;
  AttachScreen(screen, device, source);
  BuildControls(screen, kCareerStandIn);
  return screen.RunModal();
}

ScreenFactory DefaultScreenFactory() { return ScreenFactory{RunCareerStandIn, RunMatchSession, PlayMovie}; }

ScreenFactory screenFactory = DefaultScreenFactory();
