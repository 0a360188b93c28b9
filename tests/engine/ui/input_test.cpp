// The event source hands the pump the same record twice and the source, and
// a record left empty carries no event.
#include <gtest/gtest.h>

#include "tests/engine/ui/ui_fixture.h"

using namespace uitest;

namespace {

InputEvent* seenA = nullptr;
InputEvent* seenB = nullptr;
InputEventSource* seenSource = nullptr;

void RecordingPump(InputEvent* a, InputEvent* b, InputEventSource* s) {
  seenA = a;
  seenB = b;
  seenSource = s;
  a->message = kMsgKeyUp;
  a->wParam = kKeyEnter;
}

}  // namespace

TEST(InputEventSource, PumpGetsTheRecordTwiceAndTheSource) {
  InputEventSource source;
  EXPECT_EQ(source.window, nullptr);
  source.SetWindow(reinterpret_cast<HWND>(0x1234));
  EXPECT_EQ(source.window, reinterpret_cast<HWND>(0x1234));
  source.pump = RecordingPump;
  InputEvent e{0, 0, 0, 0};
  EXPECT_EQ(source.GetNextEvent(&e), 0);
  EXPECT_EQ(seenA, &e);
  EXPECT_EQ(seenB, &e);
  EXPECT_EQ(seenSource, &source);
  EXPECT_EQ(e.message, kMsgKeyUp);
  // Without a pump the record comes back empty rather than the call crashing.
  InputEventSource bare;
  e = InputEvent{kMsgKeyUp, 1, 2, 3};
  bare.GetNextEvent(&e);
  EXPECT_EQ(e.message, 0u);
}

TEST(InputEventSource, EmptyRecordsAreSkipped) {
  RecordingDevice device;
  ScriptedDialog d;
  Rect r = Fractions(0, 0, 220, 176);
  d.Create(&device, nullptr, &r, u"", 0, kStyleVisible, 0, 1, 0);
  auto* back = new EndingControl(&d, kDialogBack);
  back->Create(&device, &d, &r, u"", 1, kStyleVisible, 0, 7, 0);
  d.onInit = [](ScriptedDialog* self) { self->SetExitControls(7, 7); };
  Script s;
  // An empty record does nothing and the loop asks again; then Back ends it.
  EXPECT_EQ(RunScript(&d, {InputEvent{0, 0, 0, 0}, KeyUp(kKeyEscape)}, &s), kDialogBack);
  EXPECT_EQ(s.pumpCalls, 2);
}
