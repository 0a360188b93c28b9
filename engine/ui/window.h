// The game's own windows: every dialog, control and screen is a Window, a
// record with a rectangle, colours, a font, optional images, a title, owned
// children and a dirty rectangle, drawn in software through the graphics
// device. Windows exchange native-style messages (message, wParam, lParam);
// a control tells its parent what happened with HandleMessage(0x0111,
// id | code << 16, lParam).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/graphics/rect.h"
#include "platform/types.h"

class Font;
class GraphicsDevice;
class InputEventSource;
class Texture;

// Style bits.
constexpr DWORD kStyleSorted = 0x2;          // lists insert items in order
constexpr DWORD kStyleCentre = 0x800;        // centred in the parent (kind 0 only)
constexpr DWORD kStyleEnabled = 0x10000;     // may take the focus when a dialog starts
constexpr DWORD kStyleRaised = 0x40000;
constexpr DWORD kStyleRaised2 = 0x400000;
constexpr DWORD kStyleInset = 0x800000;      // thin frame, margins border / 4
constexpr DWORD kStyleCaption = 0xC00000;    // raised frame and a caption bar
constexpr DWORD kStyleVisible = 0x10000000;

// Flag bits.
constexpr DWORD kFlagNoBackground = 0x20;
constexpr DWORD kFlagOwnKeys = 0x10000;      // takes Enter and the arrows itself
constexpr DWORD kFlagTranslucent = 0x80000;  // with kFlagNoBackground: translucent panel
constexpr DWORD kFlagInitialFocus = 0x100000;

// Messages the windows exchange.
constexpr UINT kMsgPaint = 0x000F;
constexpr UINT kMsgKeyDown = 0x0100;
constexpr UINT kMsgKeyUp = 0x0101;
constexpr UINT kMsgInitialise = 0x0110;
constexpr UINT kMsgCommand = 0x0111;
constexpr UINT kMsgHScroll = 0x0114;
constexpr UINT kMsgVScroll = 0x0115;
constexpr UINT kMsgStylusMove = 0x0200;
constexpr UINT kMsgStylusDown = 0x0201;
constexpr UINT kMsgStylusUp = 0x0202;

// Keys.
constexpr UINT kKeyEnter = 0x0D;
constexpr UINT kKeyEscape = 0x1B;  // Back
constexpr UINT kKeyLeft = 0x25;
constexpr UINT kKeyUp = 0x26;
constexpr UINT kKeyRight = 0x27;
constexpr UINT kKeyDown = 0x28;
constexpr UINT kKeyHome = 0x5B;

// Notification code of every window: the focus was gained.
constexpr DWORD kNotifyFocus = 6;

constexpr int kTitleCapacity = 1024;

struct Point {
  std::int32_t x, y;
};

// A command notification's wParam.
inline WPARAM CommandParam(DWORD id, DWORD code) { return static_cast<WPARAM>((id & 0xFFFF) | (code << 16)); }
// A stylus message's point, x | y << 16.
inline Point StylusPoint(LPARAM lParam) {
  DWORD v = static_cast<DWORD>(lParam);
  return Point{static_cast<std::int32_t>(v & 0xFFFF), static_cast<std::int32_t>(v >> 16)};
}
inline LPARAM PackPoint(std::int32_t x, std::int32_t y) {
  return static_cast<LPARAM>((static_cast<DWORD>(x) & 0xFFFF) | ((static_cast<DWORD>(y) & 0xFFFF) << 16));
}

class Window {
 public:
  Window();
  // The virtual operations, in their fixed order (the destructor is the first).
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // rect is in 16.16 fractions of the screen. Returns 1.
  virtual int Create(GraphicsDevice* device, Window* parent, const Rect* rect, const WCHAR* title, DWORD kind,
                     DWORD style, DWORD flags, DWORD id, DWORD initParam);
  virtual int Paint(const Rect* clip);
  virtual std::uint32_t ScaleColour(std::uint32_t pixel, float factor);
  virtual int Invalidate(int flag);
  virtual int InvalidateRect(const Rect* rect, int flag);
  virtual int Validate();
  virtual int Update();
  virtual int Show(int command);
  virtual void ClientToScreenRect(Rect* rect);
  virtual void ClientToScreen(Point* point);
  virtual void ScreenToClientRect(Rect* rect);
  virtual void ScreenToClient(Point* point);
  virtual void GetClientRect(Rect* out);
  virtual void GetWindowRect(Rect* out);
  virtual bool IsVisible();
  // Copies the title into destination, at most capacity - 1 units, terminated.
  virtual void GetText(WCHAR* destination, std::size_t capacity);
  // Longer titles are cut at 1023 units.
  virtual void SetText(const WCHAR* text);
  virtual Font* GetFont();
  virtual int SetFontByName(const WCHAR* name, const WCHAR* folder, const WCHAR* archive);
  virtual void SetFont(Font* newFont);
  virtual void SetTextColour(std::uint32_t rgb);
  virtual void SetBackgroundColour(std::uint32_t rgb);
  virtual void SetSecondColour(std::uint32_t rgb);
  virtual void SetThirdColour(std::uint32_t rgb);
  virtual void SetBevelColours(std::uint32_t b1, std::uint32_t b2, std::uint32_t b3, std::uint32_t b4,
                               std::uint32_t b5);
  virtual void GetTextColour(std::uint32_t* rgb);
  virtual void GetBackgroundColour(std::uint32_t* rgb);
  virtual void GetSecondColour(std::uint32_t* rgb);
  virtual void GetThirdColour(std::uint32_t* rgb);
  virtual void GetBevelColours(std::uint32_t* b1, std::uint32_t* b2, std::uint32_t* b3, std::uint32_t* b4,
                               std::uint32_t* b5);
  virtual void CopyColours(Window* other);
  virtual void CopyFont(Window* other);
  virtual int LoadImage(const WCHAR* name, const WCHAR* folder, const WCHAR* archive, int format, BYTE orient);
  virtual void SetImage(Texture* texture);
  virtual void SetFocusImage(Texture* texture);
  virtual void Move(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, int repaint);
  virtual void Layout();
  virtual int OnStylusMove(WPARAM wParam, LPARAM lParam);
  virtual int OnStylusDown(WPARAM wParam, LPARAM lParam);
  virtual int OnStylusUp(WPARAM wParam, LPARAM lParam);
  virtual int HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  virtual int SetCapture(Window* window);
  virtual int ReleaseCapture();
  virtual int RemoveChild(Window* child);
  virtual int SetFocus(Window* previous, int ignored);
  virtual void KillFocus();
  virtual int Close();
  virtual bool HitTest(const Point* point);
  virtual int Activate();

  void AddChild(Window* child);
  Window* FindChild(DWORD childId);
  // True for this window and every window inside it.
  bool Contains(const Window* w) const;
  void TrackStylus(const Point* point);

  // Helpers of the controls.
  // The font's line height (0 without a font).
  std::int32_t LineHeight() const;
  bool Focused() const { return focus[1] != 0; }
  // Frames drawn with the bevel colours on a screen rectangle.
  void DrawRaisedFrame(const Rect* r);
  void DrawSunkenFrame(const Rect* r);
  void DrawThinFrame(const Rect* r);
  // The screen rect shrunk by the margins, within clip, blended with the
  // background colour.
  void PaintTranslucentPanel(const Rect* clip);
  // Sends HandleMessage(0x0111, id | code << 16, lParam) through this window.
  void Notify(DWORD code, LPARAM lParam);

  // The record.
  std::int32_t border = 4;
  DWORD kind = 0;
  GraphicsDevice* device = nullptr;
  InputEventSource* eventSource = nullptr;
  Window* parent = nullptr;
  Rect rect{0, 0, 0, 0};
  Rect screenRect{0, 0, 0, 0};
  Point textOrigin{0, 0};
  Point margin{0, 0};
  Rect dirty{0, 0, 0, 0};
  WCHAR title[kTitleCapacity];
  DWORD style = 0;
  DWORD flags = 0;
  DWORD id = 0;
  DWORD initParam = 0;
  DWORD childCount = 0;
  Window** children = nullptr;
  Window* activeChild = nullptr;
  Window* captureWindow = nullptr;
  BYTE focus[2] = {0, 0};
  Window* up = nullptr;
  Window* down = nullptr;
  Window* left = nullptr;
  Window* right = nullptr;
  Font* font = nullptr;
  Texture* image = nullptr;
  Texture* focusImage = nullptr;
  std::uint32_t textColour = 0x000000;
  std::uint32_t backgroundColour = 0xD3D3D3;
  std::uint32_t secondColour = 0x000000;
  std::uint32_t thirdColour = 0x00006B;
  std::uint32_t bevel[5] = {0xFFFFFF, 0xE0E0E0, 0xD3D3D3, 0x7F7F7F, 0x3F3F3F};
};

// Rectangle helpers.
bool RectEmpty(const Rect& r);
// The common part of a and b (empty when they do not meet).
Rect Intersect(const Rect& a, const Rect& b);
// Logical size of an image (as loaded, before any turn for the display).
std::int32_t ImageWidth(const Texture* t);
std::int32_t ImageHeight(const Texture* t);
