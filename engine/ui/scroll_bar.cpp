/*
 * Keeps a position within a range and maps it to and from the pixel place of a thumb between two
 * arrow buttons. The three buttons are children whose notices come back through HandleMessage,
 * which steps the position or starts a drag by taking the capture. From then on OnStylusMove turns
 * stylus points into positions until OnStylusUp lets go. User input changes position first, then
 * calls PlaceThumb, then Send, so the parent is told about a bar that is already up to date;
 * SetPos and SetRange tell the parent nothing.
 */
#include "engine/ui/scroll_bar.h"

#include <initializer_list>

#include "engine/graphics/graphics_device.h"
#include "platform/wide_format.h"

namespace {

constexpr DWORD kArrowButtonStyle = 0x10800000;  // visible, inset

}  // namespace

ScrollBar::~ScrollBar() = default;

int ScrollBar::Create(GraphicsDevice* targetDevice, Window* parentWindow, const Rect* fractions, const WCHAR* text,
                      DWORD createKind, DWORD createStyle, DWORD createFlags, DWORD createId, DWORD parameter) {
  if (!Window::Create(targetDevice, parentWindow, fractions, text, createKind, createStyle, createFlags, createId,
                      parameter))
    return 0;
  // Has to be known before the arrows are created, since it picks their glyphs.
  vertical = (style & kScrollVertical) ? 1 : 0;
  // The buttons start with empty rectangles; the Layout call below gives them their real places.
  const Rect none{0, 0, 0, 0};
  firstArrow = new PushButton;
  firstArrow->Create(device, this, &none, u"", 5, kArrowButtonStyle, vertical ? kArrowUp : kArrowLeft,
                     kScrollFirstArrowId, 0);
  thumb = new PushButton;
  thumb->Create(device, this, &none, u"", 5, kArrowButtonStyle, 0, kScrollThumbId, 0);
  secondArrow = new PushButton;
  secondArrow->Create(device, this, &none, u"", 5, kArrowButtonStyle, vertical ? kArrowDown : kArrowRight,
                      kScrollSecondArrowId, 0);
  Layout();
  return 1;
}

void ScrollBar::SetTextColour(std::uint32_t rgb) {
  Window::SetTextColour(rgb);
  // The buttons are null until Create has made them, so colours set earlier reach only the bar
  // itself.
  for (PushButton* b : {firstArrow, thumb, secondArrow})
    if (b) b->SetTextColour(rgb);
}
void ScrollBar::SetBackgroundColour(std::uint32_t rgb) {
  Window::SetBackgroundColour(rgb);
  for (PushButton* b : {firstArrow, thumb, secondArrow})
    if (b) b->SetBackgroundColour(rgb);
}
void ScrollBar::SetSecondColour(std::uint32_t rgb) {
  Window::SetSecondColour(rgb);
  for (PushButton* b : {firstArrow, thumb, secondArrow})
    if (b) b->SetSecondColour(rgb);
}
void ScrollBar::SetBevelColours(std::uint32_t b1, std::uint32_t b2, std::uint32_t b3, std::uint32_t b4,
                                std::uint32_t b5) {
  Window::SetBevelColours(b1, b2, b3, b4, b5);
  for (PushButton* b : {firstArrow, thumb, secondArrow})
    if (b) b->SetBevelColours(b1, b2, b3, b4, b5);
}

void ScrollBar::Layout() {
  Window::Layout();
  if (!device) return;
  std::int32_t s = LineHeight();
  if (!vertical && (style & kScrollShowsValue)) {
    std::int32_t w = 0, h = 0;
    device->MeasureTextPixels(font, u"0", &w, &h, 0);
    // Widens the buttons for longer values, starting from the width of one digit. With an 8-pixel
    // digit, a maximum of 99 gives 8 + 12 = 20, 255 gives 16 + 12 = 28 and 1000 gives 32 + 12 =
    // 44.
    if (maximum / 1000 != 0) w *= 2;
    if (maximum / 100 != 0) w *= 2;
    s = w + 12;
  }
  if (s < 8 * border) s = 8 * border;
  buttonSize = s;
  // A layout that runs before all three buttons exist can only record the button size.
  if (!firstArrow || !thumb || !secondArrow) return;
  Rect client;
  GetClientRect(&client);
  const std::int32_t W = client.right, H = client.bottom;
  if (!vertical) {
    firstArrow->Move(0, 0, s, H, 0);
    secondArrow->Move(W - s, 0, s, H, 0);
    track = Rect{s, 0, W - s, H};
  } else {
    firstArrow->Move(0, 0, W, s, 0);
    secondArrow->Move(0, H - s, W, s, 0);
    track = Rect{0, s, W, H - s};
  }
  PlaceThumb();
}

std::int32_t ScrollBar::Travel() const {
  const std::int32_t length = vertical ? rect.bottom - rect.top : rect.right - rect.left;
  // A bar 200 pixels long with buttons of 20 leaves 140 pixels of travel.
  const std::int32_t travel = length - 3 * buttonSize;
  return travel > 0 ? travel : 0;
}

// Scales the position's share of the range to the travel: 50 in 0 to 100 with travel 140 gives
// offset 70, and the thumb starts at 20 + 70 = 90. An empty range would divide by zero, so it
// keeps offset 0. The 64-bit arithmetic keeps wide ranges from overflowing.
void ScrollBar::PlaceThumb() {
  if (!thumb) return;
  std::int32_t offset = 0;
  if (maximum != minimum) {
    offset = static_cast<std::int32_t>(static_cast<std::int64_t>(Travel()) * (static_cast<std::int64_t>(position) - minimum) /
                                       (static_cast<std::int64_t>(maximum) - minimum));
  }
  const std::int32_t s = buttonSize;
  if (!vertical) thumb->Move(s + offset, 0, s, rect.bottom - rect.top, 0);
  else thumb->Move(0, s + offset, rect.right - rect.left, s, 0);
  Invalidate(0);
}

std::int32_t ScrollBar::SetPos(std::int32_t pos, int redraw) {
  const std::int32_t old = position;
  position = pos;
  PlaceThumb();
  if (redraw) Update();
  return old;
}

// A page is a tenth of the range but at least 1 for a short one: 0 to 255 gives 25, 0 to 5 gives
// 1. The position is left as it was, even if it now lies outside.
void ScrollBar::SetRange(std::int32_t min, std::int32_t max, int redraw) {
  minimum = min;
  maximum = max;
  page = static_cast<std::int32_t>((static_cast<std::int64_t>(max) - min) / 10);
  if (page == 0) page = 1;
  // The button size can depend on maximum, so a new range needs a full layout and not just a moved
  // thumb.
  Layout();
  PlaceThumb();
  if (redraw) Update();
}

void ScrollBar::Send(DWORD code) {
  if (!parent) return;
  // Only the low 16 bits of the position fit here; position 3 with code 5 gives 0x30005. For the
  // full value the parent can ask the bar passed in lParam.
  const WPARAM w = static_cast<WPARAM>(static_cast<DWORD>(code | (static_cast<DWORD>(position) << 16)));
  parent->HandleMessage(vertical ? kMsgVScroll : kMsgHScroll, w, reinterpret_cast<LPARAM>(this));
}

int ScrollBar::Paint(const Rect* clip) {
  if (!IsVisible() || !clip || RectEmpty(*clip)) return 1;
  // Only a bar without a parent opens, presents and closes the drawing itself.
  if (!parent) device->BeginDraw();
  const Rect area = Intersect(*clip, screenRect);
  if (!(flags & kFlagNoBackground)) {
    Rect t = track;
    ClientToScreenRect(&t);
    t = Intersect(t, area);
    device->FillRect(&t, 3, Focused() ? bevel[0] : bevel[1]);
  }
  if (thumb) {
    // The thumb's text is refreshed before the children are painted, so it shows the current
    // position; without the value style it is emptied.
    WCHAR value[16] = {0};
    if (style & kScrollShowsValue) FormatWide(value, 16, u"%d", position);
    thumb->SetText(value);
  }
  for (DWORD i = 0; i < childCount; ++i) children[i]->Paint(clip);
  if (!parent) {
    device->Present();
    device->EndDraw();
  }
  return 1;
}

int ScrollBar::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kMsgCommand) {
    const DWORD from = static_cast<DWORD>(wParam) & 0xFFFF, code = static_cast<DWORD>(wParam) >> 16;
    const std::int32_t before = position;
    // Only clicks on the arrows and a press on the thumb move the bar; the
    // buttons' other notices (focus gained, the arrows' press) do nothing.
    if (from == kScrollFirstArrowId && code == kNotifyClick) {
      if (position > minimum) --position;
      PlaceThumb();
      // At the end of the range an arrow click sends nothing, unlike the arrow keys below, which
      // report even an unchanged position.
      if (position != before) Send(kScrollLineDown);
    } else if (from == kScrollSecondArrowId && code == kNotifyClick) {
      if (position < maximum) ++position;
      PlaceThumb();
      if (position != before) Send(kScrollLineUp);
    } else if (from == kScrollThumbId && code == kNotifyPress) {
      const Point grab = StylusPoint(lParam);
      grabX = grab.x;
      grabY = grab.y;
      // Remembers how far the thumb's edge lies from the stylus, so that the drag moves the thumb
      // from where it was held instead of jumping its edge to the stylus.
      grabOffsetX = thumb->screenRect.left - grab.x;
      grabOffsetY = thumb->screenRect.top - grab.y;
      SetCapture(this);
      PlaceThumb();
    }
    return 0;
  }
  if (message == kMsgKeyUp) {
    const UINT key = static_cast<UINT>(wParam);
    if (key == kKeyEnter || key == kKeyEscape) {
      ReleaseCapture();
      return 1;
    }
    // The keys follow the turned screen: Left and Right work a vertical bar, Up and Down a
    // horizontal one.
    const UINT more = vertical ? kKeyLeft : kKeyUp, less = vertical ? kKeyRight : kKeyDown;
    if (key == more) {
      if (position < maximum) ++position;
      PlaceThumb();
      Send(kScrollLineUp);
    } else if (key == less) {
      if (position > minimum) --position;
      PlaceThumb();
      Send(kScrollLineDown);
    }
    return 1;
  }
  return 0;
}

int ScrollBar::OnStylusDown(WPARAM wParam, LPARAM lParam) {
  Point p = StylusPoint(lParam);
  if (!HitTest(&p)) return 0;
  TrackStylus(&p);
  // A button under the stylus takes the press. Otherwise it fell on the track, and the position
  // moves one page toward that side of the thumb, stopping at the limit.
  if (activeChild) return activeChild->OnStylusDown(wParam, lParam);
  const std::int32_t at = vertical ? p.y : p.x;
  const std::int32_t thumbStart = vertical ? thumb->screenRect.top : thumb->screenRect.left;
  if (at < thumbStart) {
    position = position - page < minimum ? minimum : position - page;
    PlaceThumb();
    Send(kScrollPageDown);
  } else {
    position = position + page > maximum ? maximum : position + page;
    PlaceThumb();
    Send(kScrollPageUp);
  }
  return 0;
}

// The inverse of PlaceThumb while the bar holds the capture. With the bar at 0, length 200,
// buttons of 20 and range 0 to 100, a thumb edge at 90 gives 100 * (90 - 20) / 140 = 50.
int ScrollBar::OnStylusMove(WPARAM wParam, LPARAM lParam) {
  if (captureWindow != this) return Window::OnStylusMove(wParam, lParam);
  const Point p = StylusPoint(lParam);
  const std::int32_t s = buttonSize;
  const std::int32_t start = vertical ? screenRect.top : screenRect.left;
  const std::int32_t end = vertical ? screenRect.bottom : screenRect.right;
  std::int32_t c = vertical ? grabOffsetY + p.y : grabOffsetX + p.x;
  if (c > end - 2 * s) c = end - 2 * s;
  // The lower limit is applied last, so it wins on a bar too short for both.
  if (c < start + s) c = start + s;
  const std::int32_t travel = Travel();
  // A bar too short for its thumb has nowhere to drag it: it stays at min.
  position = travel == 0 ? minimum
                         : static_cast<std::int32_t>(minimum + (static_cast<std::int64_t>(maximum) - minimum) *
                                                                   (c - start - s) / travel);
  PlaceThumb();
  Send(kScrollDragged);
  return 1;
}

int ScrollBar::OnStylusUp(WPARAM wParam, LPARAM lParam) {
  if (captureWindow != this) return Window::OnStylusUp(wParam, lParam);
  // The capture brings the release here and not to the thumb, so its pressed look must be cleared
  // by hand.
  thumb->pressed = 0;
  thumb->Invalidate(0);
  ReleaseCapture();
  Send(kScrollReleased);
  return 1;
}

int ScrollBar::Activate() {
  if (captureWindow == this) ReleaseCapture();
  else SetCapture(this);
  return 1;
}
