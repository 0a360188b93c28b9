/*
 * Lets the player rebind the keys of the play actions and stores the result in the global
 * bindings. Build makes the fixed pictures and labels; the choosers wait for the initialise
 * message, when OnInitDialog fills the key table, creates a chooser per action from it and sets
 * each to the key now bound. Between visits chosenKey holds the settled choice per action as an
 * index into the key table, not as a key code. Leaving a chooser runs OnChooserLeft, which trades
 * keys when two actions collide. The bindings stay untouched until OnDone turns the indices back
 * into codes and saves.
 */
#include "game/screens/controls_screen.h"

#include <cstdlib>

#include "engine/ui/spin_selector.h"
#include "game/preferences.h"
#include "game/screens/control_builder.h"
#include "platform/gapi_input.h"
#include "platform/strings.h"

// Entry i is the slot of keyBindings.key that chooser i edits, so this list and kChoosers must
// keep the same order. Chooser 5, Stroke Cue, edits slot 16.
const int kChooserBindings[kActionChoosers] = {29, 0, 1, 3, 6, 16, 15, 12, 19, 21, 22, 5, 13, 26, 20, 18, 23, 28};

namespace {

constexpr const WCHAR* kSmall = u"Small Fonts7";
constexpr const WCHAR* kTitleFont = u"Cornerstone8";

// Ids 2 and 3 are the Cancel and Done pictures that HandleMessage and SetExitControls refer to.
// The rectangles are screen fractions, unlike the pixel positions in kChoosers.
const ControlSpec kControls[] = {
    {ControlKind::Dialog, kControlsScreenId, u"Dialog", kWholeScreen, 0, 0x10000000, 0x200000, 0xFFFF00, kTitleFont,
     u"HardTimes.tga"},
    {ControlKind::ImageButton, 2, u"Test Picture", {1340, 59019, 6106, 64977}, 3, 0x10000000, 0, 0xFFFF00, kTitleFont,
     u"Back.tga"},
    {ControlKind::Label, 0, u"Cancel", {6702, 60509, 23384, 64232}, 1, 0x10000000, 0x20, 0xFFFFFF, kSmall, nullptr},
    {ControlKind::ImageButton, 3, u"Test Picture", {47811, 59019, 52577, 64977}, 3, 0x10000000, 0, 0xFFFF00,
     kTitleFont, u"Home.tga"},
    {ControlKind::Label, 0, u"Done", {53173, 60509, 64493, 64232}, 1, 0x10000000, 0x20, 0xFFFFFF, kSmall, nullptr},
    {ControlKind::ImageButton, 0, u"Test Picture", {1340, 186, 64493, 56785}, 3, 0x10800000, 0x80020, 0xFFFF00,
     kTitleFont, nullptr, 0x000000, 0x000000, Bevels{{0xFFFFFF, 0xE0E0E0, 0xD3D3D3, 0xC0C0C0, 0x3F3F3F}}},
    {ControlKind::Label, 0, u"Mode Keys", {22192, 930, 39470, 4654}, 1, 0x10000200, 0x200020, 0xFF0000, kSmall,
     nullptr},
    {ControlKind::Label, 0, u"Action Keys", {21597, 23272, 40662, 27741}, 1, 0x10000200, 0x200020, 0xFF0000, kSmall,
     nullptr},
};

// Pixel positions, both x values before both y values; AddChooser reorders them to left, top,
// right, bottom and converts them to fractions.
struct ChooserPlace {
  std::int16_t x1, x2, y1, y2;
  const WCHAR* title;
};
// The row number ties everything together: row 7, Zoom In, gets id 2007, sits in choosers[7] and
// edits binding slot kChooserBindings[7], which is 12.
const ChooserPlace kChoosers[kActionChoosers] = {
    {6, 185, 12, 22, u"Show Controls"},   {6, 185, 22, 32, u"Aim Mode Using Arrow Keys"},
    {6, 185, 32, 42, u"Move View Using Arrow Keys"}, {6, 185, 42, 52, u"Move Ball Using Arrow Keys"},
    {6, 185, 52, 62, u"In Game Menu"},    {6, 106, 74, 84, u"Stroke Cue"},
    {6, 106, 84, 94, u"Overhead"},        {6, 106, 94, 104, u"Zoom In"},
    {6, 106, 104, 114, u"Cue Tip Right"}, {6, 106, 114, 124, u"Cue Tip Dn"},
    {6, 106, 124, 134, u"Cue Angle Up"},  {6, 106, 134, 144, u"Zip To End"},
    {108, 214, 84, 94, u"Zoom Out"},      {108, 214, 94, 104, u"Replay"},
    {108, 214, 104, 114, u"Cue Tip Up"},  {108, 214, 114, 124, u"Cue Tip Left"},
    {108, 214, 124, 134, u"Cue Angle Dn"}, {108, 214, 134, 144, u"Tracking Lines"},
};

constexpr DWORD kChooserFlags = 0x210020;
constexpr DWORD kChooserStyle = 0x10010080;
constexpr DWORD kNotifyChooserFocus = 4;
constexpr DWORD kNotifyChooserLeft = 5;

}  // namespace

// The names are malloc copies made by AddKey, so they go back through free, not delete.
ControlsScreen::~ControlsScreen() {
  for (std::int32_t i = 0; i < keyCount; ++i) std::free(keyNames[i]);
}

int ControlsScreen::Build(GraphicsDevice* targetDevice, InputEventSource* source) {
  AttachScreen(*this, targetDevice, source);
  return BuildControls(*this, kControls);
}

// Stores a private copy of the name. A full table or a failed allocation drops the key, and the
// count moves only after both arrays are written, so name and code stay paired.
void ControlsScreen::AddKey(const WCHAR* name, DWORD code) {
  if (keyCount >= kAssignableKeyCapacity) return;
  const std::size_t n = WideLength(name) + 1;
  WCHAR* copy = static_cast<WCHAR*>(std::malloc(n * sizeof(WCHAR)));
  if (!copy) return;
  WideCopyBounded(copy, n, name);
  keyNames[keyCount] = copy;
  keyCodes[keyCount] = code;
  ++keyCount;
}

// Copies the key table into the new selector, so the keys must have been added first. A selector
// that cannot be created is deleted and uses up no id.
void ControlsScreen::AddChooser(std::int32_t x1, std::int32_t x2, std::int32_t y1, std::int32_t y2,
                                const WCHAR* title) {
  const Rect r{PixelFractionX(x1), PixelFractionY(y1), PixelFractionX(x2), PixelFractionY(y2)};
  auto* s = new SpinSelector;
  if (!s->Create(device, this, &r, title, 15, kChooserStyle, kChooserFlags, nextChooserId, 0)) {
    delete s;
    return;
  }
  ++nextChooserId;
  s->SetTextColour(0xFFFF00);
  s->SetBackgroundColour(0xD3D3D3);
  s->SetSecondColour(0x000000);
  s->SetBevelColours(0xFFFFFF, 0xE0E0E0, 0xD3D3D3, 0x7F7F7F, 0x3F3F3F);
  s->SetFontByName(kSmall, u"", u"res.ark");
  // Items go in by table order, so item i is key i. The rest of the class relies on this when it
  // uses a selector's index to look up keyCodes.
  for (std::int32_t i = 0; i < keyCount; ++i) s->SetItemData(s->AddItem(keyNames[i]), keyCodes[i]);
  // The key names line up at the chooser's right end, 30 pixels in from x2.
  const std::int32_t titleEnd = s->itemOrigin.x;
  // With the item origin at 90 and x2 at 185, the inset is 65.
  s->SetTextInset(x2 - titleEnd - 30, 0);
  // Neighbours are linked in creation order, not by position on the screen: the last chooser of
  // the left column leads to the first of the right one.
  if (lastChooser) {
    s->left = lastChooser;
    lastChooser->right = s;
  }
  lastChooser = s;
  // Taking the first free slot keeps the slot number equal to the id minus kFirstChooserId, which
  // OnChooserLeft depends on.
  for (SpinSelector*& slot : choosers)
    if (!slot) {
      slot = s;
      break;
    }
}

int ControlsScreen::FindKey(DWORD code) const {
  for (std::int32_t i = 0; i < keyCount; ++i)
    if (keyCodes[i] == code) return i;
  return 0;
}

// The order matters: keys, then choosers that list them, then the selection, which needs both.
void ControlsScreen::OnInitDialog() {
  keyCount = 0;
  nextChooserId = kFirstChooserId;
  // The code of Enter comes from the device through GAPI. Going through uint16_t keeps a negative
  // short from being sign-extended into a huge code.
  const DWORD enter = static_cast<DWORD>(static_cast<std::uint16_t>(GXGetDefaultKeys(GX_NORMALKEYS).vkStart));
  const struct {
    const WCHAR* name;
    DWORD code;
  } keys[kAssignableKeys] = {{u"SK 1", 0x70}, {u"SK 2", 0x71}, {u"Start", 0x72}, {u"Home", 0x5B}, {u"Enter", enter},
                             {u"End", 0x73},  {u"Back", 0x1B}, {u"1", 0x31},     {u"2", 0x32},    {u"3", 0x33},
                             {u"4", 0x34},    {u"5", 0x35},    {u"6", 0x36},     {u"7", 0x37},    {u"8", 0x38},
                             {u"9", 0x39},    {u"0", 0x30},    {u"*", 0x77},     {u"#", 0x78}};
  for (const auto& k : keys) AddKey(k.name, k.code);
  for (const ChooserPlace& c : kChoosers) AddChooser(c.x1, c.x2, c.y1, c.y2, c.title);
  for (int i = 0; i < kActionChoosers; ++i) {
    // A bound code that is not in the table comes up as index 0, SK 1.
    chosenKey[i] = static_cast<DWORD>(FindKey(keyBindings.key[kChooserBindings[i]]));
    if (choosers[i]) choosers[i]->SetIndex(static_cast<std::int32_t>(chosenKey[i]));
  }
  SetExitControls(3, 2);
}

// chosenKey[c] still holds the key from before the visit, which is what the other action receives.
// If chooser 5 goes from key 7 to key 9 and chooser 6 holds 9, chooser 6 is set to 7 and the two
// entries become 9 and 7. Without another holder the new key is just recorded.
void ControlsScreen::OnChooserLeft(DWORD chooserId) {
  const int c = static_cast<int>(chooserId - kFirstChooserId);
  // HandleMessage lets through nextChooserId itself, one past the last chooser; with 18 choosers
  // that is id 2018, c is 18, and it is turned away here.
  if (c < 0 || c >= kActionChoosers || !choosers[c]) return;
  const DWORD n = static_cast<DWORD>(choosers[c]->GetIndex());
  int owner = -1;
  for (int i = 0; i < kActionChoosers && owner < 0; ++i)
    if (i != c && chosenKey[i] == n && choosers[i]) owner = i;
  if (owner < 0) {
    chosenKey[c] = n;
    return;
  }
  choosers[owner]->SetIndex(static_cast<std::int32_t>(chosenKey[c]));
  chosenKey[c] = n;
  chosenKey[owner] = static_cast<DWORD>(choosers[owner]->GetIndex());
  Invalidate(0);
}

void ControlsScreen::OnDone() {
  for (int i = 0; i < kActionChoosers; ++i) {
    // An index of -1 from a selector becomes 0xFFFFFFFF as a DWORD, fails this test and falls back
    // to key 0, so keyCodes is not read out of range.
    const DWORD k = chosenKey[i] < static_cast<DWORD>(keyCount) ? chosenKey[i] : 0;
    keyBindings.key[kChooserBindings[i]] = static_cast<std::uint8_t>(keyCodes[k]);
  }
  EndDialog(1);
  SavePreferences();
}

int ControlsScreen::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kMsgInitialise) {
    OnInitDialog();
    return 1;
  }
  if (message == kMsgCommand) {
    const DWORD control = static_cast<DWORD>(wParam & 0xFFFF), code = static_cast<DWORD>(wParam >> 16);
    if (code == 0 && control == 3) return OnDone(), 1;
    if (code == 0 && control == 2) return Cancel(), 1;
    if (control >= kFirstChooserId && control <= nextChooserId) {
      // Arriving on a chooser needs no work, because chosenKey already holds its key. Trading
      // waits until the chooser is left, so keys merely stepped past are not taken from other
      // actions.
      if (code == kNotifyChooserFocus) return 1;
      if (code == kNotifyChooserLeft) return OnChooserLeft(control), 1;
    }
  }
  return Dialog::HandleMessage(message, wParam, lParam);
}
