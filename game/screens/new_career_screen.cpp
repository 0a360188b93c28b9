/*
 * Collects a name, a game and a difficulty, then turns them into a new career record. KeypadText
 * holds the name and does the multi-press typing without knowing about the screen; HandleMessage
 * feeds it key releases, and ShowName redraws the line after each key it accepts. Nothing reaches
 * the career list until Create: OnCreate adds the record, fills it, makes it current, saves and
 * then ends the dialog.
 */
#include "game/screens/new_career_screen.h"

#include <cstdio>
#include <cstring>

#include "engine/ui/spin_selector.h"
#include "game/preferences.h"
#include "game/screens/control_builder.h"
#include "game/screens/screen_names.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/strings.h"
#include "platform/wide_format.h"

namespace {

constexpr const WCHAR* kSmall = u"Small Fonts7";
constexpr DWORD kChooserStyle = 0x10010080;
constexpr DWORD kChooserFlags = 0x10020;
constexpr DWORD kOpensHere = 0x100000;
constexpr DWORD kRepeatMs = 1000;

// Control 2 is a push button used as the name line. Its opening "_" is what ShowName produces for
// an empty name.
const ControlSpec kNewCareer[] = {
    {ControlKind::Dialog, kNewCareerScreenId, u"Dialog", kWholeScreen, 0, 0x10000000, 0, 0xFFFF00, kSmall,
     u"HardTimes.tga"},
    {ControlKind::ImageButton, 0, u"Test Picture", PixelRect(4, 36, 216, 136), 3, 0x10800000, 0x80020, 0xFFFF00,
     kSmall, nullptr},
    {ControlKind::Label, 0, u"Career - New", PixelRect(2, 2, 102, 22), 1, 0x10800200, 0x80020, 0xFFFF00,
     u"Cornerstone8", nullptr},
    {ControlKind::Label, 0, u"Name", PixelRect(12, 50, 56, 62), 1, 0x10000000, 0x20, 0xFFFF00, kSmall, nullptr},
    {ControlKind::PushButton, 2, u"_", PixelRect(60, 46, 208, 66), 5, 0x10018D00, 0x200020 | kOpensHere, 0xFFFFFF,
     kSmall, nullptr, 0xD3D3D3},
    {ControlKind::SpinSelector, 3, u"Game", PixelRect(12, 76, 208, 90), 15, kChooserStyle, kChooserFlags, 0xFFFF00,
     kSmall, nullptr},
    {ControlKind::SpinSelector, 4, u"Difficulty", PixelRect(12, 96, 208, 110), 15, kChooserStyle, kChooserFlags,
     0xFFFF00, kSmall, nullptr},
    {ControlKind::Label, 0, u"2-9: letters   0: space   *: delete", PixelRect(12, 116, 208, 128), 1, 0x10000000,
     0x20, 0xFFFFFF, kSmall, nullptr},
    {ControlKind::ImageButton, 5, u"Test Picture", PixelRect(4, 156, 20, 172), 3, 0x10000000, 0, 0xFFFF00, kSmall,
     u"Back.tga"},
    {ControlKind::Label, 0, u"Cancel", PixelRect(22, 162, 60, 174), 1, 0x10000000, 0x200020, 0xFFFFFF, kSmall,
     nullptr},
    {ControlKind::ImageButton, 6, u"Test Picture", PixelRect(148, 156, 164, 172), 3, 0x10000000, 0, 0xFFFF00, kSmall,
     u"Home.tga"},
    {ControlKind::Label, 0, u"Create", PixelRect(172, 162, 210, 174), 1, 0x10000000, 0x200020, 0xFFFFFF, kSmall,
     nullptr},
};
constexpr DWORD kRing[] = {2, 3, 4};

constexpr int kOpeningGame = 3;  // 10-Ball

// Indexed by digit. The entries for 0 and 1 are empty, and Press returns before using them; an
// empty string further down would make the modulo by count divide by zero.
const char* const kKeyLetters[10] = {"", "", "abc", "def", "ghi", "jkl", "mno", "pqrs", "tuv", "wxyz"};

}  // namespace

// Keeps text[length] at zero and length at or below kCareerNameLength. True means the key was
// consumed, even if a full or empty name left nothing to change. For example, 2 on an empty name
// gives "A", 2 again 300 ms later gives "B", and 2 after a pause of 1000 ms or more gives "Ba".
bool KeypadText::Press(UINT key, DWORD ms) {
  if (key == VK_F8) {  // star
    if (length > 0) text[--length] = 0;
    // Forgetting the key makes the next press append. With keys 3, 2, star, 2 pressed quickly, the
    // name goes "D", "Da", "D"; if 2 were still remembered, the last press would turn the D into B
    // instead of adding a letter.
    lastKey = 0;
    return true;
  }
  if (key < '0' || key > '9') return false;
  const int digit = static_cast<int>(key - '0');
  if (digit == 1) return true;  // no letters on 1
  const bool capital = length == 0 || text[length - 1] == ' ';
  if (digit == 0) {
    // No terminator is written here: the array starts zeroed and a delete zeroes what it removes,
    // so the next byte is already 0.
    if (length < kCareerNameLength) text[length++] = ' ';
    lastKey = 0;
    return true;
  }
  const char* letters = kKeyLetters[digit];
  const int count = static_cast<int>(std::strlen(letters));
  // The unsigned difference stays right when the millisecond counter wraps. Each step renews
  // lastTime, so the second runs from the latest press. This test comes before the length check,
  // so the last letter of a full name can still be stepped.
  if (key == lastKey && length > 0 && ms - lastTime < kRepeatMs) {
    letterIndex = (letterIndex + 1) % count;
    // The letter being replaced sits at length - 1, so the one before it, at length - 2, decides
    // the capital.
    const bool wasCapital = length == 1 || text[length - 2] == ' ';
    const char c = letters[letterIndex];
    text[length - 1] = wasCapital ? static_cast<char>(c - 'a' + 'A') : c;
  } else {
    if (length >= kCareerNameLength) return true;
    letterIndex = 0;
    text[length++] = capital ? static_cast<char>(letters[0] - 'a' + 'A') : letters[0];
  }
  text[length] = 0;
  lastKey = key;
  lastTime = ms;
  return true;
}

int NewCareerScreen::Build(GraphicsDevice* targetDevice, InputEventSource* source) {
  AttachScreen(*this, targetDevice, source);
  const int built = BuildControls(*this, kNewCareer);
  nameLine = FindChild(2);
  game = static_cast<SpinSelector*>(FindChild(3));
  difficulty = static_cast<SpinSelector*>(FindChild(4));
  LinkRing(*this, kRing);
  return built;
}

void NewCareerScreen::OnInitDialog() {
  SetExitControls(6, 5);
  if (game) {
    for (const WCHAR* g : kGameChoiceNames) game->AddItem(g);
    game->SetIndex(kOpeningGame);
  }
  if (difficulty) {
    for (const WCHAR* d : kDifficultyNames) difficulty->AddItem(d);
    difficulty->SetIndex(0);
  }
  ShowName();
}

void NewCareerScreen::ShowName() {
  if (!nameLine) return;
  // Has room for the longest name, the cursor mark and the terminator.
  WCHAR text[kCareerNameBytes + 2];
  WidenString(text, kCareerNameBytes + 2, name.Text());
  const std::size_t n = WideLength(text);
  if (n < kCareerNameBytes) {
    text[n] = u'_';  // where the next letter goes
    text[n + 1] = 0;
  }
  nameLine->SetText(text);
  nameLine->Invalidate(0);
}

void NewCareerScreen::OnCreate() {
  CareerRecord* added = AddCareer();
  if (!added) {
    Cancel();
    return;
  }
  // Takes the new record to be the last in the list, so it must be read after AddCareer.
  const std::int32_t index = careerCount - 1;
  // Zeroing the whole field supplies the terminator, because both copies below leave it out.
  std::memset(added->name, 0, kCareerNameBytes);
  if (name.Length() > 0) {
    std::memcpy(added->name, name.Text(), static_cast<std::size_t>(name.Length()));
  } else {
    char fallback[kCareerNameBytes];
    // careerCount already includes the new record, so the first career is called "Career 1".
    std::snprintf(fallback, sizeof fallback, "Career %d", static_cast<int>(careerCount));
    std::memcpy(added->name, fallback, std::strlen(fallback));
  }
  added->gameChoice = static_cast<std::uint8_t>(game ? game->GetIndex() : kOpeningGame);
  added->difficulty = static_cast<std::uint8_t>(difficulty ? difficulty->GetIndex() : 0);
  currentCareer = &careers[index];
  preferences.careerIndex = static_cast<std::uint8_t>(index);
  SaveCareers();
  EndDialog(1);
}

int NewCareerScreen::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kMsgInitialise) {
    OnInitDialog();
    return 1;
  }
  // Typing is tried before anything else, so digits and star work whatever has the focus; keys
  // that Press refuses go on to Dialog.
  if (message == kMsgKeyUp && name.Press(static_cast<UINT>(wParam), GetTickCount())) {
    ShowName();
    return 1;
  }
  if (message == kMsgCommand) {
    const DWORD control = static_cast<DWORD>(wParam & 0xFFFF), code = static_cast<DWORD>(wParam >> 16);
    if (code == 0 && control == 6) {
      OnCreate();
      return 1;
    }
    if (code == 0 && control == 5) {
      Cancel();
      return 1;
    }
  }
  return Dialog::HandleMessage(message, wParam, lParam);
}

int RunNewCareer(GraphicsDevice* device, InputEventSource* source) {
  NewCareerScreen screen;
  screen.Build(device, source);
  return screen.RunModal();
}
