/*
 * Builds the settings screen from a control table, fills its choosers from the shared preferences
 * and writes the choices back on saving. Build creates the controls and keeps the five chooser
 * pointers; the initialise message then fills them, and later commands are told apart by
 * notification code and control id. Volume changes go to the audio engine while the screen is
 * open, so the volume found at the start is kept for cancelling. No choice reaches the preferences
 * before OnSave.
 */
#include "game/screens/settings_screen.h"

#include <initializer_list>

#include "engine/audio/audio_engine.h"
#include "engine/ui/spin_selector.h"
#include "game/preferences.h"
#include "game/screens/control_builder.h"
#include "game/screens/controls_screen.h"
#include "game/screens/message_screen.h"
#include "platform/wide_format.h"

namespace {

constexpr const WCHAR* kSmall = u"Small Fonts7";
constexpr DWORD kChooserStyle = 0x10010080;
constexpr DWORD kChooserFlags = 0x10020;
// One chooser step of a 16-bit volume: ten steps make 65530, and an eleventh would no longer fit.
constexpr std::uint32_t kVolumeStep = 6553;
// Only the low three bits of renderMode belong to this screen; a save carries the others through.
constexpr std::uint32_t kRenderBits = 7;

// The ids are repeated in Build, the ring and HandleMessage, so a changed id must be changed there
// too. Controls that are never looked up share id 0.
const ControlSpec kSettings[] = {
    {ControlKind::Dialog, kSettingsScreenId, u"Dialog", kWholeScreen, 0, 0x10000000, 0, 0xFFFF00, kSmall,
     u"HardTimes.tga"},
    {ControlKind::ImageButton, 0, u"Test Picture", {1340, 15080, 63301, 53806}, 3, 0x10800000, 0x80020, 0xFFFF00,
     kSmall, nullptr},
    {ControlKind::Label, 0, u"Settings", {744, 930, 30533, 8378}, 1, 0x10800200, 0x80020, 0xFFFF00, u"Cornerstone8",
     nullptr},
    {ControlKind::SpinSelector, 2, u"Volume", {3723, 22528, 35300, 27741}, 15, kChooserStyle, kChooserFlags, 0xFFFF00,
     kSmall, nullptr},
    {ControlKind::SpinSelector, 3, u"Room Graphics", {3723, 28485, 49003, 33698}, 15, kChooserStyle, kChooserFlags,
     0xFFFF00, kSmall, nullptr},
    {ControlKind::SpinSelector, 4, u"User View", {3723, 34443, 56152, 39656}, 15, kChooserStyle, kChooserFlags,
     0xFFFF00, kSmall, nullptr},
    {ControlKind::SpinSelector, 5, u"Adversary View", {3723, 40401, 50790, 45614}, 15, kChooserStyle, kChooserFlags,
     0xFFFF00, kSmall, nullptr},
    {ControlKind::ImageButton, 6, u"", {1340, 58274, 6106, 64232}, 3, 0x10000000, 0, 0xFFFF00, kSmall, u"Back.tga"},
    {ControlKind::Label, 0, u"Cancel", {6702, 60509, 18022, 64977}, 1, 0x10000000, 0x200020, 0xFFFFFF, kSmall,
     nullptr},
    {ControlKind::ImageButton, 7, u"Test Picture", {44236, 58274, 49003, 64232}, 3, 0x10000000, 0, 0xFFFF00, kSmall,
     u"Home.tga"},
    {ControlKind::Label, 0, u"Save", {51386, 60509, 62706, 64977}, 1, 0x10000000, 0x200020, 0xFFFFFF, kSmall, nullptr},
    {ControlKind::PushButton, 8, u"Controls", {3723, 16570, 18022, 22528}, 5, 0x10018D00, 0x100020, 0xFFFF00, kSmall,
     nullptr},
    {ControlKind::SpinSelector, 9, u"Render Mode", {3723, 47104, 48407, 51572}, 15, kChooserStyle, kChooserFlags,
     0xFFFF00, kSmall, nullptr},
};
// Cancel and save, 6 and 7, are not part of the ring; OnInitDialog hands them to SetExitControls
// instead.
constexpr DWORD kRing[] = {8, 2, 3, 4, 5, 9};

// The items go in first because SetIndex does not take an index past the items present.
void AddItems(SpinSelector* s, std::initializer_list<const WCHAR*> items, int index) {
  for (const WCHAR* t : items) s->AddItem(t);
  s->SetIndex(index);
}

}  // namespace

int SettingsScreen::Build(GraphicsDevice* targetDevice, InputEventSource* source) {
  AttachScreen(*this, targetDevice, source);
  const int built = BuildControls(*this, kSettings);
  // The lookups need the controls to exist already, and the casts rely on the table giving these
  // ids to SpinSelector entries.
  volume = static_cast<SpinSelector*>(FindChild(2));
  roomGraphics = static_cast<SpinSelector*>(FindChild(3));
  userView = static_cast<SpinSelector*>(FindChild(4));
  adversaryView = static_cast<SpinSelector*>(FindChild(5));
  renderMode = static_cast<SpinSelector*>(FindChild(9));
  LinkRing(*this, kRing);
  return built;
}

void SettingsScreen::OnInitDialog() {
  SetExitControls(7, 6);
  // With one chooser missing, none of them is filled.
  if (!volume || !roomGraphics || !userView || !adversaryView || !renderMode) return;
  for (int i = 0; i <= kMaxSoundVolume; ++i) {
    WCHAR item[8];
    FormatWide(item, 8, u"%d", i);
    volume->AddItem(item);
  }
  // An index past the items (a damaged file) is not taken: the chooser stays on its first item.
  volume->SetIndex(preferences.soundVolume);
  AddItems(userView, {u"Last Distance", u"Standard Distance"}, preferences.userView);
  AddItems(adversaryView, {u"Overhead", u"Downtable"}, preferences.adversaryView);
  // OnCancel hands this value back to the engine.
  savedVolume = audioEngine ? audioEngine->GetVolume() : 0;
  AddItems(roomGraphics, {u"Disable", u"Enable"}, preferences.roomGraphics);
  AddItems(renderMode, {u"GAPI", u"GDI"}, static_cast<int>(preferences.renderMode & kRenderBits));
}

void SettingsScreen::OnVolumeChanged() {
  // The same level goes into both 16-bit halves: index 5 gives 32765, or 0x7FFD, and the engine
  // receives 0x7FFD7FFD.
  const DWORD v = static_cast<DWORD>(volume->GetIndex()) * kVolumeStep;
  if (audioEngine) audioEngine->SetVolume(v | v << 16);
}

void SettingsScreen::OnCancel() {
  if (audioEngine) audioEngine->SetVolume(savedVolume);
  Cancel();
}

void SettingsScreen::OnSave() {
  if (volume && roomGraphics && userView && adversaryView && renderMode) {
    preferences.roomGraphics = static_cast<std::uint8_t>(roomGraphics->GetIndex());
    preferences.soundVolume = static_cast<std::uint8_t>(volume->GetIndex());
    preferences.adversaryView = static_cast<std::uint8_t>(adversaryView->GetIndex());
    preferences.userView = static_cast<std::uint8_t>(userView->GetIndex());
    const std::uint32_t r = static_cast<std::uint32_t>(renderMode->GetIndex());
    if (r != (preferences.renderMode & kRenderBits)) {
      ShowMessageBox(device, eventSource, u"Render Mode Has Changed",
                     u"You must exit the game and restart to apply Render Mode change", kMessageOk);
      // Replaces the low three bits and keeps the rest: a stored 9 with index 0 chosen becomes 8.
      preferences.renderMode = (preferences.renderMode & ~kRenderBits) | (r & kRenderBits);
      Invalidate(0);
    }
  }
  // Runs even when a chooser is missing; the preferences are then written as they were.
  SavePreferences();
  EndDialog(1);
}

void SettingsScreen::OnControls() {
  {
    // The inner scope destroys the controls screen before this one is invalidated.
    ControlsScreen screen;
    screen.Build(device, eventSource);
    screen.RunModal();
  }
  Invalidate(0);
}

int SettingsScreen::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kMsgInitialise) {
    OnInitDialog();
    return 1;
  }
  if (message == kMsgCommand) {
    // The low half of wParam is the control id and the high half the notification code, so
    // 0x00010002 is code 1 from the volume chooser. Commands not matched below go on to Dialog,
    // while the initialise message ends here.
    const DWORD control = static_cast<DWORD>(wParam & 0xFFFF), code = static_cast<DWORD>(wParam >> 16);
    if (code == 0 && control == 6) return OnCancel(), 1;
    if (code == 0 && control == 7) return OnSave(), 1;
    if (code == 0 && control == 8) return OnControls(), 1;
    if (code == 1 && control == 2 && volume) return OnVolumeChanged(), 1;
  }
  return Dialog::HandleMessage(message, wParam, lParam);
}
