/*
 * Runs the help hub and its text pages as nested modal dialogs. A click on a hub button builds the
 * matching page on the stack, runs it until it closes and then repaints the hub; the controls
 * entry opens the real key assignment, not a text. The pages share one pattern: Build creates the
 * controls from a table and looks up those it needs by id, and the initialise message fills them,
 * so Build must come before the dialog runs. The rules page adds a selector whose index picks the
 * text to show.
 */
#include "game/screens/help_screens.h"

#include "engine/ui/spin_selector.h"
#include "game/screens/control_builder.h"
#include "game/screens/controls_screen.h"
#include "game/screens/quick_play_screen.h"
#include "game/screens/screen_names.h"

// Shown by HelpCareerScreen in place of the label's initial text. The pieces are joined by the
// compiler without a separator, so a piece that ends between words needs its own trailing space; a
// double \n leaves a blank line between paragraphs.
const WCHAR* const kCareerHelpText =
    u"In Career Play, you start nearly broke and only have one room to play in.  As you earn more "
    u"money, you can challenge the boss of the room.  If you win, you unlock the next room.  Your "
    u"ultimate goal is to get to the Beach House and beat Tobbin in a high stakes match.\n\nEach room "
    u"has players of about the same skill. Their bets vary, but increase with their skill level.  Some "
    u"players will be willing to spot you a few games, while other may want you to spot them.  Knowing "
    u"who to play and for how much is all part of the game, so pick and choose carefully!!";

// Shown by HelpQuickPlayScreen. The game and location names are plain prose here, so a change to
// the lists elsewhere has to be repeated by hand.
const WCHAR* const kQuickPlayHelpText =
    u"Player 2: Choose Practice, Human (2 Players) or one of the computer players. In Practice Mode, "
    u"you can turn on Tracking lines and always have ball-in-hand.\n\nGame: 6,8,9 or 10 ball, Rotation "
    u"or Straight.\n\nLocation: Only rooms that are unlocked via career play are shown.  Locations are "
    u"Garage, Hawg Pen, Pit Stop, Deep Pockets, Hard Time and Beach House.\n\nMatch Length:  Select "
    u"the length of the match in games or points for Straight Pool";

// Indexed directly by the selector on the rules page, whose items come from kGameChoiceNames. Both
// lists must keep the same order: index 2 brings up the Nine ball rules. Adding a game means a new
// entry in both and a larger kRulesPages.
const WCHAR* const kRulesTexts[kRulesPages] = {
    u"Six ball is a low ball first game, so the balls must be struck in numerical order. The goal is "
    u"to pocket the six ball which ends the game.\n\nRack: Six balls in a diamond with the one ball in "
    u"front and the Six ball in the middle of the back row\n\nSpotting Balls: Only the Six ball is "
    u"spotted.\n\nPenalty for Fouls: Ball in hand anywhere on table. Three consecutive fouls is loss "
    u"of game.",
    u"The object of Eight Ball is to pocket all stripes or all solids and then pocket the Eight "
    u"ball.\n\nValid Shot: The shooter must hit an owned ball first and pocket an owned ball to "
    u"continue at the table.\n\nSpotting Balls:  All balls pocketed on fouls are spotted.\n\nPenalty "
    u"for fouls: Ball in hand anywhere on the table except after the break its ball in hand behind the "
    u"head string.\n",
    u"Nine ball is a low ball first game, so the balls must be struck in numerical order. The goal is "
    u"to pocket the Nine ball which ends the game.\n\nRack: Rack: Nine balls in a diamond with the one "
    u"ball in front and the Nine ball in the middle.\n\nSpotting Balls: Only the Nine ball is "
    u"spotted.\n\nPenalty for Fouls: Ball in hand anywhere on table. Three consecutive fouls is loss "
    u"of game.",
    u"Ten ball is a low ball first game, so the balls must be struck in numerical order. The goal is "
    u"to pocket the Ten ball which ends the game.\n\nRack: Ten balls in a triangle with the one ball "
    u"in front and the Ten ball in the middle.\n\nSpotting Balls: Only the Ten ball is "
    u"spotted.\n\nPenalty for Fouls: Ball in hand anywhere on table. Three consecutive fouls is loss "
    u"of game.",
    u"Rotation is a low ball first game, so the balls must be struck in numerical order. The point "
    u"value on the ball is scored. All balls pocketed without a foul are counted.\n\nRack: Fifteen "
    u"balls in a triangle with the one ball in front, the two and three balls in the corners and the "
    u"fifteen ball in the middle.\n\nSpotting Balls: All balls pocketed on fouls are "
    u"spotted.\n\nPenalty for Fouls: Ball in Hand.",
    u"Players score one point for each pocketed ball. First player to reach the point goal wins. When "
    u"the 14th ball of the rack is pocketed, the 14 balls are re-racked, leaving the 15th ball in "
    u"position on the table.\n\nSpotting Balls: All balls pocketed on fouls are spotted.\n\nPenalty "
    u"for Fouls: Ball in Hand.  In addition, player loses a point. Three consecutive fouls is a 15 "
    u"point penalty",
};

namespace {

constexpr const WCHAR* kSmall = u"Small Fonts7";
constexpr const WCHAR* kTitle = u"Cornerstone8";
constexpr const WCHAR* kUi = u"UI";
constexpr DWORD kHubButton = 0x10018F00;

// Builds one table row and fills in the fields the help screens have in common: two zeros, the
// standard bevels and the kUi font name. The first argument is the bare enumerator name, which the
// macro puts after ControlKind::.
#define HELP_ROW(kind, id, title, l, t, r, b, param, style, flags, colour, font, picture) \
  {ControlKind::kind, id, title, {l, t, r, b}, param, style, flags, colour, font, picture, 0, 0, kStandardBevels, kUi}

// Ids 2 to 5 are the page buttons and 6 is the Back picture. The switch in
// HelpMainScreen::HandleMessage chooses the page by these numbers, and kHubRing lists the buttons
// again, so all three places change together.
const ControlSpec kHub[] = {
    HELP_ROW(Dialog, kHelpMainScreenId, u"Dialog", 148, 186, 65684, 65722, 0, 0x10000000, 0, 0xFFFFFF, kTitle,
             u"HardTimes.tga"),
    HELP_ROW(ImageButton, 0, u"Test Picture", 13851, 15080, 46024, 52317, 3, 0x10800000, 0x80020, 0xFFFFFF, kTitle,
             nullptr),
    HELP_ROW(Label, 0, u"Help - Main", 744, 930, 29342, 8378, 1, 0x10800200, 0x280020, 0xFFFF00, kTitle, nullptr),
    HELP_ROW(PushButton, 2, u"Controls", 15043, 16570, 44832, 22528, 5, kHubButton, 0x300020, 0xFFFFFF, kTitle,
             nullptr),
    HELP_ROW(PushButton, 3, u"Game Rules", 15043, 25506, 44832, 31464, 5, kHubButton, 0x200020, 0xFFFFFF, kTitle,
             nullptr),
    HELP_ROW(PushButton, 4, u"Quick Play", 15043, 34443, 44832, 40401, 5, kHubButton, 0x200020, 0xFFFFFF, kTitle,
             nullptr),
    HELP_ROW(PushButton, 5, u"Career Play", 15043, 43380, 44832, 49338, 5, kHubButton, 0x200020, 0xFFFFFF, kTitle,
             nullptr),
    HELP_ROW(ImageButton, 6, u"Test Picture", 744, 59019, 5510, 64977, 3, 0x10000000, 0, 0xFFFFFF, kTitle,
             u"Back.tga"),
    HELP_ROW(Label, 0, u"Back", 5510, 60509, 15639, 64977, 1, 0x10000000, 32, 0xFFFFFF, kSmall, nullptr),
};
// The page buttons in the order they appear from top to bottom. The Back picture, 6, is left out
// of the ring and is reached through the exit keys or a tap.
constexpr DWORD kHubRing[] = {2, 3, 4, 5};

// Label 2 carries a dummy text that the initialise message replaces, and 3 is the Back picture.
// The quick play page uses the same two ids.
const ControlSpec kCareerPage[] = {
    HELP_ROW(Dialog, kHelpCareerScreenId, u"Dialog", 148, 186, 65684, 65722, 0, 0x10000000, 0, 0xFFFFFF, kSmall,
             u"HardTimes.tga"),
    HELP_ROW(Label, 0, u"Help - Career Play", 744, 930, 49003, 8378, 1, 0x10800200, 0x280020, 0xFFFF00, kTitle,
             nullptr),
    HELP_ROW(Label, 2, u"Text", 744, 9122, 65089, 59019, 1, 0x10800000, 0x80020, 0xFFFFFF, kSmall, nullptr),
    HELP_ROW(ImageButton, 3, u"Test Picture", 744, 59019, 5510, 64977, 3, 0x10000000, 0, 0xFFFFFF, kSmall,
             u"Back.tga"),
    HELP_ROW(Label, 0, u"Back", 5510, 60509, 15043, 64232, 1, 0x10000000, 32, 0xFFFFFF, kSmall, nullptr),
};

const ControlSpec kQuickPlayPage[] = {
    HELP_ROW(Dialog, kHelpQuickPlayScreenId, u"Dialog", 148, 186, 65684, 65722, 0, 0x10000000, 0x200000, 0xFFFFFF,
             kTitle, u"HardTimes.tga"),
    HELP_ROW(Label, 0, u"Help - Quick Play", 744, 930, 44236, 8378, 1, 0x10800200, 0x280020, 0xFFFF00, kTitle,
             nullptr),
    HELP_ROW(Label, 2, u"Text", 744, 9122, 65089, 59019, 1, 0x10800000, 0x80020, 0xFFFFFF, kSmall, nullptr),
    HELP_ROW(ImageButton, 3, u"Test Picture", 744, 59019, 5510, 64977, 3, 0x10000000, 0, 0xFFFFFF, kTitle,
             u"Back.tga"),
    HELP_ROW(Label, 0, u"Back", 5510, 60509, 13851, 64977, 1, 0x10000000, 32, 0xFFFFFF, kSmall, nullptr),
};

// The ids differ from the other pages: 2 is the selector here and the text label is 4. The
// selector has no items yet; they are added on initialise. The label keeps its dummy text until
// ShowRules first replaces it.
const ControlSpec kRulesPage[] = {
    HELP_ROW(Dialog, kHelpRulesScreenId, u"Dialog", 148, 186, 65684, 65722, 0, 0x10000000, 0, 0xFFFFFF, kSmall,
             u"HardTimes.tga"),
    HELP_ROW(Label, 0, u"Help - Rules", 744, 930, 32916, 8378, 1, 0x10800200, 0x280020, 0xFFFF00, kTitle, nullptr),
    HELP_ROW(SpinSelector, 2, u"Game Type", 1340, 9867, 46619, 14336, 15, 0x10010080, 0x110020, 0xFFFF00, kSmall,
             nullptr),
    HELP_ROW(Label, 4, u"This is a testSecond Line\nThird Line", 744, 14336, 65089, 59019, 1, 0x10800000, 0x80020,
             0xFFFFFF, kSmall, nullptr),
    HELP_ROW(ImageButton, 3, u"Test Picture", 744, 59019, 5510, 64977, 3, 0x10000000, 0, 0xFFFFFF, kSmall,
             u"Back.tga"),
    HELP_ROW(Label, 0, u"Back", 5510, 60509, 15043, 64232, 1, 0x10000000, 32, 0xFFFFFF, kSmall, nullptr),
};
#undef HELP_ROW

// Splits wParam into notification code and control id. For control 3, the value 0x00000003 is a
// click, while 0x00040003 is notification 4 from the same control and gives false.
bool IsClick(WPARAM wParam, DWORD control) { return (wParam >> 16) == 0 && (wParam & 0xFFFF) == control; }

// Works for any dialog with a matching Build. The page lives on the stack, and RunModal returns
// after it closes, so the page and what it owns are gone before the hub goes on. The result of
// Build is ignored: a page with a missing control still runs. The modal result is dropped too,
// since ControlsScreen saves its own changes.
template <typename Page>
void RunPage(GraphicsDevice* device, InputEventSource* source) {
  Page page;
  page.Build(device, source);
  page.RunModal();
}

}  // namespace

int HelpMainScreen::Build(GraphicsDevice* targetDevice, InputEventSource* source) {
  AttachScreen(*this, targetDevice, source);
  const int built = BuildControls(*this, kHub);
  // The ring links children by id, so it can be made only once BuildControls has created them. The
  // return value reports the controls alone.
  LinkRing(*this, kHubRing);
  return built;
}

// Opening a page blocks inside this handler until the page closes, so the hub is still in the
// middle of its own click while the page runs.
int HelpMainScreen::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kMsgInitialise) {
    SetExitControls(6, 6);
    return 1;
  }
  if (message == kMsgCommand && (wParam >> 16) == 0) {
    // Pages open on a click only: the focus arriving on a button, or the
    // stylus going down on it, opens nothing.
    switch (wParam & 0xFFFF) {
      // Leaves at once: a hub that is closing needs no repaint. The page cases break instead and
      // meet at Invalidate.
      case 6: EndDialog(1); return 1;
      case 2: RunPage<ControlsScreen>(device, eventSource); break;
      case 3: RunPage<HelpRulesScreen>(device, eventSource); break;
      case 4: RunPage<HelpQuickPlayScreen>(device, eventSource); break;
      case 5: RunPage<HelpCareerScreen>(device, eventSource); break;
      // A click on an unknown control goes to Dialog and returns from there, so it does not cause
      // a repaint either.
      default: return Dialog::HandleMessage(message, wParam, lParam);
    }
    Invalidate(0);
    return 1;
  }
  return Dialog::HandleMessage(message, wParam, lParam);
}

int HelpCareerScreen::Build(GraphicsDevice* targetDevice, InputEventSource* source) {
  AttachScreen(*this, targetDevice, source);
  const int built = BuildControls(*this, kCareerPage);
  // Looked up after the controls exist and kept for the initialise message. The pointer is tested
  // there before use, so a page without its label still opens and can be closed.
  textLabel = FindChild(2);
  return built;
}

int HelpCareerScreen::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kMsgInitialise) {
    // The Back picture serves both exits, so the Home and Back keys arrive below as a click on
    // control 3.
    SetExitControls(3, 3);
    if (textLabel) textLabel->SetText(kCareerHelpText);
    return 1;
  }
  // The comma drops whatever EndDialog gives and returns 1, marking the message as handled.
  if (message == kMsgCommand && IsClick(wParam, 3)) return EndDialog(1), 1;
  return Dialog::HandleMessage(message, wParam, lParam);
}

int HelpQuickPlayScreen::Build(GraphicsDevice* targetDevice, InputEventSource* source) {
  AttachScreen(*this, targetDevice, source);
  const int built = BuildControls(*this, kQuickPlayPage);
  textLabel = FindChild(2);
  return built;
}

// Same flow as the career page, with its own text: fill label 2 on initialise, close on a click on
// 3, and leave the rest to Dialog.
int HelpQuickPlayScreen::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kMsgInitialise) {
    SetExitControls(3, 3);
    if (textLabel) textLabel->SetText(kQuickPlayHelpText);
    return 1;
  }
  if (message == kMsgCommand && IsClick(wParam, 3)) return EndDialog(1), 1;
  return Dialog::HandleMessage(message, wParam, lParam);
}

int HelpRulesScreen::Build(GraphicsDevice* targetDevice, InputEventSource* source) {
  AttachScreen(*this, targetDevice, source);
  const int built = BuildControls(*this, kRulesPage);
  // The cast is unchecked. It holds because row 2 of kRulesPage is a SpinSelector; giving id 2 to
  // another kind of control would make this pointer wrong without a compile error.
  selector = static_cast<SpinSelector*>(FindChild(2));
  textLabel = FindChild(4);
  return built;
}

// Reads the selector afresh each time instead of taking an index from the message, so repeated
// calls simply set the same text again. It does nothing if either control is missing.
void HelpRulesScreen::ShowRules() {
  if (!selector || !textLabel) return;
  const int i = selector->GetIndex();
  // The test keeps the lookup inside the six texts. A negative index, or a selector item beyond
  // the last text, leaves the label as it was.
  if (i >= 0 && i < kRulesPages) textLabel->SetText(kRulesTexts[i]);
}

int HelpRulesScreen::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kMsgInitialise) {
    SetExitControls(3, 3);
    if (selector)
      for (const WCHAR* g : kGameChoiceNames) selector->AddItem(g);
    return 1;
  }
  if (message == kMsgCommand) {
    if (IsClick(wParam, 3)) return EndDialog(1), 1;
    const DWORD control = static_cast<DWORD>(wParam & 0xFFFF), code = static_cast<DWORD>(wParam >> 16);
    // Code 4 is the one controls_screen.cpp names as focus arriving on a chooser, so the text
    // follows the selector as soon as it is entered as well as on code 1. Both codes lead to the
    // same refresh; other codes go to Dialog.
    if (control == 2 && (code == 1 || code == 4)) return ShowRules(), 1;
  }
  return Dialog::HandleMessage(message, wParam, lParam);
}
