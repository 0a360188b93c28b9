/*
 * Places and draws one piece of static text. Layout takes the rectangle and margin worked out by
 * the base class, measures the title and sets the text origin from the style bits. Paint draws at
 * that origin, so a changed title, font or size must pass through Layout first.
 */
#include "engine/ui/text_label.h"

#include "engine/graphics/graphics_device.h"
#include "engine/ui/push_button.h"
#include "platform/strings.h"

TextLabel::~TextLabel() = default;

int TextLabel::Create(GraphicsDevice* targetDevice, Window* parentWindow, const Rect* fractions, const WCHAR* text,
                      DWORD createKind, DWORD createStyle, DWORD createFlags, DWORD createId, DWORD parameter) {
  if (!Window::Create(targetDevice, parentWindow, fractions, text, createKind, createStyle, createFlags, createId,
                      parameter))
    return 0;
  Layout();
  return 1;
}

void TextLabel::Layout() {
  // The base goes first: it sets screenRect and margin, which are read below, and a text origin
  // that is replaced below.
  Window::Layout();
  if (!device) return;
  const bool oneLine = (style & 0xF) == 0xC;
  std::int32_t w = screenRect.right - screenRect.left, h = 0;
  device->MeasureTextPixels(font, title, &w, &h, oneLine ? 0 : 1);
  // A label from y 100 to 140 with text 16 high starts it at 100 + (40 - 16) / 2 = 112.
  textOrigin.y = (style & kLabelVCentre) ? screenRect.top + ((screenRect.bottom - screenRect.top) - h) / 2
                                         : screenRect.top + margin.y;
  // Centred text keeps the left origin, because Paint asks DrawTextPixels to do the centring.
  textOrigin.x = (style & kLabelAlignMask) == kLabelRight ? screenRect.right - margin.x - w - 6
                                                          : screenRect.left + margin.x + 4;
}

int TextLabel::Paint(const Rect* clip) {
  if (!IsVisible() || !clip || RectEmpty(*clip)) return 1;
  if (!parent) device->BeginDraw();
  const Rect area = Intersect(*clip, screenRect);
  if (!(flags & kFlagNoBackground)) device->FillRect(&area, 1, bevel[2]);
  if (flags & kFlagTranslucent) PaintTranslucentPanel(clip);
  if (style & kStyleInset) DrawThinFrame(&screenRect);
  Rect textClip = area;
  device->DrawTextPixels(font, textOrigin.x, textOrigin.y, title, static_cast<std::int32_t>(WideLength(title)),
                         textColour, backgroundColour, secondColour, (flags & kFlagNoBackground) ? 0 : 1,
                         (flags & kFlagShadow) ? 1 : 0, 0, 0, &textClip, (style & kLabelWrapMask) == 0 ? 1 : 0,
                         (style & kLabelAlignMask) == kLabelCentre ? 1 : 0);
  for (DWORD i = 0; i < childCount; ++i) children[i]->Paint(clip);
  if (!parent) {
    device->Present();
    device->EndDraw();
  }
  return 1;
}
