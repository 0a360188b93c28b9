/*
 * Lists the stored careers and starts, creates or deletes one. A list row's position is also the
 * index into careers, and starting a career points currentCareer at that record for the screens
 * that follow. A held match is first restored from the record, played on and then settled or saved
 * again; otherwise control goes straight to the map. The nested screens run to their end inside
 * OnStart, and this dialog closes after them.
 */
#include "game/screens/career_select_screen.h"

#include <cstring>

#include "engine/ui/list_box.h"
#include "game/career_play.h"
#include "game/careers.h"
#include "game/match_session.h"
#include "game/preferences.h"
#include "game/roster.h"
#include "game/screens/career_map_screen.h"
#include "game/screens/career_room_screen.h"
#include "game/screens/control_builder.h"
#include "game/screens/message_screen.h"
#include "game/screens/new_career_screen.h"
#include "game/screens/screen_factory.h"
#include "game/screens/screen_names.h"
#include "game/shell.h"
#include "platform/strings.h"
#include "platform/wide_format.h"
#include "simulation/match_setup.h"

namespace {

constexpr const WCHAR* kSmall = u"Small Fonts7";
constexpr const WCHAR* kButtonFont = u"cornerstone10";
constexpr std::uint32_t kGrey = 0xD3D3D3;
constexpr Bevels kListBevels{{0xFFFFFF, 0xE0E0E0, 0xC0C0C0, 0x7F7F7F, 0x3F3F3F}};

const ControlSpec kCareerSelect[] = {
    {ControlKind::Dialog, kCareerSelectScreenId, u"Dialog", kWholeScreen, 0, 0x10000000, 0, 0xFFFFFF, kButtonFont,
     u"HardTimes.tga", kGrey},
    {ControlKind::ListBox, 2, u"Test ListBox", {3723, 23272, 61514, 53806}, 9, 0x10810080, 0x80020, 0xFFFFFF, kSmall,
     nullptr, 0x000000, 0x000000, kListBevels},
    {ControlKind::ImageButton, 3, u"Test Picture", {50790, 59019, 55556, 64977}, 3, 0x10000000, 0, 0xFFFFFF,
     kButtonFont, u"Home.tga", kGrey},
    {ControlKind::Label, 4, u"Start", {55556, 60509, 64493, 64232}, 1, 0x10000000, 0x20, 0xFFFFFF, kSmall, nullptr,
     kGrey},
    {ControlKind::ImageButton, 5, u"Test Picture", {744, 59019, 5510, 64977}, 3, 0x10000000, 0, 0xFFFFFF, kButtonFont,
     u"Back.tga", kGrey},
    {ControlKind::Label, 6, u"Back", {6106, 60509, 15639, 64232}, 1, 0x10000000, 0x20, 0xFFFFFF, kSmall, nullptr,
     kGrey},
    {ControlKind::PushButton, 7, u"New Career", {3723, 11357, 20405, 16570}, 5, 0x10018D00, 0x300020, 0xFFFFFF,
     kSmall, nullptr, kGrey},
    {ControlKind::PushButton, 8, u"Delete Career", {3723, 16570, 23980, 21783}, 5, 0x10018D00, 0x200020, 0xFFFFFF,
     kSmall, nullptr, kGrey},
    {ControlKind::Label, 0, u"Career - Select", {744, 930, 40066, 8378}, 1, 0x10800200, 0x280020, 0xFFFF00,
     u"Cornerstone8", nullptr, 0x000000},
};

// Two stops for the three tab-separated columns that FillList writes: name, game and difficulty.
constexpr std::int32_t kTabStops[2] = {89, 132};


// A career's name as 16-bit text, whatever its 32 bytes hold.
void CareerName(const CareerRecord& career, WCHAR* out, std::size_t capacity) {
  // The additional byte ends the text even when the name fills its whole field without a zero.
  char name[kCareerNameBytes + 1];
  std::memcpy(name, career.name, kCareerNameBytes);
  name[kCareerNameBytes] = 0;
  WidenString(out, capacity, name);
}

}  // namespace

// Links the controls for moving with the left and right keys. The list gets no right neighbour
// here; OnListLeave moves the focus when a key leaves the list.
int CareerSelectScreen::Build(GraphicsDevice* targetDevice, InputEventSource* source) {
  AttachScreen(*this, targetDevice, source);
  const int built = BuildControls(*this, kCareerSelect);
  careerList = static_cast<ListBox*>(FindChild(2));
  newCareer = FindChild(7);
  deleteCareer = FindChild(8);
  if (careerList) careerList->left = deleteCareer;
  if (newCareer) {
    newCareer->left = careerList;
    newCareer->right = deleteCareer;
  }
  if (deleteCareer) deleteCareer->left = newCareer;
  return built;
}

// Rows are added in the order of careers, and OnStart and OnDeleteCareer use the selection
// directly as an index, so this list must not be sorted.
void CareerSelectScreen::FillList() {
  if (!careerList) return;
  careerList->Clear();
  for (std::int32_t i = 0; i < careerCount; ++i) {
    const CareerRecord& c = careers[i];
    WCHAR name[kCareerNameBytes + 1];
    CareerName(c, name, kCareerNameBytes + 1);
    WCHAR row[96];
    // A game or difficulty number outside its table shows the table's first name instead of
    // reading past the end.
    FormatWide(row, 96, u"%s\t%s\t%s", name, kGameChoiceNames[c.gameChoice < kGameChoiceCount ? c.gameChoice : 0],
               kDifficultyNames[c.difficulty < kDifficultyCount ? c.difficulty : 0]);
    careerList->AddItem(row);
  }
  const int c = preferences.careerIndex;
  // With three careers, a stored index of 2 selects the last row, while 3 is ignored. Index 0
  // makes no call and leaves the selection as the refilled list has it.
  if (c > 0 && c < careerCount) careerList->SetSelection(c);
  careerList->Invalidate(0);
}

void CareerSelectScreen::OnInitDialog() {
  SetExitControls(3, 5);
  inCareer = 1;
  if (careerList) careerList->SetTabStops(2, kTabStops);
  FillList();
}

// True means the message was shown and the caller must stop. A missing list counts as empty.
bool CareerSelectScreen::ShowNoCareer() {
  if (careerList && careerList->GetCount() > 0) return false;
  ShowMessageBox(device, eventSource, u"No Career Available", u"Select 'New Career' to create a new career",
                 kMessageOk);
  Invalidate(0);
  return true;
}

// Both branches end the dialog with 1, so leaving the map also leaves career select.
void CareerSelectScreen::OnStart() {
  if (!careerList || ShowNoCareer()) return;
  const std::int32_t s = careerList->GetSelection();
  if (s < 0 || s >= careerCount) return;
  preferences.careerIndex = static_cast<std::uint8_t>(s);
  currentCareer = &careers[s];
  CareerRecord* career = currentCareer;
  // The film plays for a career with no matches counted and none on hold.
  if (career->matches == 0 && career->onHold == 0) ShowMovie(0);
  if (career->onHold) {
    career->onHold = 1;
    sessionKind = SessionResumeHeld;
    inputCaptureOn = 0;
    // Cleared here so that, after the session, it tells whether the match was put on hold again.
    careerMatchHeld = 0;
    inCareer = 1;
    // Brings back the setup that CareerRoomScreen::OnRackEm stored. It holds the career's own
    // player row, so the session's row and the player's name have to be set again after the copy.
    std::memcpy(&matchSetup, &career->setup, sizeof(MatchSetup));
    matchSetup.playerRow = kCareerPlayerRow;
    SetCareerPlayerName(career->name);
    StartMatchSession(SessionResumeHeld);
    inputCaptureOn = 1;
    career = currentCareer;  // the session never moves the records, but take it again
    // A match held again is just saved. A finished one is settled, then the room of its hall
    // opens, unless the settlement opened a new hall; in that case the map comes up directly.
    if (careerMatchHeld) {
      SaveCareers();
    } else {
      const CareerSettlement settled = SettleCurrentCareerMatch(device, eventSource);
      if (!settled.hallOpened) RunCareerRoom(device, eventSource, career ? career->matchHall : 0);
      RunCareerMap(device, eventSource);
    }
    EndDialog(1);
    SaveCareers();
    Invalidate(0);
  } else {
    RunCareerMap(device, eventSource);
    EndDialog(1);
  }
  inCareer = 0;
}

// OnInitDialog set inCareer on opening, so leaving without a start has to clear it.
void CareerSelectScreen::OnBack() {
  inCareer = 0;
  Cancel();
}

// The list is refilled only when the new career was completed; a cancelled dialog leaves the rows
// and the selection alone.
void CareerSelectScreen::OnNewCareer() {
  if (RunNewCareer(device, eventSource) == kDialogDone) FillList();
  Invalidate(0);
}

void CareerSelectScreen::OnDeleteCareer() {
  if (!careerList || ShowNoCareer()) return;
  const std::int32_t s = careerList->GetSelection();
  if (s < 0 || s >= careerCount) return;
  WCHAR name[kCareerNameBytes + 1];
  CareerName(careers[s], name, kCareerNameBytes + 1);
  WCHAR question[96];
  FormatWide(question, 96, u"Delete %s for good?", name);
  // The Yes answer comes back as kMessageOk. RemoveCareer runs only after it, and the save and
  // refill only if the removal succeeded.
  if (ShowMessageBox(device, eventSource, u"Delete Career", question, kMessageYesNo) == kMessageOk &&
      RemoveCareer(s)) {
    // After a removal the old index may stand for another career, so it goes back to 0.
    preferences.careerIndex = 0;
    SaveCareers();
    FillList();
  }
  Invalidate(0);
}

void CareerSelectScreen::FocusOn(Window* control) {
  if (!control) return;
  // The old control is read before activeChild changes, because SetFocus is told which one had the
  // focus. A null control leaves the focus where it is.
  Window* previous = activeChild;
  activeChild = control;
  control->SetFocus(previous, 0);
  control->focus[1] = 1;
}

// The list passes the key that left it in lParam. Left and Right go to the two buttons, Escape
// acts as Back, and other keys change nothing.
void CareerSelectScreen::OnListLeave(LPARAM key) {
  switch (static_cast<UINT>(key)) {
    case kKeyEscape: OnBack(); break;
    case kKeyLeft: FocusOn(deleteCareer); break;
    case kKeyRight: FocusOn(newCareer); break;
    default: break;
  }
}

int CareerSelectScreen::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kMsgInitialise) {
    OnInitDialog();
    return 1;
  }
  if (message == kMsgCommand) {
    const DWORD control = static_cast<DWORD>(wParam & 0xFFFF), code = static_cast<DWORD>(wParam >> 16);
    if (code == 0) {
      switch (control) {
        case 3: OnStart(); return 1;
        case 5: OnBack(); return 1;
        case 7: OnNewCareer(); return 1;
        case 8: OnDeleteCareer(); return 1;
        default: break;
      }
    }
    // Choosing a row with the list's own code starts the career just like button 3 does.
    if (control == 2) {
      if (code == kListChosen) {
        OnStart();
        return 1;
      }
      if (code == kListLeft) {
        OnListLeave(lParam);
        return 1;
      }
      if (code == kListFocus) {
        if (careerList) careerList->Activate();
        return 1;
      }
    }
  }
  return Dialog::HandleMessage(message, wParam, lParam);
}

int RunCareerSelect(GraphicsDevice* device, InputEventSource* source) {
  CareerSelectScreen screen;
  screen.Build(device, source);
  return screen.RunModal();
}
