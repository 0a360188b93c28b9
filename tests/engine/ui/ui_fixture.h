// A recording graphics device, a font with known metrics, a spy parent and a
// scripted pump, for the window toolkit tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/graphics/font.h"
#include "engine/graphics/graphics_device.h"
#include "engine/io/byte_stream.h"
#include "engine/ui/dialog.h"
#include "engine/ui/input_event.h"
#include "engine/ui/window.h"
#include "tools/content/fnt_writer.h"

// Records what window code draws and sends, so that a test can drive a dialog or control and then
// compare logs. Drawing calls on the device and text from its one font land in a single list of
// operations, in call order. Spy windows and scripted dialogs keep messages that reach them.
// RunScript feeds input records to a modal loop through ScriptPump, which finds its script in the
// shared currentScript, so one run must end before the next begins.
inline bool operator==(const Rect& a, const Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline std::ostream& operator<<(std::ostream& o, const Rect& r) {
  return o << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}

namespace uitest {

class BytesStream : public ByteStream {
 public:
  explicit BytesStream(std::vector<std::uint8_t> bytes) : data(std::move(bytes)) {}
  // Gives what is left when less than count remains, and 0 at the end. An empty vector's data
  // pointer may be null, so memcpy is skipped when there is nothing to copy.
  DWORD Read(void* buffer, DWORD count) override {
    std::size_t n = std::min<std::size_t>(count, data.size() - pos);
    if (n) std::memcpy(buffer, data.data() + pos, n);
    pos += n;
    return static_cast<DWORD>(n);
  }
  DWORD Write(const void*, DWORD) override { return 0; }
  DWORD Seek(LONG offset, DWORD) override { return static_cast<DWORD>(pos = static_cast<std::size_t>(offset)); }
  void Close() override {}
  DWORD Size() override { return static_cast<DWORD>(data.size()); }

 private:
  std::vector<std::uint8_t> data;
  std::size_t pos = 0;
};

// Which fields count depends on kind: a fill uses r, flags and colour; a blit uses r, src and, in
// flags, its keyed argument; a triangle uses pts and colour. The rest stay zero or empty.
struct Op {
  std::string kind;  // "fill", "blit", "text", "tri", "begin", "present", "end"
  Rect r{0, 0, 0, 0};
  std::uint32_t flags = 0;
  std::uint32_t colour = 0;
  std::u16string text;
  Rect src{0, 0, 0, 0};
  std::int32_t pts[6] = {};
};


// Every glyph 5 pixels wide, 12 high: with the font's spacing of 1 and a space
// of 4, a text of n letters is 6n pixels wide.
class RecordingFont : public Font {
 public:
  explicit RecordingFont(std::vector<Op>* sink) : log(sink) {}
  int DrawText(int x, int y, DWORD colour, const WCHAR* text, BYTE, const Rect* clip) override {
    Op op;
    op.kind = "text";
    // Only the pen position is kept, so the rectangle has no size: left and right are both x. The
    // clip goes into src, which stays all zero when none is given.
    op.r = Rect{x, y, x, y};
    op.colour = colour;
    op.text = text;
    if (clip) op.src = *clip;
    log->push_back(op);
    return 0;
  }
  // Wrapped text comes word by word through the fast path.
  int DrawTextFast(int x, int y, DWORD colour, const WCHAR* text) override {
    return DrawText(x, y, colour, text, 0, nullptr);
  }
  std::vector<Op>* log;
};

inline std::vector<std::uint8_t> TestFontBytes() {
  FontStrip f;
  f.name = "UiTest";
  f.height = 12;
  f.rowBytes = 5;
  // One solid block of 12 x 5 = 60 coverage bytes serves all 127 characters, since each starts at
  // column 0; tests look at positions and widths, not shapes.
  f.coverage.assign(static_cast<std::size_t>(f.height) * f.rowBytes, 255);
  for (int i = 0; i < 127; ++i) {
    f.column[i] = 0;
    f.width[i] = 5;
  }
  return WriteFnt(f);
}

class RecordingDevice : public GraphicsDevice {
 public:
  RecordingDevice() {
    width = longSide = 220;
    height = shortSide = 176;
    bitsPerPixel = 16;
    // The font writes to this device's own log, so texts, fills and the begin, present and end
    // marks share one order.
    RecordingFont* f = new RecordingFont(&log);
    BytesStream s(TestFontBytes());
    f->Load(&s);
    fonts = static_cast<Font**>(std::malloc(sizeof(Font*)));
    fonts[0] = f;
    fontCount = 1;
  }
  int FillRect(const Rect* r, std::uint32_t flags, std::uint32_t colour) override {
    Op op;
    op.kind = "fill";
    op.r = *r;
    op.flags = flags;
    op.colour = colour;
    log.push_back(op);
    return 0;
  }
  int BlitImage(Texture*, const Rect* d, const Rect* s, BYTE keyed) override {
    Op op;
    op.kind = "blit";
    op.r = *d;
    op.src = *s;
    op.flags = keyed;
    log.push_back(op);
    return 0;
  }
  int FillTriangle(const std::int32_t p[6], std::int32_t, std::uint32_t colour) override {
    Op op;
    op.kind = "tri";
    std::memcpy(op.pts, p, sizeof op.pts);
    op.colour = colour;
    log.push_back(op);
    return 0;
  }
  int BeginDraw() override { return Mark("begin"); }
  int Present() override { return Mark("present"); }
  int EndDraw() override { return Mark("end"); }
  int Mark(const char* k) {
    Op op;
    op.kind = k;
    log.push_back(op);
    return 0;
  }
  std::vector<Op> Only(const std::string& k) const {
    std::vector<Op> out;
    for (const Op& op : log)
      if (op.kind == k) out.push_back(op);
    return out;
  }
  std::vector<Op> log;
};

// A rectangle of whole pixels as the 16.16 screen fractions Create takes.
inline Rect Fractions(int l, int t, int r, int b) {
  // Rounds up, so that scaling back with truncation gives the same pixel. For 32 of 220: 2097152 /
  // 220 is 9532.5, stored as 9533, and 9533 x 220 / 65536 is 32.002; 9532 would fall to 31.
  auto fx = [](int v) { return static_cast<std::int32_t>((static_cast<std::int64_t>(v) * 65536 + 219) / 220); };
  auto fy = [](int v) { return static_cast<std::int32_t>((static_cast<std::int64_t>(v) * 65536 + 175) / 176); };
  return Rect{fx(l), fy(t), fx(r), fy(b)};
}

// A top-level window that records every message its children send up.
struct Notice {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
class SpyWindow : public Window {
 public:
  int HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    notices.push_back(Notice{message, wParam, lParam});
    return 0;
  }
  std::vector<Notice> Commands(DWORD code) const {
    std::vector<Notice> out;
    for (const Notice& n : notices)
      if (n.message == kMsgCommand && (n.wParam >> 16) == code) out.push_back(n);
    return out;
  }
  std::vector<Notice> notices;
};

// A dialog fed from a list of records; the initialise message runs a hook.
// When the script is used up, the pump ends the dialog, so a loop that waits
// for more never spins.
class ScriptedDialog : public Dialog {
 public:
  int HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kMsgInitialise) {
      if (onInit) onInit(this);
      return 1;
    }
    if (message == kMsgCommand) {
      // Logged before the hook runs, so a notice is kept even when the hook removes its sender or
      // ends the dialog.
      commands.push_back(Notice{message, wParam, lParam});
      if (onCommand) onCommand(this, wParam, lParam);
      return 1;
    }
    return Dialog::HandleMessage(message, wParam, lParam);
  }
  std::function<void(ScriptedDialog*)> onInit;
  std::function<void(ScriptedDialog*, WPARAM, LPARAM)> onCommand;
  std::vector<Notice> commands;
};

// A control that ends its dialog with a code when activated, and counts.
class EndingControl : public Window {
 public:
  EndingControl(Dialog* d, int c) : dialog(d), code(c) {}
  int Activate() override {
    ++activations;
    // With code 0 the control only counts, and the loop runs on.
    if (dialog && code) dialog->EndDialog(code);
    return 1;
  }
  int HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kMsgKeyUp) {
      // A key-up stops here, so keys lists those sent as messages, while a key the dialog turns
      // into Activate shows in activations alone.
      keys.push_back(static_cast<UINT>(wParam));
      return 1;
    }
    return Window::HandleMessage(message, wParam, lParam);
  }
  Dialog* dialog;
  int code;
  int activations = 0;
  std::vector<UINT> keys;
};

struct Script {
  std::vector<InputEvent> records;
  std::size_t next = 0;
  Dialog* dialog = nullptr;
  int pumpCalls = 0;
};
inline Script* currentScript = nullptr;

inline void ScriptPump(InputEvent* record, InputEvent*, InputEventSource*) {
  Script* s = currentScript;
  ++s->pumpCalls;
  // Emptied first, so the call that finds the script used up hands back a record without an event.
  record->message = record->wParam = record->lParam = 0;
  if (s->next < s->records.size()) {
    *record = s->records[s->next++];
    return;
  }
  // No result code is set here, so a dialog that reaches this point returns kDialogNoCode.
  if (s->dialog) s->dialog->Close();
}

inline InputEvent KeyUp(UINT key) { return InputEvent{kMsgKeyUp, key, 0xC0000001u, 0}; }
inline InputEvent KeyDown(UINT key) { return InputEvent{kMsgKeyDown, key, 1, 0}; }
inline InputEvent Stylus(UINT message, int x, int y) {
  return InputEvent{message, message == kMsgStylusUp ? 0u : 1u, static_cast<std::uint32_t>(PackPoint(x, y)), 0};
}

// Runs a dialog over records; returns its result.
inline int RunScript(Dialog* dialog, std::vector<InputEvent> records, Script* script = nullptr) {
  // Serves callers that pass no script. One passed in must be fresh, as next is not reset; it lets
  // the test read pumpCalls afterwards.
  Script local;
  Script* s = script ? script : &local;
  s->records = std::move(records);
  s->dialog = dialog;
  currentScript = s;
  InputEventSource source;
  source.pump = ScriptPump;
  dialog->eventSource = &source;
  int result = dialog->RunModal();
  // source dies with this function, so the dialog must not keep its address.
  dialog->eventSource = nullptr;
  currentScript = nullptr;
  return result;
}

}  // namespace uitest
