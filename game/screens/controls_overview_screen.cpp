/*
 * Shows a fixed page listing the keys of the game and waits until the player goes back. The page
 * is pure table data: white lines of text, with the key's name repeated in yellow on top of the
 * start of its line. Both labels share the same left and top, as with End, where both begin at
 * 2532, 9122, so moving or rewording one means changing the other. The sole control that acts is
 * the Back picture with id 8; its command ends the modal loop, and the caller then carries on.
 */
#include "game/screens/controls_overview_screen.h"

#include "game/screens/control_builder.h"

namespace {

// Used by every row of the table. The yellow names cover the same letters of the white lines
// because both are set in this font, so giving one of the two another font would make the words
// show side by side or doubled.
constexpr const WCHAR* kSmall = u"Small Fonts7";

// The white lines, then Back, then the yellow key names over the lines' starts.
const ControlSpec kOverview[] = {
    {ControlKind::Dialog, kControlsOverviewScreenId, u"Dialog", kWholeScreen, 0, 0x10000000, 0, 0xFFFFFF, kSmall,
     u"HardTimes.tga"},
    {ControlKind::ImageButton, 0, u"Test Picture", {1340, 186, 64493, 59764},
     3, 0x10800000, 0x80020, 0xFFFFFF, kSmall, nullptr},
    {ControlKind::Label, 0, u"Mode Keys", {23384, 930, 41853, 5399},
     1, 0x10000200, 0x200020, 0xFFFF00, kSmall, nullptr},
    {ControlKind::Label, 0, u"Start - Move Ball  Using Arrow Keys", {2532, 16570, 62110, 20293},
     1, 0x10000200, 0x20, 0xFFFFFF, kSmall, nullptr},
    {ControlKind::Label, 0, u"Home - Move View Using Arrow Keys", {2532, 12846, 62110, 16570},
     1, 0x10000200, 0x20, 0xFFFFFF, kSmall, nullptr},
    {ControlKind::Label, 0, u"End - Aim Mode Using Arrow Keys", {2532, 9122, 62110, 12846},
     1, 0x10000200, 0x20, 0xFFFFFF, kSmall, nullptr},
    {ControlKind::Label, 0, u"Action Keys", {23384, 24762, 51981, 28485},
     1, 0x10000200, 0x200020, 0xFFFF00, kSmall, nullptr},
    {ControlKind::Label, 0, u"Back - Overhead", {2532, 36677, 32321, 40401},
     1, 0x10000200, 0x20, 0xFFFFFF, kSmall, nullptr},
    {ControlKind::Label, 0, u"1 - Zoom Out", {33512, 36677, 63301, 40401},
     1, 0x10000200, 0x20, 0xFFFFFF, kSmall, nullptr},
    {ControlKind::Label, 0, u"2 - Zoom In", {2532, 40401, 32321, 44125},
     1, 0x10000200, 0x20, 0xFFFFFF, kSmall, nullptr},
    {ControlKind::Label, 0, u"3 - Replay", {33512, 40401, 63301, 44125},
     1, 0x10000200, 0x20, 0xFFFFFF, kSmall, nullptr},
    {ControlKind::Label, 0, u"4 - Cue Tip Right", {2532, 44125, 32321, 47848},
     1, 0x10000200, 0x20, 0xFFFFFF, kSmall, nullptr},
    {ControlKind::Label, 0, u"5 - Cue Tip Up", {33512, 44125, 63301, 47848},
     1, 0x10000200, 0x20, 0xFFFFFF, kSmall, nullptr},
    {ControlKind::Label, 0, u"6 - Cue Tip Down", {2532, 47848, 32321, 51572},
     1, 0x10000200, 0x20, 0xFFFFFF, kSmall, nullptr},
    {ControlKind::Label, 0, u"7 - Cue Tip Left", {33512, 47848, 63301, 51572},
     1, 0x10000200, 0x20, 0xFFFFFF, kSmall, nullptr},
    {ControlKind::Label, 0, u"8 - Cue Angle Up", {2532, 51572, 32321, 55296},
     1, 0x10000200, 0x20, 0xFFFFFF, kSmall, nullptr},
    {ControlKind::Label, 0, u"9 - Cue Angle Down", {33512, 51572, 63301, 55296},
     1, 0x10000200, 0x20, 0xFFFFFF, kSmall, nullptr},
    {ControlKind::Label, 0, u"0 - In Game Menu", {2532, 20293, 62110, 24017},
     1, 0x10000200, 0x20, 0xFFFFFF, kSmall, nullptr},
    {ControlKind::Label, 0, u"Enter - Zip To End", {2532, 55296, 31725, 59019},
     1, 0x10000200, 0x20, 0xFFFFFF, kSmall, nullptr},
    {ControlKind::Label, 0, u"Soft Key 2 - Hold To Stroke Cue Back", {2532, 29230, 60918, 32954},
     1, 0x10000200, 0x20, 0xFFFFFF, kSmall, nullptr},
    {ControlKind::Label, 0, u"Release To Shoot", {19809, 32954, 49598, 36677},
     1, 0x10000200, 0x20, 0xFFFFFF, kSmall, nullptr},
    {ControlKind::ImageButton, 8, u"Test Picture", {744, 59019, 5510, 64977},
     3, 0x10000000, 0, 0xFFFFFF, kSmall, u"Back.tga"},
    {ControlKind::Label, 9, u"Back", {5510, 60509, 22192, 64977}, 1, 0x10000000, 0x20, 0xFFFFFF, kSmall, nullptr},
    {ControlKind::Label, 0, u"End", {2532, 9122, 9681, 12846}, 1, 0x10000000, 0x20, 0xFFFF00, kSmall, nullptr},
    {ControlKind::Label, 0, u"Home", {2532, 12846, 12660, 16570}, 1, 0x10000000, 0x20, 0xFFFF00, kSmall, nullptr},
    {ControlKind::Label, 0, u"Start", {2532, 16570, 10873, 20293}, 1, 0x10000000, 0x20, 0xFFFF00, kSmall, nullptr},
    {ControlKind::Label, 0, u"0", {2532, 20293, 7894, 24017}, 1, 0x10000000, 0x20, 0xFFFF00, kSmall, nullptr},
    {ControlKind::Label, 0, u"Soft Key 2", {2532, 29230, 19213, 32954}, 1, 0x10000000, 0x20, 0xFFFF00, kSmall, nullptr},
    {ControlKind::Label, 0, u"Back", {2532, 36677, 14447, 41146}, 1, 0x10000000, 0x20, 0xFFFF00, kSmall, nullptr},
    {ControlKind::Label, 0, u"1", {33512, 36677, 37087, 40401}, 1, 0x10000000, 0x20, 0xFFFF00, kSmall, nullptr},
    {ControlKind::Label, 0, u"2", {2532, 40401, 7298, 44125}, 1, 0x10000000, 0x20, 0xFFFF00, kSmall, nullptr},
    {ControlKind::Label, 0, u"3", {33512, 40401, 39470, 44125}, 1, 0x10000000, 0x20, 0xFFFF00, kSmall, nullptr},
    {ControlKind::Label, 0, u"4", {2532, 44125, 8489, 48593}, 1, 0x10000000, 0x20, 0xFFFF00, kSmall, nullptr},
    {ControlKind::Label, 0, u"5", {33512, 44125, 40066, 48593}, 1, 0x10000000, 0x20, 0xFFFF00, kSmall, nullptr},
    {ControlKind::Label, 0, u"6", {2532, 47848, 7894, 51572}, 1, 0x10000000, 0x20, 0xFFFF00, kSmall, nullptr},
    {ControlKind::Label, 0, u"7", {33512, 47848, 38874, 51572}, 1, 0x10000000, 0x20, 0xFFFF00, kSmall, nullptr},
    {ControlKind::Label, 0, u"8", {2532, 51572, 7894, 55296}, 1, 0x10000000, 0x20, 0xFFFF00, kSmall, nullptr},
    {ControlKind::Label, 0, u"9", {33512, 51572, 38874, 55296}, 1, 0x10000000, 0x20, 0xFFFF00, kSmall, nullptr},
    {ControlKind::Label, 0, u"Enter", {2532, 55296, 19213, 59019}, 1, 0x10000000, 0x20, 0xFFFF00, kSmall, nullptr},
    {ControlKind::Label, 0, u"# - Hold To Show This Screen", {2532, 5399, 46024, 9122},
     1, 0x10000200, 0x20, 0xFFFFFF, kSmall, nullptr},
    {ControlKind::Label, 0, u"#", {2532, 5399, 7894, 9867}, 1, 0x10000000, 0x20, 0xFFFF00, kSmall, nullptr},
    {ControlKind::Label, 0, u"* - Tracking Lines", {34108, 55296, 63897, 59019},
     1, 0x10000200, 0x20, 0xFFFFFF, kSmall, nullptr},
    {ControlKind::Label, 0, u"*", {34108, 55296, 38278, 59019}, 1, 0x10000000, 0x20, 0xFFFF00, kSmall, nullptr},
};

}  // namespace

// Ids 8 and 9 are the only children with a number of their own; the rest have id 0, as no code
// needs to find them. Their rows come before the yellow key names, so if one of those names can't
// be created, Back has been made already and is still found, while the result is 0.
int ControlsOverviewScreen::Build(GraphicsDevice* targetDevice, InputEventSource* source) {
  AttachScreen(*this, targetDevice, source);
  const int built = BuildControls(*this, kOverview);
  backImage = FindChild(8);
  backLabel = FindChild(9);
  return built;
}

int ControlsOverviewScreen::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kMsgInitialise) {
    // Both exit controls are the same button here, since the page offers nothing to confirm; the
    // career room passes two different ones, 5 and 4.
    SetExitControls(8, 8);
    return 1;
  }
  // Both halves of wParam have to match: 0x00000008 is control 8 with code 0 and closes the page,
  // while 0x00010008 carries code 1 and goes on to Dialog like other messages.
  if (message == kMsgCommand && (wParam >> 16) == 0 && (wParam & 0xFFFF) == 8) {
    // Ends the modal loop that RunControlsOverview started.
    EndDialog(1);
    return 1;
  }
  return Dialog::HandleMessage(message, wParam, lParam);
}

// The screen is a local object, so it lasts just as long as the modal loop and is gone on return.
// CareerRoomScreen::OnRackEm calls this before it sets up a match and ignores the result, so the
// match begins once the page is closed.
int RunControlsOverview(GraphicsDevice* device, InputEventSource* source) {
  ControlsOverviewScreen screen;
  screen.Build(device, source);
  return screen.RunModal();
}
