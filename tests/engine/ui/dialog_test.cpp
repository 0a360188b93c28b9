// The modal loop driven by scripted records: key rules, focus moves over the
// neighbour links, exit controls, capture, results and painting.
#include <gtest/gtest.h>

#include "engine/ui/list_box.h"
#include "engine/ui/spin_selector.h"
#include "tests/engine/ui/ui_fixture.h"

using namespace uitest;

namespace {

// A dialog with controls a (takes its own keys), b, an invisible c between
// them (a -> c -> b to the right), and Back and Home controls.
struct Rig {
  RecordingDevice dev;
  ScriptedDialog d;
  EndingControl* a;
  EndingControl* b;
  EndingControl* c;
  EndingControl* back;
  EndingControl* home;

  explicit Rig(bool withExits = true) {
    Rect r = Fractions(0, 0, 220, 176);
    d.Create(&dev, nullptr, &r, u"", 0, kStyleVisible, 0, 1, 0);
    auto make = [&](DWORD id, DWORD style, DWORD flags, int x) {
      auto* w = new EndingControl(&d, 0);
      Rect cr = Fractions(x, 10, x + 30, 30);
      w->Create(&dev, &d, &cr, u"", 1, style, flags, id, 0);
      return w;
    };
    const DWORD on = kStyleVisible | kStyleEnabled;
    a = make(10, on, kFlagOwnKeys, 0);
    b = make(11, on, 0, 40);
    c = make(12, kStyleEnabled, 0, 80);
    back = make(20, on, 0, 120);
    home = make(21, on, 0, 160);
    a->right = c;
    c->right = b;
    b->left = a;
    if (withExits) d.onInit = [](ScriptedDialog* self) { self->SetExitControls(21, 20); };
  }
  // Runs the records with the focus on w from the start.
  void Run(Window* w, std::vector<InputEvent> records) {
    auto exits = d.onInit;
    d.onInit = [w, exits](ScriptedDialog* self) {
      if (exits) exits(self);
      self->activeChild = w;
      w->SetFocus(nullptr, 0);
    };
    RunScript(&d, std::move(records));
  }
};

}  // namespace

TEST(DialogKeys, EnterArrowsAndNeighbourLinks) {
  {
    Rig rig;  // Enter on a control that takes its own keys goes to it as a key
    rig.Run(rig.a, {KeyUp(kKeyEnter)});
    EXPECT_EQ(rig.a->keys, (std::vector<UINT>{kKeyEnter}));
    EXPECT_EQ(rig.a->activations, 0);
  }
  {
    Rig rig;  // on any other control Enter activates it
    rig.Run(rig.b, {KeyUp(kKeyEnter), KeyDown(kKeyEnter)});
    EXPECT_EQ(rig.b->activations, 1) << "key-downs never act";
  }
  {
    Rig rig;  // Right follows the link past the invisible c to b
    rig.Run(rig.a, {KeyDown(kKeyRight), KeyUp(kKeyRight)});
    EXPECT_EQ(rig.d.activeChild, rig.b);
    EXPECT_EQ(rig.b->focus[1], 1);
    EXPECT_EQ(rig.a->focus[1], 0);
    EXPECT_TRUE(rig.a->keys.empty()) << "with a neighbour the key moves the focus";
  }
  {
    Rig rig;  // no link up: a takes Up itself; b without the flag and without a link keeps the focus
    rig.Run(rig.a, {KeyUp(kKeyUp)});
    EXPECT_EQ(rig.a->keys, (std::vector<UINT>{kKeyUp}));
    Rig other;
    other.Run(other.b, {KeyUp(kKeyRight)});
    EXPECT_EQ(other.d.activeChild, other.b);
    EXPECT_EQ(other.b->focus[1], 1);
  }
  {
    Rig rig;  // a chain that ends in invisible windows, or rings round them, leaves the focus
    rig.b->right = rig.c;
    rig.c->right = rig.c;
    rig.Run(rig.b, {KeyUp(kKeyRight)});
    EXPECT_EQ(rig.d.activeChild, rig.b);
    EXPECT_EQ(rig.b->focus[1], 1);
  }
}

TEST(DialogKeys, ExitControlsAndCapture) {
  {
    Rig rig;  // Back takes the focus from the active control and activates the back control
    rig.Run(rig.b, {KeyUp(kKeyEscape)});
    EXPECT_EQ(rig.back->activations, 1);
    EXPECT_EQ(rig.b->focus[1], 0);
    EXPECT_EQ(rig.d.activeChild, rig.b) << "the active child stays as it was";
    Rig h;
    h.Run(h.b, {KeyUp(kKeyHome)});
    EXPECT_EQ(h.home->activations, 1);
  }
  {
    Rig rig(false);  // without a back control Escape does nothing
    rig.Run(rig.b, {KeyUp(kKeyEscape)});
    EXPECT_EQ(rig.back->activations, 0);
    EXPECT_EQ(rig.b->focus[1], 1);
  }
  {
    Rig cap;  // while b holds the capture every key goes to it; only Home reaches the home control
    cap.d.onInit = [&cap](ScriptedDialog* self) {
      self->SetExitControls(21, 20);
      self->activeChild = cap.b;
      cap.b->SetCapture(cap.b);
    };
    RunScript(&cap.d, {KeyUp(kKeyEnter), KeyUp(kKeyEscape), KeyUp(kKeyLeft), KeyUp(kKeyHome), KeyUp('5')});
    EXPECT_EQ(cap.b->keys, (std::vector<UINT>{kKeyEnter, kKeyEscape, kKeyLeft, '5'}));
    EXPECT_EQ(cap.b->activations, 0);
    EXPECT_EQ(cap.back->activations, 0);
    EXPECT_EQ(cap.home->activations, 1);
    EXPECT_EQ(cap.d.captureWindow, cap.b) << "Home does not release the capture";
  }
}

TEST(DialogLoop, ResultsInitialFocusAndPainting) {
  {
    Rig rig;  // an initialise operation that ends the dialog: no painting at all
    rig.d.onInit = [](ScriptedDialog* self) { self->EndDialog(kDialogDone); };
    EXPECT_EQ(RunScript(&rig.d, {KeyUp(kKeyEnter)}), kDialogDone);
    for (const Op& op : rig.dev.log) EXPECT_TRUE(op.kind != "begin" && op.kind != "fill") << op.kind;
  }
  {
    Rig rig;  // ended without a code: 8; Cancel: 2
    EXPECT_EQ(RunScript(&rig.d, {}), kDialogNoCode);
    Rig cancel;
    cancel.d.onInit = [](ScriptedDialog* self) { self->Cancel(); };
    EXPECT_EQ(RunScript(&cancel.d, {}), kDialogBack);
  }
  {
    Rig rig;  // the first enabled, visible child takes the focus: a (c is invisible)
    RunScript(&rig.d, {});
    EXPECT_EQ(rig.d.activeChild, rig.a);
    EXPECT_EQ(rig.a->focus[1], 1);
    Rig flagged;  // unless a child asks for the initial focus
    flagged.home->flags |= kFlagInitialFocus;
    RunScript(&flagged.d, {});
    EXPECT_EQ(flagged.d.activeChild, flagged.home);
  }
  {
    Rig rig;  // the loop paints what is dirty, inside BeginDraw, Present, EndDraw
    Script s;
    RunScript(&rig.d, {InputEvent{kMsgPaint, 0, 0, 0}}, &s);
    std::vector<std::string> brackets;
    int fillsAfterFirst = 0;
    for (const Op& op : rig.dev.log) {
      if (op.kind == "begin" || op.kind == "present" || op.kind == "end") brackets.push_back(op.kind);
      else if (op.kind == "fill" && brackets.size() >= 4) ++fillsAfterFirst;
    }
    // The first pass paints the new dialog; the paint record repaints it all again.
    EXPECT_EQ(brackets, (std::vector<std::string>{"begin", "present", "end", "begin", "present", "end"}));
    EXPECT_EQ(fillsAfterFirst, 5) << "the dialog and its four visible controls";
  }
}

TEST(DialogKeys, ActivatingAControlEndsTheLoop) {
  Rig rig;
  rig.b->code = 5;
  rig.Run(rig.a, {KeyUp(kKeyRight), KeyUp(kKeyEnter), KeyUp(kKeyEnter)});
  EXPECT_EQ(rig.d.result, 5);
  EXPECT_EQ(rig.b->activations, 1) << "the loop stops at the end; the last record is never read";
}

TEST(DialogRemoveChild, CaptureAndExitControlsInsideTheRemovedPanel) {
  // A panel holding a list box that has the capture, and the exit controls:
  // after the panel goes, no key may reach anything that was inside it.
  RecordingDevice dev;
  ScriptedDialog d;
  Rect r = Fractions(0, 0, 220, 176);
  d.Create(&dev, nullptr, &r, u"", 0, kStyleVisible, 0, 1, 0);
  // The panel passes its children's notices on, as a screen's panels do.
  struct Panel : Window {
    int HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
      return message == kMsgCommand && parent ? parent->HandleMessage(message, wParam, lParam) : 0;
    }
  };
  auto* panel = new Panel;
  Rect pr = Fractions(0, 0, 200, 150);
  panel->Create(&dev, &d, &pr, u"", 1, kStyleVisible, 0, 5, 0);
  auto* list = new ListBox;
  Rect lr = Fractions(10, 10, 150, 100);
  list->Create(&dev, panel, &lr, u"", 9, kStyleVisible | kStyleEnabled, 0, 6, 0);
  list->AddItem(u"one");
  list->AddItem(u"two");
  auto* home = new EndingControl(&d, 1);
  Rect hr = Fractions(10, 120, 40, 140);
  home->Create(&dev, panel, &hr, u"", 1, kStyleVisible, 0, 7, 0);
  auto* keep = new EndingControl(&d, 0);
  Rect kr = Fractions(160, 150, 200, 170);
  keep->Create(&dev, &d, &kr, u"", 1, kStyleVisible | kStyleEnabled, 0, 8, 0);
  bool removed = false;
  d.onInit = [&](ScriptedDialog* self) {
    self->homeControl = home;
    self->backControl = home;
    self->activeChild = panel;
    list->Activate();
  };
  d.onCommand = [&](ScriptedDialog* self, WPARAM wParam, LPARAM) {
    if (removed || (wParam >> 16) != kListMoved) return;
    removed = true;
    EXPECT_EQ(self->captureWindow, list);
    EXPECT_EQ(self->RemoveChild(panel), 1);
  };
  // The first Right moves the list, whose notice removes the panel; the
  // records after it must find neither the list nor the exit control.
  EXPECT_EQ(RunScript(&d, {KeyUp(kKeyRight), KeyUp(kKeyRight), KeyUp(kKeyHome), KeyUp(kKeyEscape)}), kDialogNoCode);
  EXPECT_TRUE(removed);
  EXPECT_EQ(d.captureWindow, nullptr);
  EXPECT_EQ(d.homeControl, nullptr);
  EXPECT_EQ(d.backControl, nullptr);
  EXPECT_EQ(d.activeChild, nullptr);
  EXPECT_EQ(d.childCount, 1u);
  EXPECT_EQ(keep->activations, 0);
}

TEST(DialogKeys, SpinSelectorTakesForwardedKeysWithoutTheCapture) {
  // A chooser that takes its own keys and has no up or down link: Up and Down
  // step it without Enter first, Enter tells "chosen" and never takes the capture.
  RecordingDevice dev;
  ScriptedDialog d;
  Rect r = Fractions(0, 0, 220, 176);
  d.Create(&dev, nullptr, &r, u"", 0, kStyleVisible, 0, 1, 0);
  auto* spin = new SpinSelector;
  Rect sr = Fractions(10, 10, 160, 30);
  spin->Create(&dev, &d, &sr, u"Volume", 15, kStyleVisible | kStyleEnabled, kFlagOwnKeys | kFlagInitialFocus, 2, 0);
  for (const char16_t* t : {u"0", u"1", u"2", u"3"}) spin->AddItem(t);
  EXPECT_EQ(RunScript(&d, {KeyUp(kKeyUp), KeyUp(kKeyUp), KeyUp(kKeyDown), KeyUp(kKeyEnter), KeyUp(kKeyUp)}),
            kDialogNoCode);
  EXPECT_EQ(spin->GetIndex(), 2);
  EXPECT_EQ(d.captureWindow, nullptr) << "Enter never toggles the capture";
  std::vector<DWORD> codes;
  for (const Notice& n : d.commands)
    if ((n.wParam & 0xFFFF) == 2) codes.push_back(static_cast<DWORD>(n.wParam >> 16));
  // focus (6 from the window, 4 from the chooser), then moved, moved, moved, chosen, moved
  EXPECT_EQ(codes, (std::vector<DWORD>{6, 4, 1, 1, 1, 2, 1}));
}
