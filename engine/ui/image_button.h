// A picture scaled into the window's rectangle (style 0x1: not scaled; 0x2:
// the window takes the picture's size), with a second picture centred on it
// while focused. It reacts when the stylus goes down on it (code 0), when
// activated (code 0), and tells its parent of focus gained (6) and lost (7).
#pragma once

#include "engine/ui/window.h"

constexpr DWORD kImageNoScale = 0x1;
constexpr DWORD kImageOwnSize = 0x2;
constexpr DWORD kNotifyFocusLost = 7;

class ImageButton : public Window {
 public:
  ~ImageButton() override;
  int Create(GraphicsDevice* device, Window* parent, const Rect* rect, const WCHAR* title, DWORD kind, DWORD style,
             DWORD flags, DWORD id, DWORD initParam) override;
  int Paint(const Rect* clip) override;
  int Invalidate(int flag) override;
  void Layout() override;
  int OnStylusDown(WPARAM wParam, LPARAM lParam) override;
  int SetFocus(Window* previous, int ignored) override;
  void KillFocus() override;
  int Activate() override;

  // Where the focus picture lies: its own size, centred on the window.
  Rect FocusImageRect() const;

  std::uint32_t reserved[2] = {0, 0};
  float scaleX = 1.0f;  // picture pixels per window pixel
  float scaleY = 1.0f;
};
