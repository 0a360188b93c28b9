/*
 * Turns tables of control specs into live windows and dresses them with colours, font and picture.
 * AttachScreen has to run first, since creation reads the device from the dialog, and the dialog's
 * own row has to precede the rows that use it as parent.
 */
#include "game/screens/control_builder.h"

#include "engine/graphics/texture.h"
#include "engine/ui/dialog.h"
#include "engine/ui/image_button.h"
#include "engine/ui/list_box.h"
#include "engine/ui/push_button.h"
#include "engine/ui/spin_selector.h"
#include "engine/ui/text_label.h"

namespace {

constexpr WCHAR kResourceArchive[] = u"res.ark";
// Pictures load in the display's own 16-bit format (a texel of alpha 0 keyed
// out), turned for the display: a full-screen background then covers the
// screen before it exactly, where 32-bit texels would let 1/32 of it through.
constexpr int kPictureFormat = kFormatKeyed565;
constexpr BYTE kPictureTurned = 1;

// Dialog gives null because BuildControls creates that kind from the caller's object and doesn't
// allocate it.
Window* NewControl(ControlKind kind) {
  switch (kind) {
    case ControlKind::Label: return new TextLabel;
    case ControlKind::ImageButton: return new ImageButton;
    case ControlKind::PushButton: return new PushButton;
    case ControlKind::SpinSelector: return new SpinSelector;
    case ControlKind::ListBox: return new ListBox;
    case ControlKind::Dialog: break;
  }
  return nullptr;
}

void Dress(Window& w, const ControlSpec& s) {
  w.SetTextColour(s.textColour);
  w.SetBackgroundColour(s.backgroundColour);
  w.SetSecondColour(s.secondColour);
  const std::uint32_t* b = s.bevels.colour;
  w.SetBevelColours(b[0], b[1], b[2], b[3], b[4]);
  if (s.font) w.SetFontByName(s.font, s.folder, kResourceArchive);
  if (s.picture) w.LoadImage(s.picture, s.folder, kResourceArchive, kPictureFormat, kPictureTurned);
}

}  // namespace

void AttachScreen(Dialog& dialog, GraphicsDevice* device, InputEventSource* source) {
  dialog.device = device;
  dialog.eventSource = source;
}

// The result is 0 at the first failure, and rows after it are not tried, so their ids can't be
// found later.
int BuildControls(Dialog& dialog, const ControlSpec* specs, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const ControlSpec& s = specs[i];
    if (s.kind == ControlKind::Dialog) {
      if (!dialog.Create(dialog.device, nullptr, &s.rect, s.title, s.createParam, s.style, s.flags, s.id, 0))
        return 0;
      Dress(dialog, s);
      continue;
    }
    Window* w = NewControl(s.kind);
    if (!w) return 0;
    if (!w->Create(dialog.device, &dialog, &s.rect, s.title, s.createParam, s.style, s.flags, s.id, 0)) {
      delete w;  // never added to the dialog
      return 0;
    }
    Dress(*w, s);
  }
  return 1;
}

// For windows A, B and C, A's right is B, C's right is A and A's left is C. A single window is
// linked to itself, and with none found the second loop doesn't run, so there is no division by
// zero. Windows beyond 64 are left out.
void LinkRing(Window& parent, const DWORD* ids, std::size_t count) {
  Window* ring[64];
  std::size_t n = 0;
  for (std::size_t i = 0; i < count && n < 64; ++i)
    if (Window* w = parent.FindChild(ids[i])) ring[n++] = w;
  for (std::size_t i = 0; i < n; ++i) {
    ring[i]->right = ring[(i + 1) % n];
    ring[(i + 1) % n]->left = ring[i];
  }
}
