/*
 * Implements the window tree that the controls build on: position, colours, painting, stylus
 * routing, focus and ownership of children. Layout turns the parent-relative rect into screenRect,
 * and painting, hit tests and invalidation then work in screen coordinates. Stylus input runs down
 * the tree through the capture window or the active child, while commands and dirty rectangles
 * climb towards the root. Create must run before the colour setters and painting, since they use
 * the device without a check.
 */
#include "engine/ui/window.h"

#include <cstring>

#include "engine/graphics/font.h"
#include "engine/graphics/graphics_device.h"
#include "engine/graphics/texture.h"
#include "platform/strings.h"

// Right and bottom are exclusive, so a rectangle with left 5 and right 5 is empty, and so is an
// inverted one.
bool RectEmpty(const Rect& r) { return r.left >= r.right || r.top >= r.bottom; }

// Rectangles that do not meet give an inverted result, not a zero one: 0..10 and 20..30 give left
// 20 and right 10. Test it with RectEmpty before using its width.
Rect Intersect(const Rect& a, const Rect& b) {
  Rect r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top, a.right < b.right ? a.right : b.right,
         a.bottom < b.bottom ? a.bottom : b.bottom};
  return r;
}

Window::Window() { title[0] = 0; }

// Children are deleted with their parent, so they must come from new and must not be deleted
// elsewhere while still listed. The font and images go back through the device, which is null if
// Create never succeeded.
Window::~Window() {
  for (DWORD i = 0; i < childCount; ++i) delete children[i];
  delete[] children;
  children = nullptr;
  childCount = 0;
  if (device) {
    device->ReleaseFont(font);
    device->ReleaseImage(image);
    device->ReleaseImage(focusImage);
  }
}

// Fails only on a null device, before anything has changed. Layout comes last because it reads the
// rect, style, kind, parent and font set above it.
int Window::Create(GraphicsDevice* targetDevice, Window* parentWindow, const Rect* fractions, const WCHAR* text,
                   DWORD createKind, DWORD createStyle, DWORD createFlags, DWORD createId, DWORD parameter) {
  if (targetDevice == nullptr) return 0;
  device = targetDevice;
  parent = parentWindow;
  kind = createKind;
  if (fractions) {
    device->ScreenRectToPixels(&rect, fractions);
    // Clearing the lowest bit rounds each edge down to an even pixel: 101 becomes 100. Null
    // fractions leave rect as it was.
    rect.left &= ~1;
    rect.top &= ~1;
    rect.right &= ~1;
    rect.bottom &= ~1;
  }
  WideCopyBounded(title, kTitleCapacity, text ? text : u"");
  style = createStyle;
  flags = createFlags;
  id = createId;
  initParam = parameter;
  if (parent) {
    // From here the parent owns this window and will delete it. GetFont adds a reference, which
    // the destructor gives back.
    parent->AddChild(this);
    font = parent->GetFont();
  } else {
    font = device->DefaultFont();
  }
  // The colour fields hold RGB until this point and device pixels afterwards. A second Create on
  // the same object would convert values that are already pixels.
  textColour = device->RgbToPixel(textColour);
  backgroundColour = device->RgbToPixel(backgroundColour);
  thirdColour = device->RgbToPixel(thirdColour);
  secondColour = device->RgbToPixel(secondColour);
  for (std::uint32_t& b : bevel) b = device->RgbToPixel(b);
  Layout();
  return 1;
}

std::int32_t Window::LineHeight() const { return font ? font->Height() : 0; }

// Recomputes margin, screenRect and the text origin from rect, style, border and font, so it has
// to run after a change to one of them. Being virtual, it also lets a control refresh its own
// measurements.
void Window::Layout() {
  std::int32_t cx = 0, cy = 0;
  if ((style & kStyleCentre) && kind == 0) {
    Rect area{0, 0, device ? device->longSide : 0, device ? device->shortSide : 0};
    if (parent) parent->GetClientRect(&area);
    // A window 200 wide in an area 320 wide gets cx = (320 - 200) / 2 = 60. This is added to the
    // position that rect already gives.
    cx = ((area.right - area.left) - (rect.right - rect.left)) / 2;
    cy = ((area.bottom - area.top) - (rect.bottom - rect.top)) / 2;
  }
  // The margin is rebuilt from zero before ClientToScreenRect below, which adds it in. With border
  // 4, an inset window gets a margin of 1.
  margin = Point{0, 0};
  if (style & kStyleInset) margin.x = margin.y = border >> 2;
  const std::int32_t lh = LineHeight();
  // The caption style is two bits, one of them the inset bit, so both must be compared. Line
  // height 16 and border 4 give 16 + 8 + 1 = 25, leaving room for the caption bar above the client
  // area.
  if ((style & kStyleCaption) == kStyleCaption) margin.y = lh + 2 * border + margin.y;
  Rect r{0, 0, rect.right - rect.left, rect.bottom - rect.top};
  ClientToScreenRect(&r);
  // The conversion produced the client origin, which lies inside the margin. Taking the margin off
  // again gives the outer corner, and the centring shift is added in the same step.
  r.left += cx - margin.x;
  r.right += cx - margin.x;
  r.top += cy - margin.y;
  r.bottom += cy - margin.y;
  screenRect = r;
  textOrigin = Point{screenRect.left + (lh >> 2), screenRect.top + (lh >> 2)};
  if (style & kStyleInset) {
    textOrigin.x += 4;
    textOrigin.y += 4;
  }
  Invalidate(0);
}

// Recurses to the root first, then adds the offset and margin of every window on the way back. A
// point at x 0 in a child with left 10 and no margin, inside a root with left 20 and margin 1,
// ends at 31.
void Window::ClientToScreen(Point* p) {
  if (parent) parent->ClientToScreen(p);
  p->x += rect.left + margin.x;
  p->y += rect.top + margin.y;
}

void Window::ClientToScreenRect(Rect* r) {
  Point a{r->left, r->top}, b{r->right, r->bottom};
  ClientToScreen(&a);
  ClientToScreen(&b);
  *r = Rect{a.x, a.y, b.x, b.y};
}

void Window::ScreenToClient(Point* p) {
  if (parent) parent->ScreenToClient(p);
  p->x -= rect.left;
  p->y -= rect.top;
}

void Window::ScreenToClientRect(Rect* r) {
  Point a{r->left, r->top}, b{r->right, r->bottom};
  ScreenToClient(&a);
  ScreenToClient(&b);
  *r = Rect{a.x, a.y, b.x, b.y};
}

// The margin is taken off at both sides: a height of 200 with margin 25 leaves a client height of
// 150.
void Window::GetClientRect(Rect* out) {
  *out = Rect{0, 0, rect.right - rect.left - 2 * margin.x, rect.bottom - rect.top - 2 * margin.y};
}

void Window::GetWindowRect(Rect* out) { *out = rect; }

bool Window::IsVisible() { return (style & kStyleVisible) != 0; }

void Window::GetText(WCHAR* destination, std::size_t capacity) {
  if (destination) WideCopyBounded(destination, capacity, title);
}

// Runs Layout because a control may measure its title there, as TextLabel does. Null text clears
// the title.
void Window::SetText(const WCHAR* text) {
  WideCopyBounded(title, kTitleCapacity, text ? text : u"");
  Layout();
}

// Adds a reference for the caller, who has to release it or hand it on.
Font* Window::GetFont() {
  if (font) font->AddRef();
  return font;
}

int Window::SetFontByName(const WCHAR* name, const WCHAR* folder, const WCHAR* archive) {
  Font* f = device ? device->GetFont(name, folder, archive) : nullptr;
  if (!f) return 0;
  SetFont(f);
  return 1;
}

// Takes over the caller's reference: the old font is released and the new one is stored without
// AddRef. SetImage and SetFocusImage treat textures in the same way.
void Window::SetFont(Font* newFont) {
  if (font) font->Release();
  font = newFont;
  Layout();
}

void Window::SetTextColour(std::uint32_t rgb) { textColour = device->RgbToPixel(rgb); }
void Window::SetBackgroundColour(std::uint32_t rgb) { backgroundColour = device->RgbToPixel(rgb); }
void Window::SetSecondColour(std::uint32_t rgb) { secondColour = device->RgbToPixel(rgb); }
void Window::SetThirdColour(std::uint32_t rgb) { thirdColour = device->RgbToPixel(rgb); }
void Window::SetBevelColours(std::uint32_t b1, std::uint32_t b2, std::uint32_t b3, std::uint32_t b4,
                             std::uint32_t b5) {
  const std::uint32_t rgb[5] = {b1, b2, b3, b4, b5};
  for (int i = 0; i < 5; ++i) bevel[i] = device->RgbToPixel(rgb[i]);
}
void Window::GetTextColour(std::uint32_t* rgb) { *rgb = device->PixelToRgb(textColour); }
void Window::GetBackgroundColour(std::uint32_t* rgb) { *rgb = device->PixelToRgb(backgroundColour); }
void Window::GetSecondColour(std::uint32_t* rgb) { *rgb = device->PixelToRgb(secondColour); }
void Window::GetThirdColour(std::uint32_t* rgb) { *rgb = device->PixelToRgb(thirdColour); }
// Null outputs are skipped, so a caller can ask for just some of the five colours.
void Window::GetBevelColours(std::uint32_t* b1, std::uint32_t* b2, std::uint32_t* b3, std::uint32_t* b4,
                             std::uint32_t* b5) {
  std::uint32_t* out[5] = {b1, b2, b3, b4, b5};
  for (int i = 0; i < 5; ++i)
    if (out[i]) *out[i] = device->PixelToRgb(bevel[i]);
}

// Each child copies from this window in turn, so the colours spread through the whole subtree.
// With null or itself as the source, a window keeps its colours and just passes them down. Values
// are copied as device pixels, without conversion.
void Window::CopyColours(Window* other) {
  if (other && other != this) {
    textColour = other->textColour;
    backgroundColour = other->backgroundColour;
    secondColour = other->secondColour;
    std::memcpy(bevel, other->bevel, sizeof bevel);
  }
  for (DWORD i = 0; i < childCount; ++i) children[i]->CopyColours(this);
  Layout();
}

void Window::CopyFont(Window* other) {
  if (other && other != this) font = other->font;
  for (DWORD i = 0; i < childCount; ++i) children[i]->CopyFont(this);
  Layout();
}

// A failed load returns 0 and keeps the present image.
int Window::LoadImage(const WCHAR* name, const WCHAR* folder, const WCHAR* archive, int format, BYTE orient) {
  Texture* t = device ? device->GetImage(name, folder, archive, format, orient) : nullptr;
  if (!t) return 0;
  SetImage(t);
  return 1;
}

void Window::SetImage(Texture* texture) {
  if (image) image->Release();
  image = texture;
  Layout();
}

void Window::SetFocusImage(Texture* texture) {
  if (focusImage) focusImage->Release();
  focusImage = texture;
  Layout();
}

// The new position must be laid out before the children are touched, because their screen
// rectangles are summed through this window. Each child is then moved to the rect it already has,
// which makes it and its own children lay themselves out again.
void Window::Move(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, int repaint) {
  rect = Rect{x, y, x + width, y + height};
  Layout();
  for (DWORD i = 0; i < childCount; ++i) {
    Window* c = children[i];
    c->Move(c->rect.left, c->rect.top, c->rect.right - c->rect.left, c->rect.bottom - c->rect.top, 0);
  }
  Invalidate(0);
  if (repaint) Update();
}

// Treats the pixel as 5-6-5 bits and scales the channels separately, dropping fractions: 0xFFFF at
// 0.5 gives 15, 31 and 15, which is 0x7BEF. The factor must lie between 0 and 1, since a channel
// that outgrows its bits would run into its neighbour.
std::uint32_t Window::ScaleColour(std::uint32_t pixel, float factor) {
  std::uint32_t red = (pixel >> 11) & 0x1F, green = (pixel >> 5) & 0x3F, blue = pixel & 0x1F;
  red = static_cast<std::uint32_t>(static_cast<float>(red) * factor);
  green = static_cast<std::uint32_t>(static_cast<float>(green) * factor);
  blue = static_cast<std::uint32_t>(static_cast<float>(blue) * factor);
  return (red << 6 | green) << 5 | blue;
}

// Replaces this window's dirty area with its whole screen rectangle, while the ancestors only grow
// theirs to cover it.
int Window::Invalidate(int flag) {
  dirty = screenRect;
  if (parent) parent->InvalidateRect(&dirty, flag);
  return 1;
}

// Grows dirty to the bounding box of the old area and r, then passes the grown box upwards. A null
// r adds nothing here but still reports the present area to the parent.
int Window::InvalidateRect(const Rect* r, int flag) {
  if (r) {
    if (r->left < dirty.left) dirty.left = r->left;
    if (r->top < dirty.top) dirty.top = r->top;
    if (r->right > dirty.right) dirty.right = r->right;
    if (r->bottom > dirty.bottom) dirty.bottom = r->bottom;
  }
  if (parent) parent->InvalidateRect(&dirty, flag);
  return 1;
}

int Window::Validate() { return 1; }
int Window::Update() { return 1; }

// Command 0 hides and 5 shows; other values leave the visibility alone and merely lay the window
// out again.
int Window::Show(int command) {
  if (command == 0) style &= ~kStyleVisible;
  if (command == 5) style |= kStyleVisible;
  Layout();
  return 1;
}

// A loaded size of 0 counts as unset and falls back to the stored width.
std::int32_t ImageWidth(const Texture* t) { return t->loadedWidth ? t->loadedWidth : t->width; }
std::int32_t ImageHeight(const Texture* t) { return t->loadedHeight ? t->loadedHeight : t->height; }

// Border 4 gives an outer and an inner ring, each 2 pixels wide. The shades are 1-based bevel
// numbers, with 1 and 2 at the top and left and 4 and 5 at the bottom and right. Later bands
// overwrite the corners they share with earlier ones, so the order of the table shows in the
// picture.
void Window::DrawRaisedFrame(const Rect* r) {
  const std::int32_t b = border, h = border / 2, l = r->left, t = r->top, rt = r->right, bm = r->bottom;
  const Rect bands[8] = {{l, t, rt, t + h},           {l + h, t + h, rt - h, t + b}, {l, t, l + h, bm},
                         {l + h, t + h, l + b, bm - h}, {l + h, bm - b, rt - h, bm - h}, {l, bm - h, rt, bm},
                         {rt - b, t + h, rt - h, bm - h}, {rt - h, t, rt, bm}};
  const int shade[8] = {1, 2, 1, 2, 4, 5, 4, 5};
  for (int i = 0; i < 8; ++i) device->FillRect(&bands[i], 1, bevel[shade[i] - 1]);
}

// The same bands as the raised frame with each shade s replaced by 6 - s, so light and dark change
// sides and the middle looks pressed in.
void Window::DrawSunkenFrame(const Rect* r) {
  const std::int32_t b = border, h = border / 2, l = r->left, t = r->top, rt = r->right, bm = r->bottom;
  const Rect bands[8] = {{l, t, rt, t + h},           {l + h, t + h, rt - h, t + b}, {l, t, l + h, bm},
                         {l + h, t + h, l + b, bm - h}, {l + h, bm - b, rt - h, bm - h}, {l, bm - h, rt, bm},
                         {rt - b, t + h, rt - h, bm - h}, {rt - h, t, rt, bm}};
  const int shade[8] = {5, 4, 5, 4, 2, 1, 2, 1};
  for (int i = 0; i < 8; ++i) device->FillRect(&bands[i], 1, bevel[shade[i] - 1]);
}

// The side bands stop between the top and bottom bands, so corners are not filled twice. This
// matters because fill mode 5 is the blending one used by PaintTranslucentPanel.
void Window::DrawThinFrame(const Rect* r) {
  const std::int32_t h = border / 2, l = r->left, t = r->top, rt = r->right, bm = r->bottom;
  const Rect bands[4] = {{l, t, rt, t + h}, {l, t + h, l + h, bm - h}, {l, bm - h, rt, bm}, {rt - h, t + h, rt, bm - h}};
  for (const Rect& band : bands) device->FillRect(&band, 5, bevel[0]);
}

void Window::PaintTranslucentPanel(const Rect* clip) {
  Rect r{screenRect.left + margin.x, screenRect.top + margin.y, screenRect.right - margin.x,
         screenRect.bottom - margin.y};
  r = Intersect(r, *clip);
  device->FillRect(&r, 5, backgroundColour);
}

// Paints from back to front: background, frame or caption, then children. A hidden window returns
// before its children, so they vanish with it.
int Window::Paint(const Rect* clip) {
  if (!clip || RectEmpty(*clip) || !IsVisible()) return 1;
  const Rect area = Intersect(*clip, screenRect);
  if (!RectEmpty(area)) {
    if (kind != 3) {
      if (!(flags & kFlagNoBackground)) {
        if (image) {
          // The image is fixed to the window's top left corner, so a partial repaint copies the
          // matching part: with the window at 40 and the area starting at 60, the source starts at
          // 20.
          Rect source{area.left - screenRect.left, area.top - screenRect.top, area.right - screenRect.left,
                      area.bottom - screenRect.top};
          if (source.right > ImageWidth(image)) source.right = ImageWidth(image);
          if (source.bottom > ImageHeight(image)) source.bottom = ImageHeight(image);
          // An area wholly beyond the image's edge has nothing to copy.
          if (!RectEmpty(source)) device->BlitImage(image, &area, &source, 1);
        } else {
          device->FillRect(&area, 1, bevel[2]);
        }
      } else if (flags & kFlagTranslucent) {
        PaintTranslucentPanel(clip);
      }
    }
    // The caption test must come first, since its two bits also satisfy the inset and raised tests
    // below.
    if ((style & kStyleCaption) == kStyleCaption) {
      DrawRaisedFrame(&screenRect);
      const std::int32_t b = border;
      // The bar lies inside the frame and is 2 * border plus a line high: 24 pixels for border 4
      // and line height 16.
      Rect bar{screenRect.left + b, screenRect.top + b, screenRect.right - b, screenRect.top + 3 * b + LineHeight()};
      bar = Intersect(bar, screenRect);
      // The whole bar is filled again on every paint, so its title is drawn whole too.
      device->FillRect(&bar, 1, backgroundColour);
      Rect textClip = bar;
      device->DrawTextPixels(font, textOrigin.x, textOrigin.y, title, static_cast<std::int32_t>(WideLength(title)),
                             textColour, backgroundColour, secondColour, 0, 0, 0, 0, &textClip, 0, 0);
    } else if (style & kStyleInset) {
      DrawThinFrame(&screenRect);
    } else if (style & (kStyleRaised2 | kStyleRaised)) {
      DrawRaisedFrame(&screenRect);
    }
    // The active child is held back and painted last, so it lies on top of siblings that overlap
    // it.
    for (DWORD i = 0; i < childCount; ++i)
      if (children[i] != activeChild) children[i]->Paint(clip);
    if (activeChild) activeChild->Paint(clip);
  }
  // Leaves dirty inverted, which makes it neutral for InvalidateRect: after 100..0, adding 20..40
  // gives exactly 20..40.
  dirty = Rect{screenRect.right, screenRect.bottom, screenRect.left, screenRect.top};
  return 1;
}

// Moves count only while bit 0 of wParam is set, the pressed state in native mouse messages. A
// capture window receives the message directly, even when the point lies outside it.
int Window::OnStylusMove(WPARAM wParam, LPARAM lParam) {
  if (!(wParam & 1)) return 0;
  if (captureWindow && captureWindow != this) return captureWindow->OnStylusMove(wParam, lParam);
  Point p = StylusPoint(lParam);
  if (HitTest(&p)) {
    TrackStylus(&p);
    if (activeChild) return activeChild->OnStylusMove(wParam, lParam);
  }
  return 0;
}

int Window::OnStylusDown(WPARAM wParam, LPARAM lParam) {
  if (captureWindow && captureWindow != this) return captureWindow->OnStylusDown(wParam, lParam);
  Point p = StylusPoint(lParam);
  if (HitTest(&p)) {
    TrackStylus(&p);
    if (activeChild) return activeChild->OnStylusDown(wParam, lParam);
  }
  return 0;
}

int Window::OnStylusUp(WPARAM wParam, LPARAM lParam) {
  // Unlike the down and move handlers, a window that holds the capture itself stops here and does
  // not look for a child.
  if (captureWindow) {
    if (captureWindow != this) return captureWindow->OnStylusUp(wParam, lParam);
    return 0;
  }
  Point p = StylusPoint(lParam);
  if (HitTest(&p)) {
    TrackStylus(&p);
    if (activeChild) return activeChild->OnStylusUp(wParam, lParam);
  }
  return 0;
}

// The active child stays active while the point is inside it, even under an overlapping sibling.
// Otherwise the last visible hit wins, which among overlapping children is the one painted later.
// The old child loses the focus, but the new one is not given it here.
void Window::TrackStylus(const Point* p) {
  Window* old = activeChild;
  if (!activeChild || !activeChild->HitTest(p)) {
    activeChild = nullptr;
    for (DWORD i = 0; i < childCount; ++i)
      if (children[i]->IsVisible() && children[i]->HitTest(p)) activeChild = children[i];
  }
  if (old && old != activeChild) old->KillFocus();
}

// By default a message climbs until some window overrides this method; at the root it ends with 0.
int Window::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return parent ? parent->HandleMessage(message, wParam, lParam) : 0;
}

// Records the window here and in all ancestors, so input entering at the root is sent straight to
// it. ReleaseCapture clears the same chain.
int Window::SetCapture(Window* window) {
  captureWindow = window;
  if (parent) parent->SetCapture(window);
  return 1;
}

int Window::ReleaseCapture() {
  captureWindow = nullptr;
  if (parent) parent->ReleaseCapture();
  return 0;
}

int Window::RemoveChild(Window* child) {
  for (DWORD i = 0; i < childCount; ++i) {
    if (children[i] != child) continue;
    // Closes the gap so that the order of the others, and with it their painting order, is kept.
    // The array itself does not shrink.
    for (DWORD j = i + 1; j < childCount; ++j) children[j - 1] = children[j];
    --childCount;
    // No pointer may outlive the child or anything inside it: drop them as the
    // active or the capture window.
    if (activeChild && child->Contains(activeChild)) activeChild = nullptr;
    // These checks must come before the delete, as Contains compares against the child and follows
    // parent links inside it. ReleaseCapture also clears the pointer in the ancestors.
    if (captureWindow && child->Contains(captureWindow)) ReleaseCapture();
    delete child;
    Invalidate(1);
    return 1;
  }
  return 0;
}

// Climbs from w through its parents, so the cost is the depth of the tree. Null gives false.
bool Window::Contains(const Window* w) const {
  for (; w; w = w->parent)
    if (w == this) return true;
  return false;
}

// Marks the whole subtree as focused. The children report kNotifyFocus first, each under its own
// id, and this window reports afterwards.
int Window::SetFocus(Window* previous, int) {
  focus[0] = focus[1] = 1;
  if (previous) previous->KillFocus();
  for (DWORD i = 0; i < childCount; ++i) children[i]->SetFocus(nullptr, 0);
  if (parent) parent->HandleMessage(kMsgCommand, CommandParam(id, kNotifyFocus), 0);
  Invalidate(0);
  return 1;
}

void Window::KillFocus() {
  focus[0] = focus[1] = 0;
  for (DWORD i = 0; i < childCount; ++i) children[i]->KillFocus();
  Invalidate(0);
}

int Window::Close() { return 1; }

// Right and bottom count as inside here, unlike in RectEmpty, so two windows that share an edge
// both report a hit there.
bool Window::HitTest(const Point* p) {
  return p->x >= screenRect.left && p->x <= screenRect.right && p->y >= screenRect.top && p->y <= screenRect.bottom;
}

int Window::Activate() {
  Invalidate(0);
  return 1;
}

// Takes ownership of the child. It must be added once only, or the destructor would delete it
// twice.
void Window::AddChild(Window* child) {
  Window** grown = new Window*[childCount + 1];
  for (DWORD i = 0; i < childCount; ++i) grown[i] = children[i];
  grown[childCount] = child;
  delete[] children;
  children = grown;
  ++childCount;
}

// Searches direct children only; where ids repeat, the one added first is returned.
Window* Window::FindChild(DWORD childId) {
  for (DWORD i = 0; i < childCount; ++i)
    if (children[i]->id == childId) return children[i];
  return nullptr;
}

// Goes through this window's own HandleMessage, so an override sees the command before the parent
// does. Id 5 with code 6 is packed as 0x60005.
void Window::Notify(DWORD code, LPARAM lParam) { HandleMessage(kMsgCommand, CommandParam(id, code), lParam); }
