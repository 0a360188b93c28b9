/*
 * Shows a fixed page of credits and waits to be closed. The whole layout is data: Build attaches
 * the screen to its device and input source and hands the table to BuildControls. After that the
 * screen has one thing to react to, a click on the Back picture, and the Home and Back keys are
 * routed to the same control. Everything else goes to Dialog.
 */
#include "game/screens/credits_screen.h"

#include "game/screens/control_builder.h"

namespace {

constexpr const WCHAR* kSmall = u"Small Fonts7";
constexpr const WCHAR* kTiny = u"Small Fonts6";
constexpr std::uint32_t kHeading = 0x00FF00;
constexpr std::uint32_t kName = 0xFFFF00;
constexpr std::uint32_t kRole = 0xFFFFFF;

// Shortens a label row to what differs between credits: id, text, rectangle, flags, colour and
// font. The rectangle is passed as left, top, right, bottom. The macro is undefined after the
// table so that its name does not leak further.
#define CREDIT(id, text, l, t, r, b, flags, colour, font) \
  {ControlKind::Label, id, text, {l, t, r, b}, 1, 0x10000000, flags, colour, font, nullptr}

// Id 4, the Back picture, must stay in step with both uses in HandleMessage. The other child ids
// are not tested there, so credits can be added or moved without touching the code.
const ControlSpec kCredits[] = {
    {ControlKind::Dialog, kCreditsScreenId, u"Dialog", kWholeScreen, 0, 0x10000000, 0x200000, 0xFFFFFF, kSmall,
     u"HardTimes.tga"},
    {ControlKind::ImageButton, 0, u"Test Picture", {2532, 32209, 62706, 53806}, 3, 0x10800000, 0x80020, 0xFFFFFF,
     kSmall, nullptr},
    {ControlKind::ImageButton, 0, u"Test Picture", {2532, 930, 62706, 31464}, 3, 0x10800000, 0x80020, 0xFFFFFF, kSmall,
     nullptr},
    CREDIT(0, u"Game Credits", 21597, 1675, 41853, 5399, 0x200020, kHeading, kSmall),
    CREDIT(0, u"Mara Ellwood", 6106, 5399, 26363, 9122, 0x200020, kName, kSmall),
    CREDIT(0, u"Tobias Wren", 40066, 5399, 58535, 9867, 0x200020, kName, kSmall),
    CREDIT(0, u"Iris Calder", 6702, 16570, 24576, 20293, 0x200020, kName, kSmall),
    CREDIT(0, u"Owen Hartley", 23384, 24017, 43641, 28485, 0x200020, kName, kSmall),
    CREDIT(0, u"Lena Moss", 38874, 16570, 57939, 20293, 0x200020, kName, kSmall),
    CREDIT(0, u"Producer, Game Design, Programming", 3723, 9122, 33512, 16570, 0x20, kRole, kSmall),
    CREDIT(0, u"Lead Programmer", 36491, 9122, 62110, 12846, 0x20, kRole, kSmall),
    CREDIT(0, u"Music and SFX", 4319, 20293, 27554, 24017, 0x20, kRole, kSmall),
    CREDIT(0, u"Room Art", 40662, 20293, 56748, 24762, 0x20, kRole, kSmall),
    CREDIT(3, u"Room and Cue Art", 19213, 27741, 49003, 31464, 0x20, kRole, kSmall),
    CREDIT(0, u"Movie Credits", 17426, 32954, 50194, 37422, 0x200020, kHeading, kSmall),
    CREDIT(0, u"Jonas Pike", 7298, 37422, 24576, 41890, 0x200020, kName, kSmall),
    CREDIT(0, u"Editor", 10873, 41146, 19809, 44869, 0x20, kRole, kSmall),
    CREDIT(0, u"Nadia Stroud", 38874, 37422, 58535, 41146, 0x200020, kName, kSmall),
    CREDIT(0, u"Director", 43045, 41146, 56748, 44869, 0x20, kRole, kSmall),
    CREDIT(0, u"Felix Brandt", 7298, 45614, 23980, 50082, 0x200020, kName, kSmall),
    CREDIT(0, u"Script, Post", 6702, 49338, 25171, 53061, 0x20, kRole, kSmall),
    CREDIT(0, u"Ruth Okafor", 38874, 45614, 57939, 50082, 0x200020, kName, kSmall),
    CREDIT(0, u"Camera, Sound", 37683, 49338, 59727, 53061, 0x20, kRole, kSmall),
    CREDIT(0, u"Feltmoor Version 1.24", 1340, 54551, 35300, 58274, 0x200020, kRole, kTiny),
    CREDIT(0, u"Copyright the Feltmoor makers. Free to play and share.", 1340, 58274, 41257, 64977, 0x20, kRole,
           kTiny),
    {ControlKind::ImageButton, 4, u"Test Picture", {48407, 59019, 53173, 64977}, 3, 0x10000000, 0, 0xFFFFFF, kSmall,
     u"Back.tga"},
    CREDIT(0, u"Back", 53173, 60509, 62706, 64232, 0x20, kRole, kSmall),
};
#undef CREDIT

}  // namespace

int CreditsScreen::Build(GraphicsDevice* targetDevice, InputEventSource* source) {
  AttachScreen(*this, targetDevice, source);
  return BuildControls(*this, kCredits);
}

int CreditsScreen::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kMsgInitialise) {
    // Both exits name control 4, so leaving by Home or Back ends in the same place as a tap on the
    // picture.
    SetExitControls(4, 4);
    return 1;
  }
  // The high word of wParam is the notification code, 0 for a click, and the low word is the
  // control id. Other notifications from control 4 pass on to Dialog.
  if (message == kMsgCommand && (wParam >> 16) == 0 && (wParam & 0xFFFF) == 4) {
    EndDialog(1);
    return 1;
  }
  return Dialog::HandleMessage(message, wParam, lParam);
}
