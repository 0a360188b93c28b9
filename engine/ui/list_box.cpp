/*
 * Shows rows of text items, one of them selected, and lets keys or taps move the selection. Layout
 * turns the font and client size into lineHeight and visibleLines, which painting and scrolling
 * rely on, while topIndex is the item in the first row. Keys act only after Activate has captured
 * input; Enter, Escape or stepping off an end towards a neighbour gives the capture back. Moves
 * made by the user are reported through NotifyParent, those made through SetSelection are not.
 */
#include "engine/ui/list_box.h"

#include "engine/graphics/graphics_device.h"
#include "platform/strings.h"

ListBox::ListBox() {
  insetX = 4 * border;
  insetY = 2 * border;
}

ListBox::~ListBox() = default;

int ListBox::Create(GraphicsDevice* targetDevice, Window* parentWindow, const Rect* fractions, const WCHAR* text,
                    DWORD createKind, DWORD createStyle, DWORD createFlags, DWORD createId, DWORD parameter) {
  if (!Window::Create(targetDevice, parentWindow, fractions, text, createKind,
                      createStyle | kStyleEnabled | kStyleColumns, createFlags, createId, parameter))
    return 0;
  const Rect none{0, 0, 0, 0};
  scrollBar = new ScrollBar;
  scrollBar->Create(device, this, &none, u"", 10, kStyleVisible | kScrollVertical, 0, kListScrollBarId, 0);
  // The bar starts with an empty rectangle and this call places it along the right edge, so the
  // bar has to exist first.
  Layout();
  return 1;
}

void ListBox::UpdateScrollBar() {
  if (scrollBar) scrollBar->Show(visibleLines < items.count ? 5 : 0);
}

void ListBox::Layout() {
  Window::Layout();
  if (!device) return;
  std::int32_t w = 0, h = 0;
  device->MeasureTextPixels(font, u"Test", &w, &h, 0);
  lineHeight = font ? h : 0;
  Rect client;
  GetClientRect(&client);
  // Only whole rows count: a client 100 high with lines of 16 gives 6. Without a font there are
  // none.
  visibleLines = lineHeight > 0 ? client.bottom / lineHeight : 0;
  if (scrollBar) scrollBar->Move(client.right - 8 * border, client.top, 8 * border, client.bottom, 0);
  UpdateScrollBar();
  // Brings the selection back into view, dropping any earlier scroll position. With 5 visible
  // lines, selection 7 gives topIndex 3 and rows 3 to 7.
  if (selection != -1) {
    topIndex = 0;
    if (selection >= visibleLines) topIndex = selection - visibleLines + 1;
  }
}

void ListBox::NotifyParent(DWORD code, LPARAM lParam) {
  if (parent) parent->HandleMessage(kMsgCommand, CommandParam(id, code), lParam);
}

int ListBox::Paint(const Rect* clip) {
  if (!IsVisible() || !clip || RectEmpty(*clip)) return 1;
  if (!parent) device->BeginDraw();
  // This may show the bar, so it has to come before the visible style is taken away and the
  // children are painted.
  UpdateScrollBar();
  const Rect area = Intersect(*clip, screenRect);
  if (!(flags & kFlagNoBackground)) device->FillRect(&area, 1, backgroundColour);
  if (flags & kFlagTranslucent) device->FillRect(&area, 5, backgroundColour);
  // The list scrolls by keys and by taps on its rows; its bar is never shown.
  if (scrollBar) scrollBar->style &= ~kStyleVisible;
  if ((style & kStyleCaption) == kStyleCaption) DrawRaisedFrame(&screenRect);
  else if (style & kStyleInset) DrawThinFrame(&screenRect);
  else if (style & (kStyleRaised2 | kStyleRaised)) DrawRaisedFrame(&screenRect);
  Rect client;
  GetClientRect(&client);
  ClientToScreenRect(&client);
  const Rect rows = Intersect(client, area);
  const std::int32_t x = screenRect.left + margin.x + insetX;
  std::int32_t y = screenRect.top + margin.y + insetY;
  const std::int32_t first = topIndex > 0 ? topIndex : 0;
  std::int32_t n = items.count - first;
  if (visibleLines < n) n = visibleLines;
  const BYTE opaque = (flags & kFlagNoBackground) ? 0 : 1;
  const BYTE shadow = (flags & kFlagShadow) ? 1 : 0;
  for (std::int32_t i = 0; i < n; ++i) {
    const std::int32_t item = first + i;
    // The full text colour is what marks the selected row; the other rows are dimmed.
    const std::uint32_t colour = item == selection ? textColour : ScaleColour(textColour, 0.55f);
    if (style & kStyleColumns) {
      DrawItemColumns(device, font, items.Text(item), x, y, tabStops, colour, backgroundColour, secondColour, opaque,
                      shadow, &rows);
    } else {
      Rect c = rows;
      const WCHAR* t = items.Text(item);
      device->DrawTextPixels(font, x, y, t, static_cast<std::int32_t>(WideLength(t)), colour, backgroundColour,
                             secondColour, opaque, shadow, 0, 0, &c, 0, 0);
    }
    y += lineHeight;
  }
  for (DWORD i = 0; i < childCount; ++i) children[i]->Paint(clip);
  if (!parent) {
    device->Present();
    device->EndDraw();
  }
  return 1;
}

std::int32_t ListBox::AddItem(const WCHAR* text) {
  const std::int32_t at = items.Add(text, (style & kStyleSorted) != 0, unsortedCount);
  if (scrollBar) {
    scrollBar->SetRange(0, items.count - 1, 0);
    scrollBar->SetPos(topIndex, 0);
  }
  return at;
}

// Returns the previous selection. An index past the last item is ignored, and any negative one
// clears the selection. With 5 visible lines, index 9 sets topIndex to 5, making it the bottom
// row. Nothing is repainted here, so that is left to the caller.
std::int32_t ListBox::SetSelection(std::int32_t index) {
  const std::int32_t old = selection;
  if (index < items.count) selection = index < 0 ? -1 : index;
  if (selection != -1 && selection >= visibleLines) topIndex = selection - visibleLines + 1;
  return old;
}

std::int32_t ListBox::SetItemData(std::int32_t index, DWORD data) {
  if (!items.Valid(index)) return -1;
  items.items[index].data = data;
  return 0;
}

DWORD ListBox::GetItemData(std::int32_t index) const { return items.Valid(index) ? items.items[index].data : 0; }

void ListBox::Clear() {
  items.Clear();
  topIndex = 0;
  // Index 0 rather than -1, so the first item of a refilled list counts as selected.
  selection = 0;
}

void ListBox::SetTabStops(std::int32_t n, const std::int32_t* offsets) {
  if (!offsets) return;
  for (std::int32_t i = 0; i < n && i < 16; ++i) tabStops[i] = offsets[i];
}

int ListBox::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kMsgVScroll) {
    std::int32_t top = static_cast<std::int32_t>(static_cast<DWORD>(wParam) >> 16);
    if (top > items.count - 1) top = items.count - 1;
    topIndex = top > 0 ? top : 0;  // an empty list still starts at row 0
    Invalidate(0);
    return 1;
  }
  if (message != kMsgKeyUp || captureWindow != this) return 0;
  switch (static_cast<UINT>(wParam)) {
    case kKeyEnter:
      // Released before the parent is told, so that a capture taken by the parent's handler is not
      // undone.
      ReleaseCapture();
      NotifyParent(kListChosen, lParam);
      return 1;
    case kKeyEscape:
      ReleaseCapture();
      NotifyParent(kListLeft, kKeyEscape);
      return 1;
    case kKeyLeft:  // previous item
      if (selection < 0) return 1;  // nothing selected: nothing to step from
      if (selection == 0) {
        // At the first item the key leaves for the left neighbour, or does
        // nothing, however the view is scrolled.
        if (left) {
          ReleaseCapture();
          NotifyParent(kListLeft, kKeyLeft);
        }
        return 1;
      }
      // The selection is on the top row, so the view has to scroll up with it.
      if (selection == topIndex) --topIndex;
      --selection;
      Invalidate(0);
      NotifyParent(kListMoved, lParam);
      return 1;
    case kKeyRight:  // next item
      if (selection < items.count - 1) {
        ++selection;
        // With topIndex 2 and 5 visible lines, moving to item 7 leaves the view, so topIndex
        // becomes 3.
        if (selection - topIndex >= visibleLines) ++topIndex;
        Invalidate(0);
        NotifyParent(kListMoved, lParam);
      } else if (selection == items.count - 1 && right) {
        ReleaseCapture();
        NotifyParent(kListLeft, kKeyRight);
      }
      return 1;
    default:
      return 1;
  }
}

int ListBox::OnStylusUp(WPARAM wParam, LPARAM lParam) {
  Point p = StylusPoint(lParam);
  if (!HitTest(&p)) return 0;
  TrackStylus(&p);
  if (activeChild) return activeChild->OnStylusUp(wParam, lParam);
  if (lineHeight > 0) {
    // The unsigned division turns away taps above the first row: an offset of -1 with lines of 16
    // becomes row 268435455, far past the item count. An offset of 37 gives row 2, so with
    // topIndex 3 the tap picks item 5. The sum below is made in 64 bits so that it cannot wrap.
    const std::uint32_t row =
        static_cast<std::uint32_t>(p.y - border - screenRect.top - margin.y) / static_cast<std::uint32_t>(lineHeight);
    const std::int64_t item = static_cast<std::int64_t>(topIndex) + row;
    if (item < items.count) {
      selection = static_cast<std::int32_t>(item);
      NotifyParent(kListMoved, lParam);
    }
  }
  Invalidate(0);
  return 1;
}

int ListBox::SetFocus(Window* previous, int ignored) {
  Window::SetFocus(previous, ignored);
  NotifyParent(kListFocus, 0);
  return 1;
}

// Works as a switch: one call takes the keys, the next gives them back.
int ListBox::Activate() {
  if (captureWindow == this) ReleaseCapture();
  else SetCapture(this);
  return 1;
}
