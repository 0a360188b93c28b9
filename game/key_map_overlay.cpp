/*
 * Draws a picture of the keypad with each key's current action written beside it. Build creates
 * the controls and remembers the label windows; Refresh then looks up the action for each label's
 * key and sets its text. DrawOverlay repeats that lookup before painting, so changed bindings show
 * at the next draw. The label table and the labels array share one index, which ties a window to
 * its key.
 */
#include "game/key_map_overlay.h"

#include "game/preferences.h"
#include "game/screens/control_builder.h"

namespace {

constexpr const WCHAR* kSmall6 = u"Small Fonts6";
constexpr DWORD kLabelStyle = 0x10000201;

// Indexed by action number, with the empty text at 30 for a key without an action. Some actions
// share a name, so a text does not identify its action.
const WCHAR* const kActionNames[kNoKeyAction + 1] = {
    u"Aim Mode",     u"Move View",     u"Rotate View", u"Move  Ball",  u"Pick Ball",   u"Zip To End",
    u"In Game Menu", u"Help",          u"Up",          u"Down",        u"Left",        u"Right",
    u"Zoom    In",   u"Zoom   Out",    u"Replay",      u"Over  Head",  u"Stroke Cue",  u"Stroke Cue",
    u"Cue Tip Left", u"Cue Tip Right", u"Cue Tip Up",  u"Cue Tip Down", u"Angle   Up", u"Angle Down",
    u"Track Lines",  u"Track Lines",   u"Replay",      u"Replay",      u"Track Lines", u"Show KeyMap",
    u""};

// The arguments give both x values and then both y values, but the rectangle is stored as left,
// top, right, bottom.
#define KEY_LABEL(id, text, x0, x1, y0, y1, style) \
  { ControlKind::Label, id, text, {x0, y0, x1, y1}, 1, style, 0x20, 0xFFFFFF, kSmall6, nullptr, 0x000000 }
const ControlSpec kOverlay[] = {
    {ControlKind::Dialog, kKeyMapOverlayId, u"Dialog", kWholeScreen, 0, 0x10000000, 0, 0xFFFFFF, kSmall6, u"keys.tga",
     0x000000},
    KEY_LABEL(2, u"Track  Lines", 744, 12064, 11357, 21038, kLabelStyle),
    KEY_LABEL(3, u"Cue Tip Left", 10873, 22192, 11357, 21038, kLabelStyle),
    KEY_LABEL(4, u"Cue Tip Right", 21597, 32916, 11357, 21038, kLabelStyle),
    KEY_LABEL(5, u"Zoom   Out", 32321, 43641, 11357, 21038, kLabelStyle),
    KEY_LABEL(6, u"Move  View", 41853, 53173, 11357, 21038, kLabelStyle),
    KEY_LABEL(19, u"", 53173, 65089, 11357, 21038, 0x10000200),
    KEY_LABEL(12, u"Move   Ball", 48407, 59727, 930, 10612, kLabelStyle),
    KEY_LABEL(7, u"In Game Menu", 744, 12064, 28485, 38167, kLabelStyle),
    KEY_LABEL(8, u"Angle   Up", 10873, 22192, 28485, 38167, kLabelStyle),
    KEY_LABEL(9, u"Cue Tip Up", 21597, 32916, 28485, 38167, kLabelStyle),
    KEY_LABEL(10, u"Zoom    In", 32321, 43641, 28485, 38167, kLabelStyle),
    KEY_LABEL(11, u"Adjust Aim, View or Move Ball", 42449, 65089, 28485, 38167, kLabelStyle),
    KEY_LABEL(21, u"Show KeyMap", 744, 12064, 45614, 55296, kLabelStyle),
    KEY_LABEL(13, u"Angle  Down", 10873, 22192, 45614, 55296, kLabelStyle),
    KEY_LABEL(14, u"Cue Tip Down", 21597, 32916, 45614, 55296, kLabelStyle),
    KEY_LABEL(15, u"Replay", 32321, 43641, 45614, 55296, kLabelStyle),
    KEY_LABEL(16, u"Over   Head", 41853, 53173, 45614, 55296, kLabelStyle),
    KEY_LABEL(18, u"Stroke Cue", 53769, 65089, 45614, 55296, kLabelStyle),
    KEY_LABEL(17, u"Aim Mode", 47811, 59131, 55296, 64977, kLabelStyle),
    {ControlKind::ImageButton, 20, u"Test Picture", {1340, 58274, 6106, 64232}, 3, 0x10000000, 0, 0xFFFFFF, kSmall6,
     u"Back.tga", 0x000000},
};
#undef KEY_LABEL

// Each label's id and the key whose action it names (0: the arrows' fixed text).
constexpr struct {
  // Must match a KEY_LABEL id above; a label that is not found stays null and Refresh skips it.
  DWORD id;
  // Compared with the codes in KeyBindings; the digit keys use their character codes.
  std::uint32_t key;
} kLabelKeys[kKeyMapLabels] = {{2, 0x77},  {3, '7'},   {4, '4'},   {5, '1'},   {6, 0x5B},  {19, 0x70}, {12, 0x72},
                               {7, '0'},   {8, '8'},   {9, '5'},   {10, '2'},  {11, 0},    {21, 0x78}, {13, '9'},
                               {14, '6'},  {15, '3'},  {16, 0x1B}, {18, 0x71}, {17, 0x73}};

}  // namespace

// The scan runs upwards, so when one key serves two actions the lower number wins: bound to both 8
// and 14, it shows "Up" and not "Replay".
int KeyActionForKey(const KeyBindings& keys, std::uint32_t key) {
  for (int i = 0; i < kKeyActionCount; ++i)
    if (keys.key[i] == key) return i;
  return kNoKeyAction;
}

// A number outside 0 to 30, such as -1 or 31, gives the empty text instead of reading past the
// table.
const WCHAR* KeyActionName(int action) { return kActionNames[action >= 0 && action <= kNoKeyAction ? action : kNoKeyAction]; }

int KeyMapOverlay::Build(GraphicsDevice* targetDevice, InputEventSource* source) {
  AttachScreen(*this, targetDevice, source);
  const int built = BuildControls(*this, kOverlay);
  // FindChild can only find what BuildControls has created, so this loop has to follow it, and
  // Refresh has to follow the loop.
  for (int i = 0; i < kKeyMapLabels; ++i) labels[i] = FindChild(kLabelKeys[i].id);
  picture = FindChild(20);
  Refresh();
  return built;
}

void KeyMapOverlay::Refresh() {
  // The bindings are chosen anew on each call, so a pointer set after Build takes effect at the
  // next Refresh.
  const KeyBindings& keys = bindings ? *bindings : keyBindings;
  for (int i = 0; i < kKeyMapLabels; ++i) {
    if (!labels[i] || kLabelKeys[i].key == 0) continue;  // the arrows' label stays as it is
    // A key with no action gets number 30 and so an empty label, which also clears a name left
    // from an earlier binding.
    labels[i]->SetText(KeyActionName(KeyActionForKey(keys, kLabelKeys[i].key)));
  }
}

void KeyMapOverlay::DrawOverlay() {
  if (!device) return;
  Refresh();
  Rect area;
  GetWindowRect(&area);
  Validate();
  // The picture button is hidden before the paint, so the overlay is drawn without it.
  if (picture) picture->Show(0);
  Draw(&area, 0);
}

int KeyMapOverlay::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Answered here without passing it to Dialog; the labels are the only thing to prepare.
  if (message == kMsgInitialise) {
    Refresh();
    return 1;
  }
  // Commands from the picture button are swallowed, so Dialog does not act on them.
  if (message == kMsgCommand && (wParam & 0xFFFF) == 20) return 1;
  return Dialog::HandleMessage(message, wParam, lParam);
}
