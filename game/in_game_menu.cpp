/*
 * Shows the pause dialog of a running match and carries out the button that was pressed. Build
 * creates the controls from one table and links their focus; the initialise message then fits the
 * buttons to the mode and the shooter. HandleMessage picks a handler by control id, runs it and
 * closes the menu. The handlers report back through shared state: they change match, and a hold or
 * a resignation that ends the match sets ShotMatchOver and sends event 13. Build must come first,
 * since the later steps use the mode and the button pointers it stores.
 */
#include "game/in_game_menu.h"

#include <cstring>

#include "game/careers.h"
#include "game/data_folder.h"
#include "game/play_log.h"
#include "game/preferences.h"
#include "game/run_log.h"
#include "game/save_file.h"
#include "game/screens/control_builder.h"
#include "game/screens/help_screens.h"
#include "game/screens/message_screen.h"
#include "game/screens/settings_screen.h"
#include "platform/wide_format.h"
#include "simulation/match_setup.h"
#include "simulation/match_state.h"
#include "simulation/racks.h"
#include "simulation/referee.h"
#include "simulation/saved_game.h"
#include "simulation/sim_hooks.h"

namespace {

constexpr Bevels kMenuBevels{{0xFFFFFF, 0xD8D8D8, 0xC0C0C0, 0x888888, 0x404040}};
constexpr const WCHAR* kSmall = u"Small Fonts7";
constexpr DWORD kButtonStyle = 0x10010000;
constexpr std::uint32_t kHeldGameMarker = 0x00101010;

// The buttons share style, colours and bevels; only id, caption and rectangle differ.
// HandleMessage dispatches on these ids, so a changed id needs the same change in its switch, in
// kNeighbours and in Build.
#define MENU_BUTTON(id, text, l, t, r, b)                                                                        \
  {                                                                                                             \
    ControlKind::PushButton, id, text, {l, t, r, b}, 5, kButtonStyle, 0, 0xFFFF00, nullptr, nullptr, 0xC0C0C0, \
        0x000000, kMenuBevels                                                                                  \
  }
const ControlSpec kMenu[] = {
    {ControlKind::Dialog, kInGameMenuId, u"Dialog", {148, 186, 33512, 54551}, 0, 0x10800800, 0, 0xFFFF00, kSmall,
     nullptr, 0xC0C0C0, 0x000000, kMenuBevels},
    MENU_BUTTON(5, u"Resume", 17426, 7633, 47215, 12846),
    MENU_BUTTON(3, u"Put Game On Hold", 17426, 14336, 47215, 19549),
    MENU_BUTTON(4, u"Resign", 17426, 21038, 47215, 26251),
    MENU_BUTTON(7, u"Miscall", 17426, 27741, 47215, 32954),
    MENU_BUTTON(2, u"Settings", 17426, 34443, 47215, 39656),
    MENU_BUTTON(6, u"Help", 17426, 41146, 47215, 46359),
    MENU_BUTTON(8, u"Quit Match", 18022, 50827, 47811, 58274),
};
#undef MENU_BUTTON

// Each button's up and down neighbours.
constexpr DWORD kNeighbours[][3] = {{5, 8, 3}, {3, 5, 4}, {4, 3, 7}, {7, 4, 2}, {2, 7, 6}, {6, 2, 8}, {8, 6, 5}};

// Indexed by InGameMenuMode, as is kQuitTexts below, so the order must follow the enum: 0 quick
// play, 1 tournament, 2 career.
const WCHAR* const kHoldCaptions[3] = {u"Put Game On Hold", u"Save Tourney", u"Put Career On Hold"};
const WCHAR* const kQuitTexts[3] = {
    u"The game is not over.  Are you sure you want to Quit?",
    u"The Tournament is not over.  Quit now and you will be out of the Tournament.  Are you sure you want to Quit?",
    u"The game is not over.  Quitting now will cost you money!  Are you sure you want to Quit?"};

// Stores the low byte first whatever the machine's own byte order, which keeps the file the same
// everywhere: 0x00101010 becomes 10 10 10 00.
void PutU32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Fills 20 bytes, ten 16-bit words with the low byte first. The order of the array is the file's
// layout, so a field moved here changes the format.
void PutSetup(std::uint8_t* p, const MatchSetup& s) {
  const std::uint16_t words[10] = {s.opponentKind, s.gameChoice,  s.gameType,   s.playerRow,    s.opponentRow,
                                   s.pointsToWin,  s.raceLength, s.playerSpot, s.opponentSpot, s.hall};
  for (int i = 0; i < 10; ++i) {
    p[2 * i] = static_cast<std::uint8_t>(words[i]);
    p[2 * i + 1] = static_cast<std::uint8_t>(words[i] >> 8);
  }
}

bool ComputerToShoot() { return playMode == PlayVsComputer && match.shooter == 1; }

}  // namespace

// Layout: the marker in bytes 0 to 3, four bytes left zero by the memset, the saved game from
// offset 8, then the setup directly behind it.
void BuildHeldGameFile(std::uint8_t out[kHeldGameFileBytes]) {
  std::memset(out, 0, kHeldGameFileBytes);
  PutU32(out, kHeldGameMarker);
  // The flags are put back after WriteSavedGame, so building the file leaves the running match's
  // flags as they were.
  const std::uint8_t flags = match.flags;
  WriteSavedGame(out + 8);
  match.flags = flags;
  PutSetup(out + 8 + kSavedGameBytes, matchSetup);
}

// The mode is stored before anything else because OnInitDialog chooses the hold caption from it.
int InGameMenu::Build(GraphicsDevice* targetDevice, InputEventSource* source, int menuMode) {
  mode = menuMode;
  AttachScreen(*this, targetDevice, source);
  const int built = BuildControls(*this, kMenu);
  for (const auto& n : kNeighbours) {
    Window* w = FindChild(n[0]);
    if (!w) continue;
    // The links form a ring: Resume (5) has Quit Match (8) above it and Put Game On Hold (3)
    // below, so the walk wraps at both ends.
    w->up = FindChild(n[1]);
    w->down = FindChild(n[2]);
    // Right and Left walk it too, as they walk the other menus (the window's
    // Down and Up arrows are the joystick's Right and Left).
    w->right = w->down;
    w->left = w->up;
  }
  holdButton = FindChild(3);
  resignButton = FindChild(4);
  miscallButton = FindChild(7);
  return built;
}

void InGameMenu::OnInitDialog() {
  SetExitControls(5, 5);
  // Resign is hidden while the computer is at the table, as the shooter is then player 1 and not
  // the person using the menu.
  if (resignButton && ComputerToShoot()) resignButton->Show(0);
  // A mode outside 0 to 2 falls back to the quick-play caption instead of reading past the array.
  if (holdButton) holdButton->SetText(kHoldCaptions[mode >= 0 && mode < 3 ? mode : 0]);
}

void InGameMenu::OnSettings() {
  SettingsScreen screen;
  screen.Build(device, eventSource);
  screen.RunModal();
}

void InGameMenu::OnHold() {
  if (mode == MenuQuickPlay) {
    // The match-over bit is cleared while the game is being stored, so a game still in progress is
    // saved, and is set again below to end the match on the table.
    match.flags = static_cast<std::uint8_t>(match.flags & ~ShotMatchOver);
    // The table state has to be taken before the saved-game bytes are written, here and in the
    // career branch.
    SaveTableState();
    static std::uint8_t file[kHeldGameFileBytes];
    BuildHeldGameFile(file);
    // The 32 extra characters cover the separator, the 14 of "QPSave.usr.usr" and the terminator,
    // 16 in all. The format adds ".usr" to a name that already ends in it, which gives the doubled
    // extension.
    WCHAR path[kDataFolderLength + 32];
    FormatWide(path, sizeof path / sizeof path[0], u"%s\\%s.usr", dataFolder, u"QPSave.usr");
    LogLine("hold").Str("file", "QPSave.usr.usr");
    const SavePiece piece{file, kHeldGameFileBytes};
    WriteSaveFile(path, &piece, 1);  // a file that cannot be written is skipped
    match.flags = static_cast<std::uint8_t>(match.flags | ShotMatchOver);
    CallNotifyGameEvent(13);
    preferences.quickPlayHeld = 1;
    SavePreferences();
  } else if (mode == MenuCareer) {
    careerMatchHeld = 1;
    // The file name is logged empty because a career game goes into the career record, not into a
    // file of its own.
    LogLine("hold").Str("file", "");
    if (currentCareer) {
      currentCareer->onHold = 1;
      match.flags = static_cast<std::uint8_t>(match.flags & ~ShotMatchOver);
      SaveTableState();
      WriteSavedGame(currentCareer->heldGame);
      // The setup is kept beside the saved game, the same pair that BuildHeldGameFile puts into
      // one file.
      currentCareer->setup = matchSetup;
    }
    match.flags = static_cast<std::uint8_t>(match.flags | ShotMatchOver);
    CallNotifyGameEvent(13);
  }
}

void InGameMenu::OnResign() {
  // The forfeit comes first because the win counts are tested after it. With a raceLength of 3,
  // counts of 3 and 1 end the match, while 2 and 1 leave it running with the balls racked again.
  ForfeitGame();
  RackBalls(gameType);
  if (match.gamesWon[0] >= match.raceLength || match.gamesWon[1] >= match.raceLength) {
    match.flags = static_cast<std::uint8_t>(match.flags | ShotMatchOver);
    CallDrawHud();
    CallNotifyGameEvent(13);
  }
  LogGameResult();
}

void InGameMenu::OnHelp() {
  HelpMainScreen screen;
  screen.Build(device, eventSource);
  screen.RunModal();
  Invalidate(0);
}

void InGameMenu::OnMiscall() { ApplyShotOutcome(); }

void InGameMenu::OnQuit() {
  // Starts as "yes", so a match without an opponent is quit without a question. Otherwise only the
  // answer 1 concedes; any other leaves the match as it was.
  int answer = 1;
  if (matchSetup.opponentKind != OpponentNone)
    answer = ShowMessageBox(device, eventSource, u"Quit Game", kQuitTexts[mode >= 0 && mode < 3 ? mode : 0],
                            kMessageYesNo);
  if (answer == 1) {
    // The match is conceded before the result is logged, so the log line describes the state after
    // it.
    ConcedeMatch();
    LogGameResult();
  }
  Invalidate(0);
}

int InGameMenu::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kMsgInitialise) {
    OnInitDialog();
    return Dialog::HandleMessage(message, wParam, lParam);
  }
  // Only commands with a zero high half are button presses here: wParam 0x00000003 puts the game
  // on hold, while 0x00010003 goes on to Dialog.
  if (message == kMsgCommand && (wParam >> 16) == 0) {
    void (InGameMenu::*handler)() = nullptr;
    switch (wParam & 0xFFFF) {
      case 2: handler = &InGameMenu::OnSettings; break;
      case 3: handler = &InGameMenu::OnHold; break;
      case 4: handler = &InGameMenu::OnResign; break;
      // OnResume does nothing, but it must be listed: a null handler would skip the Cancel below
      // and Resume would not close the menu.
      case 5: handler = &InGameMenu::OnResume; break;
      case 6: handler = &InGameMenu::OnHelp; break;
      case 7: handler = &InGameMenu::OnMiscall; break;
      case 8: handler = &InGameMenu::OnQuit; break;
      default: break;
    }
    if (handler) {
      (this->*handler)();
      // Runs after the handler, so settings, help and the quit question appear over a menu that is
      // still open. The menu closes even when the quit question is answered with no.
      Cancel();
      return 1;
    }
  }
  return Dialog::HandleMessage(message, wParam, lParam);
}
