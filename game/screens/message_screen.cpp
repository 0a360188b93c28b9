/*
 * Shows a short text in one of two modal screens and waits for an answer. The text is first copied
 * into a buffer inside the screen object, and the run starts after that; the initialise message
 * then moves the buffer into the label, sets the exit controls and writes a log line. Text must
 * therefore be in place before RunModal. The two free functions at the end wrap that order,
 * building the screen on the stack and returning the run's result.
 */
#include "game/screens/message_screen.h"

#include <initializer_list>

#include "game/run_log.h"
#include "game/screens/control_builder.h"
#include "platform/strings.h"

namespace {

constexpr Bevels kBoxBevels{{0xD9D9D9, 0x848484, 0x191919, 0x343434, 0x000000}};
constexpr Bevels kTextBevels{{0xEAEAEA, 0x8D8D8D, 0x2A2A2A, 0x3D3D3D, 0x000000}};
constexpr Bevels kAnswerBevels{{0xC0FFFF, 0x78B898, 0x008040, 0x286848, 0x000000}};
constexpr Bevels kBillTextBevels{{0xFFFFFF, 0xE0E0E0, 0xD3D3D3, 0xFFFFFF, 0x3F3F3F}};
constexpr const WCHAR* kSmall = u"Small Fonts7";
constexpr const WCHAR* kButtonFont = u"cornerstone10";

// Ids are local to each screen: 4 is the Home picture here but the text label in kPictureMessage.
// The literals passed to FindChild, SetExitControls and the command tests must follow this table.
const ControlSpec kMessageBox[] = {
    {ControlKind::Dialog, kMessageScreenId, u"Dialog", {148, 186, 53173, 44869}, 0, 0x10C00800, 0x200000, 0xFFFF00,
     kSmall, nullptr, 0x5B5B5B, 0x000000, kBoxBevels},
    {ControlKind::Label, 6, u"Text", {7894, 12846, 57344, 38912}, 1, 0x10800200, 0x80020, 0xFFFF80, kSmall, nullptr,
     0x000000, 0xC0C0C0, kTextBevels},
    {ControlKind::ImageButton, 2, u"Test Picture", {8489, 40401, 13256, 47104}, 3, 0x10000000, 0, 0x008040, kSmall,
     u"Back.tga", 0xFFFF80, 0x000000, kAnswerBevels},
    {ControlKind::Label, 3, u"Cancel", {12660, 41890, 32916, 45614}, 1, 0x10000000, 0x200020, 0xFFFFFF, kSmall,
     nullptr, 0xFFFF80, 0x000000, kAnswerBevels},
    {ControlKind::ImageButton, 4, u"Test Picture", {35895, 40401, 40662, 47104}, 3, 0x10000000, 0, 0x008040, kSmall,
     u"Home.tga", 0xFFFF80, 0x000000, kAnswerBevels},
    {ControlKind::Label, 5, u"OK", {40662, 41890, 57344, 45614}, 1, 0x10000000, 0x200020, 0xFFFFFF, kSmall, nullptr,
     0xFFFF80, 0x000000, kAnswerBevels},
};

// Id 0 is given to controls the code does not look up, such as the frame picture and the
// "Continue" label.
const ControlSpec kPictureMessage[] = {
    {ControlKind::Dialog, kPictureMessageScreenId, u"Dialog", {148, 186, 57344, 27741}, 0, 0x10000800, 0, 0xFFFFFF,
     kButtonFont, u"Bill.tga", 0xD3D3D3},
    {ControlKind::ImageButton, 0, u"Test Picture", {20405, 37422, 46619, 45614}, 3, 0x10800000, 0x80020, 0xFFFFFF,
     kButtonFont, nullptr, 0x000000},
    {ControlKind::Label, 4, u"Text", {10873, 21783, 55556, 36677}, 1, 0x10800200, 0x280020, 0xFFFFFF, kSmall, nullptr,
     0x000000, 0x000000, kBillTextBevels},
    {ControlKind::ImageButton, 3, u"Test Picture", {22192, 38167, 26959, 44125}, 3, 0x10000000, 0, 0xFFFFFF,
     kButtonFont, u"Home.tga", 0xD3D3D3},
    {ControlKind::Label, 0, u"Continue", {27554, 40401, 41257, 44125}, 1, 0x10000000, 0x200020, 0xFFFFFF, kSmall,
     nullptr, 0xD3D3D3},
};

constexpr int kShow = 5;
constexpr int kHide = 0;

// Accepts null because the pointers come from FindChild, so a control that was not found is
// skipped.
void ShowIf(Window* w, bool shown) {
  if (w) w->Show(shown ? kShow : kHide);
}

}  // namespace

int MessageScreen::Build(GraphicsDevice* targetDevice, InputEventSource* source) {
  AttachScreen(*this, targetDevice, source);
  const int built = BuildControls(*this, kMessageBox);
  backImage = FindChild(2);
  noLabel = FindChild(3);
  yesLabel = FindChild(5);
  textLabel = FindChild(6);
  return built;
}

// Both strings are copied before the run, with null becoming an empty string, because OnInitDialog
// reads the buffers and not the arguments. The call blocks until the player answers.
int MessageScreen::ShowMessage(const WCHAR* messageTitle, const WCHAR* message, int type) {
  WideCopyBounded(heading, kMessageCapacity, messageTitle ? messageTitle : u"");
  WideCopyBounded(text, kMessageCapacity, message ? message : u"");
  Window* homeImage = FindChild(4);
  if (type == kMessageOk) {
    if (yesLabel) yesLabel->SetText(u"OK");
    ShowIf(yesLabel, true);
    ShowIf(homeImage, true);
    // With a single answer, the Back picture and its label are hidden, leaving Home and "OK".
    ShowIf(backImage, false);
    ShowIf(noLabel, false);
  } else if (type == kMessageYesNo) {
    if (yesLabel) yesLabel->SetText(u"Yes");
    if (noLabel) noLabel->SetText(u"No");
    // Shows all four answer controls again, so a box that last ran with "OK" gets back the two
    // that type hid.
    for (Window* w : {yesLabel, noLabel, homeImage, backImage}) ShowIf(w, true);
  }
  return RunModal();
}

void MessageScreen::OnInitDialog() {
  SetText(heading);
  if (textLabel) textLabel->SetText(text);
  // Control 4 confirms and control 2 cancels. This holds for the "OK" type too, where control 2 is
  // hidden but still registered.
  SetExitControls(4, 2);
  LogLine("message").Int("id", kMessageScreenId).WStr("title", heading).WStr("text", text);
}

int MessageScreen::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kMsgInitialise) {
    OnInitDialog();
    return 1;
  }
  if (message == kMsgCommand && (wParam >> 16) == 0) {
    const DWORD control = static_cast<DWORD>(wParam & 0xFFFF);
    // The pictures 2 and 4 carry the answers; a command from the labels 3 or 5 is left to Dialog.
    if (control == 2) {
      Cancel();
      return 1;
    }
    if (control == 4) {
      EndDialog(1);
      return 1;
    }
  }
  return Dialog::HandleMessage(message, wParam, lParam);
}

int PictureMessageScreen::Build(GraphicsDevice* targetDevice, InputEventSource* source) {
  AttachScreen(*this, targetDevice, source);
  const int built = BuildControls(*this, kPictureMessage);
  textLabel = FindChild(4);
  return built;
}

void PictureMessageScreen::SetMessage(const WCHAR* message) {
  WideCopyBounded(text, kMessageCapacity, message ? message : u"");
}

void PictureMessageScreen::OnInitDialog() {
  // The buffer is public and may be filled without SetMessage, so the last unit is forced to zero
  // before the label and the log read up to the terminator.
  text[kMessageCapacity - 1] = 0;  // the caller wrote into the buffer directly
  if (textLabel) textLabel->SetText(text);
  // Control 3 is given for both exits, so confirming and cancelling lead to the same control,
  // whose command ends the run with 1.
  SetExitControls(3, 3);
  LogLine("message").Int("id", kPictureMessageScreenId).WStr("text", text);
}

int PictureMessageScreen::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kMsgInitialise) {
    OnInitDialog();
    return 1;
  }
  if (message == kMsgCommand && (wParam >> 16) == 0 && (wParam & 0xFFFF) == 3) {
    EndDialog(1);
    return 1;
  }
  return Dialog::HandleMessage(message, wParam, lParam);
}

int ShowMessageBox(GraphicsDevice* device, InputEventSource* source, const WCHAR* title, const WCHAR* text, int type) {
  MessageScreen box;
  box.Build(device, source);
  return box.ShowMessage(title, text, type);
}

int ShowPictureMessage(GraphicsDevice* device, InputEventSource* source, const WCHAR* text) {
  PictureMessageScreen screen;
  screen.Build(device, source);
  // Must come before RunModal, since the label takes its text from the buffer when the screen
  // initialises.
  screen.SetMessage(text);
  return screen.RunModal();
}
