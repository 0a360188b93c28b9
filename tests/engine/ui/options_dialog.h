// A small options dialog (caption, label, spin selector, list with columns,
// check box, two buttons) shared by the end-to-end test and the repaint
// benchmark. OK ends it with 1, Back cancels.
#pragma once

#include <cstdint>

#include "engine/ui/dialog.h"
#include "engine/ui/list_box.h"
#include "engine/ui/push_button.h"
#include "engine/ui/spin_selector.h"
#include "engine/ui/text_label.h"

namespace {

constexpr DWORD kOk = 1, kBack = 2, kLevel = 3, kScores = 4, kSound = 5, kTitle = 6;

Rect Px(int l, int t, int r, int b) {
  auto f = [](int v, int n) { return static_cast<std::int32_t>((static_cast<std::int64_t>(v) * 65536 + n - 1) / n); };
  return Rect{f(l, 220), f(t, 176), f(r, 220), f(b, 176)};
}

class OptionsDialog : public Dialog {
 public:
  int HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kMsgInitialise) return Initialise();
    if (message == kMsgCommand) {
      const DWORD control = static_cast<DWORD>(wParam) & 0xFFFF, code = static_cast<DWORD>(wParam) >> 16;
      if (control == kOk && code == kNotifyClick) EndDialog(kDialogDone);
      if (control == kBack && code == kNotifyClick) Cancel();
      return 1;
    }
    return Dialog::HandleMessage(message, wParam, lParam);
  }

  // Child rectangles are relative to the dialog's client origin, which the
  // centring does not move: a centred dialog places its controls where its
  // frame lands, as the game's centred screens do.
  static Rect At(int l, int t, int r, int b) { return Px(l + 10, t + 14, r + 10, b + 14); }

  int Initialise() {
    auto* title = new TextLabel;
    Rect r = At(8, 0, 192, 14);
    title->Create(device, this, &r, u"Pick a level and a name", 1, kStyleVisible | 0xC, 0, kTitle, 0);
    level = new SpinSelector;
    r = At(8, 14, 192, 34);
    level->Create(device, this, &r, u"Level", 15, kStyleVisible | kStyleEnabled | kStyleInset, 0, kLevel, 0);
    for (const char16_t* t : {u"Easy", u"Fair", u"Hard"}) level->AddItem(t);
    scores = new ListBox;
    r = At(8, 34, 192, 82);
    scores->Create(device, this, &r, u"", 9, kStyleVisible | kStyleInset, 0, kScores, 0);
    for (const char16_t* t : {u"Ada\t120", u"Bo\t95", u"Cy\t80", u"Di\t42", u"Ed\t7"}) scores->AddItem(t);
    sound = new PushButton;
    r = At(8, 84, 100, 100);
    sound->Create(device, this, &r, u"Sound", 5, kStyleVisible | kStyleCheckBox, 0, kSound, 0);
    auto* ok = new PushButton;
    r = At(8, 104, 96, 122);
    ok->Create(device, this, &r, u"OK", 5, kStyleVisible, 0, kOk, 0);
    auto* back = new PushButton;
    r = At(104, 104, 192, 122);
    back->Create(device, this, &r, u"Back", 5, kStyleVisible, 0, kBack, 0);
    level->down = scores;
    scores->up = level;
    scores->down = sound;
    sound->up = scores;
    sound->down = ok;
    ok->up = sound;
    ok->right = back;
    back->left = ok;
    SetExitControls(kBack, kBack);
    // Light text on dark panels, as the game's message boxes have it.
    SetTextColour(0xFFFF00);
    SetBackgroundColour(0x5B5B5B);
    SetBevelColours(0xD9D9D9, 0x848484, 0x191919, 0x343434, 0x000000);
    CopyColours(this);
    return 1;
  }

  SpinSelector* level = nullptr;
  ListBox* scores = nullptr;
  PushButton* sound = nullptr;
};

}  // namespace
