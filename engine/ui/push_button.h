// A push button: a text button, a check box (style 0x2) or an arrow button
// (flags 1-4: up, right, down, left glyph). It tells its parent code 2 when
// the stylus goes down on it and code 0 when it is clicked (stylus released
// on it, or activated by a key).
#pragma once

#include "engine/ui/window.h"

constexpr DWORD kStyleCheckBox = 0x2;
constexpr DWORD kStyleAlignMask = 0x300;
constexpr DWORD kStyleAlignLeft = 0x100;
constexpr DWORD kStyleNoFrame = 0x8000;

constexpr DWORD kFlagArrowMask = 0xF;
constexpr DWORD kArrowUp = 1;
constexpr DWORD kArrowRight = 2;
constexpr DWORD kArrowDown = 3;
constexpr DWORD kArrowLeft = 4;
constexpr DWORD kFlagBoxPanel = 0x20000;   // translucent panel on the box / thin frame without one
constexpr DWORD kFlagShadow = 0x200000;    // text with a drop shadow in the second colour
constexpr DWORD kFlagBright = 0x400000;    // text never dimmed; the image shown when focused

constexpr DWORD kNotifyClick = 0;
constexpr DWORD kNotifyPress = 2;

class PushButton : public Window {
 public:
  ~PushButton() override;
  int Create(GraphicsDevice* device, Window* parent, const Rect* rect, const WCHAR* title, DWORD kind, DWORD style,
             DWORD flags, DWORD id, DWORD initParam) override;
  int Paint(const Rect* clip) override;
  void Layout() override;
  int OnStylusMove(WPARAM wParam, LPARAM lParam) override;
  int OnStylusDown(WPARAM wParam, LPARAM lParam) override;
  int OnStylusUp(WPARAM wParam, LPARAM lParam) override;
  void KillFocus() override;
  int Activate() override;

  bool IsCheckBox() const { return (style & kStyleCheckBox) != 0; }
  // The arrow glyph for direction in rectangle r.
  void DrawArrow(const Rect* r, DWORD direction, std::uint32_t colour);

  DWORD pressed = 0;  // drawn pressed; for a check box, ticked
  Rect box{0, 0, 0, 0};

 private:
  void DrawTitle(std::int32_t x, std::int32_t y, std::uint32_t colour, std::uint32_t background, const Rect* clip);
};
