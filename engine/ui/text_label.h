// Static text: left, centred (style value 1) or right-aligned (2), wrapped at
// the label's width unless style bits 2-3 are both set, vertically centred
// with style 0x200.
#pragma once

#include "engine/ui/window.h"

constexpr DWORD kLabelAlignMask = 0x3;
constexpr DWORD kLabelCentre = 1;
constexpr DWORD kLabelRight = 2;
constexpr DWORD kLabelWrapMask = 0xC;    // 0: wrap at the label's width
constexpr DWORD kLabelVCentre = 0x200;

class TextLabel : public Window {
 public:
  ~TextLabel() override;
  int Create(GraphicsDevice* device, Window* parent, const Rect* rect, const WCHAR* title, DWORD kind, DWORD style,
             DWORD flags, DWORD id, DWORD initParam) override;
  int Paint(const Rect* clip) override;
  void Layout() override;
};
