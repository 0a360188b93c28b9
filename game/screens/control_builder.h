// A screen is a table of control specs plus its handlers. BuildControls turns
// the table into windows: the first row (kind ControlKind::Dialog) creates the
// dialog itself over the device and event source already stored in it, every
// later row one child, in order, each followed by its colours, bevels, font
// and picture. Tables are plain constant data, so a layout test can read the
// same rows the screens are built from.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/graphics/rect.h"
#include "platform/types.h"

class Dialog;
class GraphicsDevice;
class InputEventSource;
class Window;

enum class ControlKind : std::uint8_t { Dialog, Label, ImageButton, PushButton, SpinSelector, ListBox };

// The bevels most screens use.
struct Bevels {
  std::uint32_t colour[5];
};
constexpr Bevels kStandardBevels{{0xFFFFFF, 0xE0E0E0, 0xD3D3D3, 0x7F7F7F, 0x3F3F3F}};

struct ControlSpec {
  ControlKind kind;
  DWORD id;
  const WCHAR* title;
  Rect rect;               // 16.16 fractions of the landscape screen
  DWORD createParam;       // the create parameter (the window kind)
  DWORD style;
  DWORD flags;
  std::uint32_t textColour;
  const WCHAR* font;       // nullptr: the parent's font
  const WCHAR* picture;    // nullptr: none
  std::uint32_t backgroundColour = 0x000000;
  std::uint32_t secondColour = 0x000000;
  Bevels bevels = kStandardBevels;
  const WCHAR* folder = u"";   // of the font and the picture, in "res.ark"
};

// Whole pixels of the landscape screen as the 16.16 fractions Window::Create
// takes back to the same pixels (even ones stay as they are).
constexpr std::int32_t PixelFractionX(std::int32_t x) { return ((x << 16) + 32768) / 220; }
constexpr std::int32_t PixelFractionY(std::int32_t y) { return ((y << 16) + 32768) / 176; }
constexpr Rect PixelRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
  return Rect{PixelFractionX(l), PixelFractionY(t), PixelFractionX(r), PixelFractionY(b)};
}

// The whole screen, as every full-screen dialog gives it.
constexpr Rect kWholeScreen{148, 186, 65684, 65722};

// Builds the rows in order. The dialog's device and eventSource must be set.
// Returns 1, or 0 at the first row that could not be created (the windows made
// before it stay). A font or picture that cannot be found leaves the window
// without it.
int BuildControls(Dialog& dialog, const ControlSpec* specs, std::size_t count);

// The number of rows of a table.
template <std::size_t N>
int BuildControls(Dialog& dialog, const ControlSpec (&specs)[N]) {
  return BuildControls(dialog, specs, N);
}

// Prepares a dialog for BuildControls.
void AttachScreen(Dialog& dialog, GraphicsDevice* device, InputEventSource* source);

// Links the direct children with these ids into a left/right ring in the
// given order (each one's right is the next, its left the one before; the
// last wraps to the first). Ids not found are skipped.
void LinkRing(Window& parent, const DWORD* ids, std::size_t count);
template <std::size_t N>
void LinkRing(Window& parent, const DWORD (&ids)[N]) {
  LinkRing(parent, ids, N);
}
