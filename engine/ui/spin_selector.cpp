/*
 * Shows a title and the current item of a list beside it, and steps through the items by key or
 * stylus. Layout measures the title to find where the item starts; Paint and OnStylusUp both take
 * the item's place from ItemPosition, so drawing and hit areas agree. The shared state is index,
 * which input moves one step at a time without wrapping at either end. The parent hears of input
 * and focus changes through NotifyParent, but not of calls to SetIndex.
 */
#include "engine/ui/spin_selector.h"

#include "engine/graphics/graphics_device.h"
#include "engine/ui/list_box.h"
#include "platform/strings.h"

// Replaces the default inset of 32 with one that follows the border width.
SpinSelector::SpinSelector() { insetX = 8 * border; }

SpinSelector::~SpinSelector() = default;

int SpinSelector::Create(GraphicsDevice* targetDevice, Window* parentWindow, const Rect* fractions,
                         const WCHAR* text, DWORD createKind, DWORD createStyle, DWORD createFlags, DWORD createId,
                         DWORD parameter) {
  if (!Window::Create(targetDevice, parentWindow, fractions, text, createKind, createStyle | kStyleColumns,
                      createFlags, createId, parameter))
    return 0;
  Layout();
  // The conversion to pixel values needs the device, so these are set only after the base
  // creation. They overwrite earlier values: a caller who wants other item colours must set them
  // after Create.
  itemTextColour = device->RgbToPixel(0xFFFFFFFF);
  itemBackgroundColour = device->RgbToPixel(0xFF000000);
  itemSecondColour = device->RgbToPixel(0xFF000000);
  return 1;
}

void SpinSelector::Layout() {
  Window::Layout();
  if (!device) return;
  std::int32_t w = 0, h = 0;
  device->MeasureTextPixels(font, title, &w, &h, 0);
  textOrigin.x = screenRect.left + LineHeight() / 4;
  textOrigin.y = screenRect.top + ((screenRect.bottom - screenRect.top) - h) / 2 + 1;
  if (style & kStyleInset) {
    textOrigin.x += 4;
    textOrigin.y += 4;
  }
  // The item begins where the measured title ends, so a wider title pushes it right.
  itemOrigin = Point{textOrigin.x + w, textOrigin.y};
}

// The insets are added on each call and not stored by Layout, so SetTextInset needs no new layout.
Point SpinSelector::ItemPosition() const {
  return Point{itemOrigin.x + insetX + margin.x, itemOrigin.y + insetY + margin.y};
}

void SpinSelector::NotifyParent(DWORD code, LPARAM lParam) {
  if (parent) parent->HandleMessage(kMsgCommand, CommandParam(id, code), lParam);
}

int SpinSelector::Paint(const Rect* clip) {
  if (!IsVisible() || !clip || RectEmpty(*clip)) return 1;
  if (!parent) device->BeginDraw();
  const Rect area = Intersect(*clip, screenRect);
  if (!(flags & kFlagNoBackground)) device->FillRect(&area, 1, backgroundColour);
  if (flags & kFlagTranslucent) device->FillRect(&area, 5, backgroundColour);
  // The caption test wants every bit of its mask; a style with only some of them falls through to
  // the tests below.
  if ((style & kStyleCaption) == kStyleCaption) DrawRaisedFrame(&screenRect);
  else if (style & kStyleInset) DrawThinFrame(&screenRect);
  else if (style & (kStyleRaised2 | kStyleRaised)) DrawRaisedFrame(&screenRect);
  const Point at = ItemPosition();
  const WCHAR* current = items.Text(index);
  const bool focused = Focused();
  if (focused) {
    std::int32_t w = 0, h = 0;
    device->MeasureTextPixels(font, current, &w, &h, 0);
    const std::int32_t b = border, x = at.x, y = at.y;
    // Two triangles frame the item, each with its tip outward at half the text height. With x =
    // 100, y = 50, h = 20 and b = 2 the left one has its tip at (88, 60) and its base from (98,
    // 50) to (99, 70). The right one touches the selector's right edge, wherever the item's text
    // ends.
    const std::int32_t before[6] = {x - b - h / 2, y + h / 2, x - b, y, x - b + 1, y + h};
    const std::int32_t after[6] = {screenRect.right, y + h / 2, screenRect.right - h / 2, y + h,
                                   screenRect.right - h / 2, y};
    device->FillTriangle(before, 1, textColour);
    device->FillTriangle(after, 1, textColour);
  }
  std::uint32_t titleColour = textColour;
  if (!focused && !(flags & kSpinPlainTitle)) titleColour = ScaleColour(textColour, 0.65f);
  if (focused && (flags & kSpinPlainTitle) && image) {
    std::int32_t w = 0, h = 0;
    device->MeasureTextPixels(font, title, &w, &h, 0);
    const Rect dest{screenRect.left, screenRect.top, screenRect.left + 2 * border + w, screenRect.bottom};
    // The source is as large as the destination, so the image is cut to the title's width and not
    // scaled.
    const Rect source{0, 0, dest.right - dest.left, dest.bottom - dest.top};
    device->BlitImage(image, &dest, &source, 1);
  }
  const BYTE opaque = (flags & kFlagNoBackground) ? 0 : 1;
  const BYTE shadow = (flags & kFlagShadow) ? 1 : 0;
  Rect titleClip = area;
  device->DrawTextPixels(font, textOrigin.x, textOrigin.y, title, static_cast<std::int32_t>(WideLength(title)),
                         titleColour, backgroundColour, secondColour, opaque, shadow, 0, 0, &titleClip, 0, 0);
  // An empty list or an index outside it leaves just the title.
  if (items.Valid(index)) {
    Rect client;
    GetClientRect(&client);
    ClientToScreenRect(&client);
    // Columns are held to the client area, while the title may use the whole repainted area.
    const Rect itemClip = Intersect(client, area);
    DrawItemColumns(device, font, current, at.x, at.y, tabStops, itemTextColour, itemBackgroundColour,
                    itemSecondColour, opaque, shadow, &itemClip);
  }
  for (DWORD i = 0; i < childCount; ++i) children[i]->Paint(clip);
  if (!parent) {
    device->Present();
    device->EndDraw();
  }
  return 1;
}

// The sorted style and the unsorted count are read at each call, so changing either affects only
// items added later.
std::int32_t SpinSelector::AddItem(const WCHAR* text) {
  return items.Add(text, (style & kStyleSorted) != 0, unsortedCount);
}

std::int32_t SpinSelector::SetItemData(std::int32_t i, DWORD data) {
  if (!items.Valid(i)) return -1;
  items.items[i].data = data;
  return 0;
}

// An index at or past the count is ignored, yet the old index still comes back, so the result
// doesn't show whether the new one was stored. Nothing is redrawn here.
std::int32_t SpinSelector::SetIndex(std::int32_t i) {
  if (i < 0) return -1;
  const std::int32_t old = index;
  if (i < items.count) index = i;
  return old;
}

int SpinSelector::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Every key release handed over acts, whether the selector holds the capture
  // or its dialog forwards the keys it takes itself (Enter, arrows without a link).
  if (message != kMsgKeyUp) return 0;
  switch (static_cast<UINT>(wParam)) {
    case kKeyEnter:
      NotifyParent(kListChosen, lParam);
      return 1;
    case kKeyUp:
      if (index < items.count - 1) {
        ++index;
        Invalidate(0);
      }
      // Up reports a move even on the last item, where index stays the same; Down reports only a
      // real step.
      NotifyParent(kListMoved, lParam);
      return 1;
    case kKeyDown:
      // Only a real item has one before it (an index set below 0 stays put).
      if (index > 0) {
        --index;
        Invalidate(0);
        NotifyParent(kListMoved, lParam);
      }
      return 1;
    // Both keys leave the selector, and the parent is told even when no capture was held.
    case kKeyLeft:
    case kKeyRight:
      if (captureWindow == this) ReleaseCapture();
      NotifyParent(kListLeft, lParam);
      return 1;
    // Other keys count as handled too.
    default:
      return 1;
  }
}

int SpinSelector::OnStylusUp(WPARAM wParam, LPARAM lParam) {
  Point p = StylusPoint(lParam);
  if (!HitTest(&p)) return 0;
  TrackStylus(&p);
  if (activeChild) return activeChild->OnStylusUp(wParam, lParam);
  // A release on the right half of the item's space (toward the right arrow)
  // steps to the next item, on the left half to the one before.
  const std::int32_t middle = ItemPosition().x + (screenRect.right - ItemPosition().x) / 2;
  if (p.x >= middle) {
    if (index < items.count - 1) ++index;
  } else if (index > 0) {
    --index;
  }
  // Sent even when index was already at an end and did not move.
  NotifyParent(kListMoved, lParam);
  Invalidate(0);
  return 1;
}

int SpinSelector::SetFocus(Window* previous, int ignored) {
  Window::SetFocus(previous, ignored);
  NotifyParent(kListFocus, 0);
  return 1;
}

// Uses the same code as Left and Right, so to the parent both mean that the selector was left;
// here lParam is 0.
void SpinSelector::KillFocus() {
  Window::KillFocus();
  NotifyParent(kListLeft, 0);
}

// Toggles the capture, so a second activation lets go of the keys again.
int SpinSelector::Activate() {
  if (captureWindow == this) ReleaseCapture();
  else SetCapture(this);
  return 1;
}
