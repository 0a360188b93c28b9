/*
 * Turns dialog, volume and missing-resource notifications into run log lines. InstallScreenLog
 * points four hooks at the functions here, and from then on the notifying code reaches the log
 * through them. NameScreenForLog leaves a dialog and a name in two shared pointers, which
 * LogScreen consults when it writes that dialog's line.
 */
#include "game/screens/screen_log.h"

#include <cstring>

#include "engine/audio/audio_engine.h"
#include "engine/graphics/graphics_device.h"
#include "engine/ui/dialog.h"
#include "engine/ui/list_box.h"
#include "engine/ui/spin_selector.h"
#include "game/run_log.h"

namespace {

// The window kinds (create parameters) the screens build.
constexpr DWORD kKindLabel = 1;
constexpr DWORD kKindImage = 3;
constexpr DWORD kKindButton = 5;
constexpr DWORD kKindList = 9;
constexpr DWORD kKindSpin = 15;

// Both pointers are borrowed: the name's text must outlive its use, while the dialog is only
// compared and never read through.
const Dialog* namedDialog = nullptr;
const char* namedDialogName = nullptr;

const char* KindName(DWORD kind) {
  switch (kind) {
    case kKindLabel: return "label";
    case kKindImage: return "image";
    case kKindButton: return "button";
    case kKindList: return "list";
    case kKindSpin: return "spin";
    default: return "window";
  }
}

JsonValue RectValue(const Rect& r) {
  const int v[4] = {r.left, r.top, r.right, r.bottom};
  JsonValue a = JsonValue::Array();
  for (int x : v) a.Int(nullptr, x);
  return a;
}

void ScreenEnded(Dialog* dialog, int result) {
  LogLine("screen_end").Int("id", dialog->id).Int("result", result);
}

void VolumeChanged(DWORD value) { LogLine("volume").Int("value", value); }

void ResourceMissing(const char* kind, const WCHAR* name, const WCHAR* folder, const WCHAR* archive) {
  LogLine("missing").Str("kind", kind).WStr("name", name ? name : u"").WStr("folder", folder ? folder : u"")
      .WStr("archive", archive ? archive : u"");
}

}  // namespace

void NameScreenForLog(const Dialog* dialog, const char* name) {
  namedDialog = dialog;
  namedDialogName = name;
}

void LogScreen(Dialog* dialog) {
  // Without an active log the control list is not built at all.
  if (!RunLogActive()) return;
  const char* name = dialog->ScreenName();
  // The given name counts only for the very dialog it was set for, and only while the class
  // reports the plain "Dialog".
  if (dialog == namedDialog && namedDialogName && !std::strcmp(name, "Dialog")) name = namedDialogName;
  JsonValue controls = JsonValue::Array();
  for (DWORD i = 0; i < dialog->childCount; ++i) {
    Window* w = dialog->children[i];
    JsonValue c = JsonValue::Object();
    c.Int("id", w->id).Str("kind", KindName(w->kind)).WStr("text", w->title).Value("rect", RectValue(w->rect));
    c.Bool("visible", w->IsVisible());
    if (w->kind == kKindSpin) {
      // The casts rest on the kind number alone: a window of kind 15 must be a SpinSelector and
      // one of kind 9 a ListBox.
      auto* s = static_cast<SpinSelector*>(w);
      c.WStr("item", s->items.Text(s->GetIndex()));
    } else if (w->kind == kKindList) {
      auto* l = static_cast<ListBox*>(w);
      c.Int("rows", l->items.count).Int("selection", l->GetSelection());
    }
    controls.Value(nullptr, c);
  }
  LogLine("screen").Int("id", dialog->id).Str("name", name).Value("rect", RectValue(dialog->rect))
      .Value("controls", controls);
}

void InstallScreenLog() {
  dialogWatch.started = LogScreen;
  dialogWatch.ended = ScreenEnded;
  volumeChangeHook = VolumeChanged;
  missingResourceHook = ResourceMissing;
}
