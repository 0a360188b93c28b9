/*
 * Draws a title, a tickable box or an arrow glyph, and turns stylus and key input into notices to
 * the parent. Layout caches the title's origin and the box in screen pixels and Paint only reads
 * them, so they fit just the size, font and title they were measured with. The input handlers
 * share one field, pressed: a momentary look for plain and arrow buttons, the lasting tick for a
 * check box. Where a handler notifies the parent, it has already updated pressed, so the parent
 * reads the new state.
 */
#include "engine/ui/push_button.h"

#include "engine/graphics/graphics_device.h"
#include "engine/graphics/texture.h"
#include "platform/strings.h"

PushButton::~PushButton() = default;

int PushButton::Create(GraphicsDevice* targetDevice, Window* parentWindow, const Rect* fractions,
                       const WCHAR* text, DWORD createKind, DWORD createStyle, DWORD createFlags, DWORD createId,
                       DWORD parameter) {
  // kStyleEnabled is added to whatever style the caller passes. If the base creation fails,
  // nothing is laid out and 0 goes back.
  if (!Window::Create(targetDevice, parentWindow, fractions, text, createKind, createStyle | kStyleEnabled,
                      createFlags, createId, parameter))
    return 0;
  Layout();
  return 1;
}

void PushButton::Layout() {
  Window::Layout();
  if (!device) return;
  const std::int32_t lh = LineHeight();
  // The check box side is the line height rounded down to an even number: 21 gives 20.
  const std::int32_t s = lh & ~1;
  std::int32_t w = 0, h = 0;
  device->MeasureTextPixels(font, title, &w, &h, 0);
  const std::int32_t sw = screenRect.right - screenRect.left, sh = screenRect.bottom - screenRect.top;
  textOrigin.y = screenRect.top + (sh - h) / 2 + 1;
  if (!IsCheckBox()) {
    textOrigin.x = (style & kStyleAlignMask) == kStyleAlignLeft ? screenRect.left + lh / 4
                                                                 : screenRect.left + (sw - w) / 2;
    box = screenRect;
    return;
  }
  box.left = screenRect.left + margin.x;
  box.right = box.left + s;
  // Centres the box between the top and bottom margins: height 40, margin 4 and side 20 give (32 -
  // 20) / 2 = 6, so the box starts 10 pixels down.
  box.top = screenRect.top + margin.y + ((screenRect.bottom - (screenRect.top + margin.y) - margin.y) - s) / 2;
  box.bottom = box.top + s;
  // Two box sides from the box's left edge leaves a gap one box wide before the title.
  textOrigin.x = box.left + 2 * s;
}

void PushButton::DrawTitle(std::int32_t x, std::int32_t y, std::uint32_t colour, std::uint32_t background,
                           const Rect* clip) {
  Rect c = *clip;
  device->DrawTextPixels(font, x, y, title, static_cast<std::int32_t>(WideLength(title)), colour, background,
                         secondColour, (flags & kFlagNoBackground) ? 0 : 1, (flags & kFlagShadow) ? 1 : 0, 0, 0, &c,
                         0, 0);
}

// Builds the triangle pixel by pixel from thirds of the height, whatever the direction. Height 30
// gives n = 10 lines of w = 19 pixels; below height 3 there is nothing to draw.
void PushButton::DrawArrow(const Rect* r, DWORD direction, std::uint32_t colour) {
  const std::int32_t H = r->bottom - r->top;
  const std::int32_t n = H / 3;
  const std::int32_t w = 2 * n - 1;
  if (n <= 0) return;
  const std::int32_t half = w / 2;
  const bool rows = direction == kArrowUp || direction == kArrowDown;
  const std::int32_t across = rows ? r->left + ((r->right - r->left) - w) / 2 : r->top + (H - w) / 2;
  for (std::int32_t k = 0; k < n; ++k) {
    std::int32_t line = 0;
    switch (direction) {
      case kArrowUp: line = r->top + n + k; break;
      // Down and right run backwards, because line k = 0 is the tip and must land on the far side.
      case kArrowDown: line = r->top + 2 * n - k; break;
      case kArrowRight: line = r->left + 2 * n - k; break;
      case kArrowLeft: line = r->left + n + k; break;
      default: return;
    }
    for (std::int32_t i = 0; i < w; ++i) {
      // Line k lights 2k + 1 pixels around the middle: with half = 9, k = 0 lights only pixel 9
      // and k = 9 lights all 19. The others are painted too, in bevel[2].
      const bool lit = i >= half - k && i < half - k + 2 * k + 1;
      const std::int32_t a = across + i;
      Rect px = rows ? Rect{a, line, a + 1, line + 1} : Rect{line, a, line + 1, a + 1};
      device->FillRect(&px, 1, lit ? colour : bevel[2]);
    }
  }
}

int PushButton::Paint(const Rect* clip) {
  if (!IsVisible() || !clip || RectEmpty(*clip)) return 1;
  const Rect area = Intersect(*clip, screenRect);
  Rect client;
  GetClientRect(&client);
  ClientToScreenRect(&client);
  // Text stays inside the part being repainted, so a partial repaint never
  // draws a title again over pixels that were not cleared first.
  const Rect textClip = Intersect(client, area);
  const bool focused = Focused();
  if (!(flags & kFlagNoBackground)) {
    device->FillRect(&area, 1, focused ? bevel[1] : bevel[2]);
  } else if ((flags & kFlagBoxPanel) && !(flags & kFlagBright)) {
    Rect panel{box.left + margin.x, box.top + margin.y, box.right - margin.x, box.bottom - margin.y};
    panel = Intersect(panel, *clip);
    device->FillRect(&panel, 5, backgroundColour);
  }
  const DWORD arrow = flags & kFlagArrowMask;
  if (IsCheckBox()) {
    if (!(style & kStyleNoFrame)) DrawRaisedFrame(&screenRect);
    // Focus on a check box shows as swapped text and background colours.
    if (focused) DrawTitle(textOrigin.x, textOrigin.y, backgroundColour, textColour, &textClip);
    else DrawTitle(textOrigin.x, textOrigin.y, textColour, backgroundColour, &textClip);
    if (!(flags & kFlagNoBackground)) device->FillRect(&box, 1, bevel[0]);
    else device->FillRect(&box, 5, secondColour);
    DrawSunkenFrame(&box);
    if (pressed) {
      Rect tick{box.left + border, box.top + border, box.right - border, box.bottom - border};
      device->FillRect(&tick, 1, textColour);
    }
  } else if (pressed) {
    // A pressed button shifts its title or glyph one pixel right and down to look pushed in.
    DrawTitle(textOrigin.x + 1, textOrigin.y + 1, textColour, backgroundColour, &textClip);
    if (!(style & kStyleNoFrame)) DrawSunkenFrame(&box);
    // The mask lets through values up to 15, but only 1 to 4 name a glyph.
    if (arrow >= kArrowUp && arrow <= kArrowLeft) {
      Rect moved{client.left + 1, client.top + 1, client.right + 1, client.bottom + 1};
      DrawArrow(&moved, arrow, textColour);
    }
  } else if (arrow == 0) {
    if (!focused) {
      const std::uint32_t colour = (flags & kFlagBright) ? textColour : ScaleColour(textColour, 0.65f);
      DrawTitle(textOrigin.x, textOrigin.y, colour, backgroundColour, &textClip);
    } else {
      if ((flags & kFlagBright) && image) {
        Rect source{0, 0, ImageWidth(image), ImageHeight(image)};
        device->BlitImage(image, &screenRect, &source, 1);
      }
      DrawTitle(textOrigin.x, textOrigin.y, textColour, backgroundColour, &textClip);
    }
    if (!(style & kStyleNoFrame)) DrawRaisedFrame(&box);
    else if (flags & kFlagBoxPanel) DrawThinFrame(&screenRect);
  } else {
    DrawArrow(&client, arrow, focused ? textColour : ScaleColour(textColour, 0.65f));
  }
  // Children come last so that they lie on top of the button's own drawing.
  for (DWORD i = 0; i < childCount; ++i) children[i]->Paint(clip);
  return 1;
}

// A check box sends the press notice but keeps its tick until the release. The result is 0 even on
// a hit.
int PushButton::OnStylusDown(WPARAM, LPARAM lParam) {
  if (!IsVisible()) return 0;
  Point p = StylusPoint(lParam);
  if (HitTest(&p)) {
    if (!IsCheckBox()) pressed = 1;
    Invalidate(0);
    Notify(kNotifyPress, lParam);
  } else if (!IsCheckBox()) {
    pressed = 0;
  }
  return 0;
}

int PushButton::OnStylusMove(WPARAM, LPARAM lParam) {
  if (!IsVisible()) return 0;
  Point p = StylusPoint(lParam);
  // Sliding off a plain button cancels its pressed look; a tick survives.
  if (!HitTest(&p) && !IsCheckBox()) pressed = 0;
  return 0;
}

// A release inside is the click, whatever pressed held before; one outside sends nothing.
int PushButton::OnStylusUp(WPARAM, LPARAM lParam) {
  if (!IsVisible()) return 0;
  Point p = StylusPoint(lParam);
  if (!HitTest(&p)) return 0;
  pressed = IsCheckBox() ? !pressed : 0;
  Invalidate(0);
  Notify(kNotifyClick, lParam);
  return 1;
}

void PushButton::KillFocus() {
  focus[0] = focus[1] = 0;
  Invalidate(0);
  // Losing focus must not untick a check box, so only the momentary state is cleared.
  if (!IsCheckBox()) pressed = 0;
}

// The key's counterpart of OnStylusUp: same toggle and notice, but no hit test, and lParam is 0 as
// there is no stylus point.
int PushButton::Activate() {
  if (!IsVisible()) return 0;
  pressed = IsCheckBox() ? !pressed : 0;
  Invalidate(0);
  Notify(kNotifyClick, 0);
  return 1;
}
