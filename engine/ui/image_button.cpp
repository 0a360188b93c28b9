/*
 * Draws a picture stretched over a window, with an optional second picture behind it while the
 * button has focus, and reports presses and focus changes to the parent. Layout fixes the
 * picture-to-window scale and, for some styles, the window size; Paint uses both to pick the part
 * of the picture to draw, so a change of image or margin needs a new Layout first. FocusImageRect
 * gives Paint and Invalidate the same rectangle for the focus picture, so what is drawn and what
 * is marked dirty agree.
 */
#include "engine/ui/image_button.h"

#include "engine/graphics/graphics_device.h"
#include "engine/graphics/texture.h"

ImageButton::~ImageButton() = default;

int ImageButton::Create(GraphicsDevice* targetDevice, Window* parentWindow, const Rect* fractions,
                        const WCHAR* text, DWORD createKind, DWORD createStyle, DWORD createFlags, DWORD createId,
                        DWORD parameter) {
  if (!Window::Create(targetDevice, parentWindow, fractions, text, createKind, createStyle, createFlags, createId,
                      parameter))
    return 0;
  Layout();
  return 1;
}

void ImageButton::Layout() {
  Window::Layout();
  if (!image) return;
  if (style & kImageOwnSize) {
    // The margins are added so that the area inside them is the picture's size: a picture 64 wide
    // with a margin of 3 makes the window 70 wide.
    screenRect.right = screenRect.left + ImageWidth(image) + 2 * margin.x;
    screenRect.bottom = screenRect.top + ImageHeight(image) + 2 * margin.y;
    scaleX = scaleY = 1.0f;
  } else if (style & kImageNoScale) {
    scaleX = scaleY = 1.0f;
  } else {
    Rect client;
    GetClientRect(&client);
    // A window with no client area shows the picture unscaled rather than
    // dividing by zero.
    scaleX = client.right > 0 ? static_cast<float>(ImageWidth(image)) / static_cast<float>(client.right) : 1.0f;
    scaleY = client.bottom > 0 ? static_cast<float>(ImageHeight(image)) / static_cast<float>(client.bottom) : 1.0f;
  }
}

Rect ImageButton::FocusImageRect() const {
  const std::int32_t fw = ImageWidth(focusImage), fh = ImageHeight(focusImage);
  // Half the excess goes to each side: a picture 60 wide on a window from 10 to 50 runs from 0 to
  // 60. Callers test focusImage first.
  const std::int32_t left = screenRect.left - (fw - (screenRect.right - screenRect.left)) / 2;
  const std::int32_t top = screenRect.top - (fh - (screenRect.bottom - screenRect.top)) / 2;
  return Rect{left, top, left + fw, top + fh};
}

int ImageButton::Paint(const Rect* clip) {
  if (!IsVisible() || !clip || RectEmpty(*clip)) return 1;
  // Only a window without a parent opens and presents the frame; a child draws into one that is
  // already open.
  if (!parent) device->BeginDraw();
  const Rect area = Intersect(*clip, screenRect);
  // Drawn first, so that the button's own picture lands on top of it.
  if (Focused()) {
    if (!focusImage) {
      DrawThinFrame(&screenRect);
    } else {
      const Rect dest = FocusImageRect();
      const Rect source{0, 0, ImageWidth(focusImage), ImageHeight(focusImage)};
      device->BlitImage(focusImage, &dest, &source, 0);
    }
  }
  // The flag leaves out the picture as well as the plain fill.
  if (!(flags & kFlagNoBackground)) {
    if (!image) {
      device->FillRect(&area, 1, bevel[2]);
    } else {
      Rect dest{screenRect.left + margin.x, screenRect.top + margin.y, screenRect.right - margin.x,
                screenRect.bottom - margin.y};
      dest = Intersect(dest, *clip);
      // The part to draw, from the window's own top-left corner: measured
      // from screenRect, which holds every ancestor's margin (a caption bar
      // above a dialog's controls included).
      const Rect a{area.left - screenRect.left, area.top - screenRect.top, area.right - screenRect.left,
                   area.bottom - screenRect.top};
      const Rect source{static_cast<std::int32_t>(static_cast<float>(a.left) * scaleX),
                        static_cast<std::int32_t>(static_cast<float>(a.top) * scaleY),
                        static_cast<std::int32_t>(static_cast<float>(a.right - 2 * margin.x) * scaleX),
                        static_cast<std::int32_t>(static_cast<float>(a.bottom - 2 * margin.y) * scaleY)};
      device->BlitImage(image, &dest, &source, 1);
    }
  }
  if (flags & kFlagTranslucent) PaintTranslucentPanel(clip);
  if (style & kStyleInset) DrawThinFrame(&screenRect);
  for (DWORD i = 0; i < childCount; ++i) children[i]->Paint(clip);
  if (!parent) {
    device->Present();
    device->EndDraw();
  }
  return 1;
}

int ImageButton::Invalidate(int flag) {
  // The focus picture can overhang the window, so its rectangle is marked even while the button is
  // unfocused.
  dirty = focusImage ? FocusImageRect() : screenRect;
  if (parent) parent->InvalidateRect(&dirty, flag);
  return 1;
}

int ImageButton::OnStylusDown(WPARAM, LPARAM lParam) {
  Point p = StylusPoint(lParam);
  if (IsVisible() && HitTest(&p)) {
    Invalidate(0);
    Notify(0, lParam);
  }
  return 0;
}

int ImageButton::SetFocus(Window* previous, int ignored) {
  Window::SetFocus(previous, ignored);
  Notify(kNotifyFocus, 0);
  return 1;
}

void ImageButton::KillFocus() {
  Window::KillFocus();
  Notify(kNotifyFocusLost, 0);
}

int ImageButton::Activate() {
  Invalidate(0);
  Notify(0, 0);
  return 1;
}
