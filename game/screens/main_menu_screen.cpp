/*
 * Runs the top menu as a modal dialog and turns each button press into a call on another screen.
 * RunMainMenuOn builds the menu and enters its loop; HandleMessage maps the pressed control's id
 * to a member function, which runs the chosen screen before it returns. The sub-screens are thus
 * nested inside the menu's own message handling and share its device and event source. The ids in
 * the control table, the ring and the switch must agree.
 */
#include "game/screens/main_menu_screen.h"

#include "engine/graphics/graphics_device.h"
#include "game/main_menu.h"
#include "game/screens/control_builder.h"
#include "game/screens/credits_screen.h"
#include "game/screens/help_screens.h"
#include "game/screens/quick_play_screen.h"
#include "game/screens/screen_factory.h"
#include "game/screens/settings_screen.h"
#include "game/shell.h"

MainMenuScreen* mainMenu = nullptr;

namespace {

constexpr const WCHAR* kButtonFont = u"cornerstone10";
constexpr DWORD kButtonStyle = 0x10018D00;

#define MENU_BUTTON(id, text, t, b, flags)                                                                       \
  {                                                                                                             \
    ControlKind::PushButton, id, text, {13851, t, 48407, b}, 5, kButtonStyle, flags, 0xFFFFFF, kButtonFont,    \
        nullptr, 0xD3D3D3                                                                                       \
  }
// Career Play alone carries the extra bit 0x100000 in its flags (0x300020 against 0x200020); the
// set-up screens name that bit kOpensHere. The table lists Quick Play first, but its top edge of
// 27741 puts it below Career Play at 21038, so kRing starts with 4 and then 3.
const ControlSpec kMainMenu[] = {
    {ControlKind::Dialog, kMainMenuScreenId, u"Test Window", kWholeScreen, 0, 0x10000000, 0x200000, 0xFFFFFF, nullptr,
     u"MainMenu.tga", 0xD3D3D3},
    MENU_BUTTON(3, u"Quick Play", 27741, 35188, 0x200020),
    MENU_BUTTON(4, u"Career Play", 21038, 28485, 0x300020),
    MENU_BUTTON(6, u"Settings", 34443, 41890, 0x200020),
    MENU_BUTTON(7, u"About", 41146, 48593, 0x200020),
    MENU_BUTTON(8, u"Help", 47848, 55296, 0x200020),
    MENU_BUTTON(9, u"Quit", 54551, 61998, 0x200020),
};
#undef MENU_BUTTON
// Top to bottom on the screen; Right walks down, Left up, wrapping.
constexpr DWORD kRing[] = {4, 3, 6, 7, 8, 9};

}  // namespace

int MainMenuScreen::Build(GraphicsDevice* targetDevice, InputEventSource* source) {
  AttachScreen(*this, targetDevice, source);
  // The ring is linked by control id, so it has to wait until the controls exist; a failed build
  // returns 0 before that.
  if (!BuildControls(*this, kMainMenu)) return 0;
  LinkRing(*this, kRing);
  return 1;
}

void MainMenuScreen::OnQuit() { EndDialog(1); }

void MainMenuScreen::OnQuickPlay() { RunQuickPlay(device, eventSource); }

void MainMenuScreen::OnCareerPlay() {
  // The career screen is reached through a function pointer; while that is null the button does
  // nothing, yet the command still counts as handled.
  if (screenFactory.runCareerPlay) screenFactory.runCareerPlay(device, eventSource);
}

void MainMenuScreen::OnSettings() {
  SettingsScreen screen;
  screen.Build(device, eventSource);
  screen.RunModal();
}

void MainMenuScreen::OnAbout() {
  CreditsScreen screen;
  screen.Build(device, eventSource);
  screen.RunModal();
}

void MainMenuScreen::OnHelp() {
  HelpMainScreen screen;
  screen.Build(device, eventSource);
  screen.RunModal();
}

int MainMenuScreen::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kMsgInitialise) return 1;
  if (message == kMsgCommand && (wParam >> 16) == 0) {
    // An id without a case leaves the handler null, and the command falls through to Dialog.
    void (MainMenuScreen::*handler)() = nullptr;
    switch (wParam & 0xFFFF) {
      case 9: handler = &MainMenuScreen::OnQuit; break;
      case 3: handler = &MainMenuScreen::OnQuickPlay; break;
      case 4: handler = &MainMenuScreen::OnCareerPlay; break;
      case 6: handler = &MainMenuScreen::OnSettings; break;
      case 7: handler = &MainMenuScreen::OnAbout; break;
      case 8: handler = &MainMenuScreen::OnHelp; break;
      default: break;
    }
    if (handler) {
      (this->*handler)();
      if (running) Invalidate(0);  // the screen it ran covered the menu
      return 1;
    }
  }
  return Dialog::HandleMessage(message, wParam, lParam);
}

int RunMainMenuOn(GraphicsDevice* device, InputEventSource* source) {
  MainMenuScreen* menu = new MainMenuScreen;
  menu->Build(device, source);
  mainMenu = menu;
  const int result = menu->RunModal();
  // Cleared before the delete, so mainMenu does not point at a destroyed menu.
  mainMenu = nullptr;
  delete menu;
  return result;
}

void RunMainMenu() { RunMainMenuOn(graphicsDevice, inputSource); }
