/*
 * Lets the player set up a single match and then starts it. OnInitDialog fills the four choosers,
 * storing the real value of an opponent or length as item data, since list position alone does not
 * give it; game and hall are read straight from the list index. When the run ends, Choice gathers
 * these into a plain struct, FillQuickPlaySetup translates it into the shared matchSetup, and
 * RunQuickPlay starts the session. Leaving with Back touches neither matchSetup nor inCareer.
 */
#include "game/screens/quick_play_screen.h"

#include <algorithm>

#include "engine/ui/spin_selector.h"
#include "game/careers.h"
#include "game/preferences.h"
#include "game/roster.h"
#include "game/screens/control_builder.h"
#include "game/screens/screen_factory.h"
#include "game/screens/screen_names.h"
#include "platform/strings.h"
#include "platform/wide_format.h"
#include "simulation/match_setup.h"

namespace {

constexpr const WCHAR* kSmall = u"Small Fonts7";
constexpr DWORD kChooserStyle = 0x10010080;
constexpr DWORD kChooserFlags = 0x10020;
constexpr DWORD kOpensHere = 0x100000;
constexpr std::int32_t kItemColumn = 76;  // items start this far into a chooser

const ControlSpec kQuickPlay[] = {
    {ControlKind::Dialog, kQuickPlayScreenId, u"Dialog", kWholeScreen, 0, 0x10000000, 0, 0xFFFF00, kSmall,
     u"HardTimes.tga"},
    {ControlKind::ImageButton, 0, u"Test Picture", PixelRect(4, 40, 212, 144), 3, 0x10800000, 0x80020, 0xFFFF00,
     kSmall, nullptr},
    {ControlKind::Label, 0, u"Quick Play", PixelRect(2, 2, 102, 22), 1, 0x10800200, 0x80020, 0xFFFF00,
     u"Cornerstone8", nullptr},
    {ControlKind::SpinSelector, 2, u"Player 2", PixelRect(12, 56, 208, 70), 15, kChooserStyle,
     kChooserFlags | kOpensHere, 0xFFFF00, kSmall, nullptr},
    {ControlKind::SpinSelector, 3, u"Game", PixelRect(12, 76, 208, 90), 15, kChooserStyle, kChooserFlags, 0xFFFF00,
     kSmall, nullptr},
    {ControlKind::SpinSelector, 4, u"Location", PixelRect(12, 96, 208, 110), 15, kChooserStyle, kChooserFlags,
     0xFFFF00, kSmall, nullptr},
    {ControlKind::SpinSelector, 5, u"Match Length", PixelRect(12, 116, 208, 130), 15, kChooserStyle, kChooserFlags,
     0xFFFF00, kSmall, nullptr},
    {ControlKind::ImageButton, 6, u"Test Picture", PixelRect(4, 156, 20, 172), 3, 0x10000000, 0, 0xFFFF00, kSmall,
     u"Back.tga"},
    {ControlKind::Label, 0, u"Back", PixelRect(22, 162, 60, 174), 1, 0x10000000, 0x200020, 0xFFFFFF, kSmall, nullptr},
    {ControlKind::ImageButton, 7, u"Test Picture", PixelRect(148, 156, 164, 172), 3, 0x10000000, 0, 0xFFFF00, kSmall,
     u"Home.tga"},
    {ControlKind::Label, 0, u"Start", PixelRect(172, 162, 210, 174), 1, 0x10000000, 0x200020, 0xFFFFFF, kSmall,
     nullptr},
};
// These are the chooser ids from the table above, in the order they stand on the screen; Build
// looks up the same four.
constexpr DWORD kRing[] = {2, 3, 4, 5};

constexpr int kOpeningGame = 1;       // 8-Ball
constexpr int kOpeningGames = 3;
constexpr int kOpeningPoints = 60;
constexpr int kMostGames = 11;
constexpr int kPointStep = 15;
constexpr int kMostPoints = 150;
constexpr std::uint16_t kPlayerOneRow = 128;
constexpr std::uint16_t kPlayerTwoRow = 129;

// Item data of the Player 2 chooser: the row, or these for the two people.
constexpr DWORD kDataPractice = 0x10000;
// Both markers lie above 0xFFFF, while a roster row has to fit the 16-bit opponentRow, so a row
// cannot be mistaken for a marker.
constexpr DWORD kDataHuman = 0x10001;

// Falls back to the built-in table when RosterRow gives null, so callers can use the result
// unchecked. The row must be a valid index into rosterTable.
const RosterEntry* ComputerRow(int row) {
  const RosterEntry* e = RosterRow(row);
  return e ? e : &rosterTable[row];
}

// Solves for the inset that puts origin, margin and inset together at left + 76. With left 12,
// itemOrigin.x 50 and margin.x 2 the inset is 36, and 50 + 2 + 36 = 88 = 12 + 76.
void SetColumn(SpinSelector* s) {
  // Items line up in one column whatever the caption's width.
  s->SetTextInset(s->screenRect.left + kItemColumn - s->itemOrigin.x - s->margin.x, 0);
}

}  // namespace

// A non-negative opponent is a computer's roster row; the negative constants mean practice or a
// second person. Row 7, game 1, length 3 gives a race of 3 with no points target, while practice
// at game 5 with length 60 gives 60 points and a race of 1.
void FillQuickPlaySetup(const QuickPlayChoice& c, MatchSetup* s) {
  const bool straight = c.gameChoice == kStraightPoolChoice;
  const bool computer = c.opponent >= 0;
  s->opponentKind = computer ? OpponentComputer : c.opponent == kQuickPlayHuman ? OpponentHuman : OpponentNone;
  s->gameChoice = static_cast<std::uint16_t>(c.gameChoice);
  s->playerRow = kPlayerOneRow;
  // Practice also gets the "Player 2" row; opponentKind is what tells it apart from a match
  // between two people.
  s->opponentRow = computer ? static_cast<std::uint16_t>(c.opponent) : kPlayerTwoRow;
  s->pointsToWin = static_cast<std::uint16_t>(straight ? c.length : 0);
  s->raceLength = static_cast<std::uint16_t>(straight ? 1 : c.length);
  s->playerSpot = 0;
  s->opponentSpot = 0;
  s->hall = static_cast<std::uint16_t>(c.hall);
}

int QuickPlayScreen::Build(GraphicsDevice* targetDevice, InputEventSource* source) {
  AttachScreen(*this, targetDevice, source);
  const int built = BuildControls(*this, kQuickPlay);
  player2 = static_cast<SpinSelector*>(FindChild(2));
  game = static_cast<SpinSelector*>(FindChild(3));
  location = static_cast<SpinSelector*>(FindChild(4));
  length = static_cast<SpinSelector*>(FindChild(5));
  LinkRing(*this, kRing);
  return built;
}

void QuickPlayScreen::OnInitDialog() {
  SetExitControls(7, 6);
  // The exit controls are set before this test, so they are registered even if a chooser is
  // missing. Choice makes the same test and then returns its defaults.
  if (!player2 || !game || !location || !length) return;
  player2->AddItem(u"Practice");
  // The fixed positions 0 and 1 hold only because these are the first two items added to the list.
  player2->SetItemData(0, kDataPractice);
  player2->AddItem(u"Human");
  player2->SetItemData(1, kDataHuman);
  int rows[kComputerRows];
  for (int i = 0; i < kComputerRows; ++i) rows[i] = i;
  // Sorts row numbers rather than entries, so each number can still be stored as item data
  // afterwards. Being stable, it keeps players of equal rating in roster order.
  std::stable_sort(rows, rows + kComputerRows,
                   [](int a, int b) { return ComputerRow(a)->rating < ComputerRow(b)->rating; });
  for (int row : rows) {
    const RosterEntry* e = ComputerRow(row);
    WCHAR name[64];
    WidenString(name, sizeof name / sizeof name[0], e->nickname ? e->nickname : "");
    WCHAR item[96];
    FormatWide(item, sizeof item / sizeof item[0], u"%s (%d)", name, static_cast<int>(e->rating));
    const std::int32_t at = player2->AddItem(item);
    player2->SetItemData(at, static_cast<DWORD>(row));
  }
  player2->SetIndex(0);
  for (const WCHAR* g : kGameChoiceNames) game->AddItem(g);
  game->SetIndex(kOpeningGame);
  // Caps the stored preference so the loop stays inside kHallTitles. Halls are added from 0
  // without gaps, which is why Choice can use the list index as the hall number.
  const int open = std::min<int>(preferences.highestHall, kHallCount - 1);
  for (int h = 0; h <= open; ++h) location->AddItem(kHallTitles[h]);
  location->SetIndex(0);
  // Needs the game chooser filled and set first, because its index decides between points and
  // games.
  FillLength(game->GetIndex() == kStraightPoolChoice);
  for (SpinSelector* s : {player2, game, location, length}) SetColumn(s);
}

// Rebuilds the list from scratch and puts it at its opening value, so a length picked earlier is
// lost. lengthInPoints records which list is showing, for HandleMessage to compare.
void QuickPlayScreen::FillLength(bool points) {
  lengthInPoints = points;
  length->items.Clear();
  WCHAR item[32];
  if (points) {
    for (int p = kPointStep; p <= kMostPoints; p += kPointStep) {
      FormatWide(item, 32, u"%d Points", p);
      length->SetItemData(length->AddItem(item), static_cast<DWORD>(p));
    }
    // The old index belongs to the cleared list and may not fit the new one: there are 11 game
    // lengths but only 10 point lengths (15 to 150 in steps of 15), so index 10 would be past the
    // end.
    length->index = 0;
    // 60 / 15 - 1 = 3, the fourth of 15, 30, 45, 60. kOpeningPoints has to stay a multiple of
    // kPointStep for this to land on it.
    length->SetIndex(kOpeningPoints / kPointStep - 1);
  } else {
    for (int g = 1; g <= kMostGames; ++g) {
      FormatWide(item, 32, g == 1 ? u"%d Game" : u"%d Games", g);
      length->SetItemData(length->AddItem(item), static_cast<DWORD>(g));
    }
    length->index = 0;
    length->SetIndex(kOpeningGames - 1);
  }
  length->Invalidate(0);
}

// Reads the choosers as they stand, so the screen must still exist, though its run may be over.
QuickPlayChoice QuickPlayScreen::Choice() const {
  QuickPlayChoice c{kQuickPlayPractice, kOpeningGame, 0, kOpeningGames};
  if (!player2 || !game || !location || !length) return c;
  const DWORD who = player2->GetItemData(player2->GetIndex());
  c.opponent = who == kDataPractice ? kQuickPlayPractice : who == kDataHuman ? kQuickPlayHuman : static_cast<int>(who);
  c.gameChoice = game->GetIndex();
  c.hall = location->GetIndex();
  // The item data is already the number of games or points, so the unit does not matter here.
  c.length = static_cast<int>(length->GetItemData(length->GetIndex()));
  return c;
}

int QuickPlayScreen::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kMsgInitialise) {
    OnInitDialog();
    return 1;
  }
  if (message == kMsgCommand) {
    const DWORD control = static_cast<DWORD>(wParam & 0xFFFF), code = static_cast<DWORD>(wParam >> 16);
    if (code == 0 && control == 7) {
      EndDialog(1);
      return 1;
    }
    if (code == 0 && control == 6) {
      Cancel();
      return 1;
    }
    if (code == 1 && control == 3) {
      const bool points = game->GetIndex() == kStraightPoolChoice;
      // Going from 8-Ball to 9-Ball, for example, keeps the race already picked.
      if (points != lengthInPoints) FillLength(points);  // only a change to or from Straight Pool
      return 1;
    }
  }
  return Dialog::HandleMessage(message, wParam, lParam);
}

int RunQuickPlay(GraphicsDevice* device, InputEventSource* source) {
  QuickPlayChoice choice{};
  int result;
  {
    // The inner block destroys the screen before the match starts; the choice is copied out by
    // value first.
    QuickPlayScreen screen;
    screen.Build(device, source);
    result = screen.RunModal();
    choice = screen.Choice();
  }
  if (result != kDialogDone) return result;
  FillQuickPlaySetup(choice, &matchSetup);
  // The set-up and this flag are written before the session starts, so it begins with the new
  // match and outside career play.
  inCareer = 0;
  StartMatchSession(0);
  return result;
}
