// The modal loop driven by scripted records: key rules, focus moves over the
// neighbour links, exit controls, capture, results and painting.
#include <gtest/gtest.h>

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
