// A range with two arrow buttons and a draggable thumb that can show the
// value (style 0x20). Vertical with style 0x1. It tells its parent with
// 0x0114 (horizontal) or 0x0115 (vertical), wParam = code | position << 16,
// lParam = the bar. While it holds the capture (activated, or the thumb held)
// it takes the arrow keys.
#pragma once

#include "engine/ui/push_button.h"

constexpr DWORD kScrollVertical = 0x1;
constexpr DWORD kScrollShowsValue = 0x20;

constexpr DWORD kScrollLineDown = 0;  // one step toward min
constexpr DWORD kScrollLineUp = 1;    // one step toward max
constexpr DWORD kScrollPageDown = 2;
constexpr DWORD kScrollPageUp = 3;
constexpr DWORD kScrollReleased = 4;
constexpr DWORD kScrollDragged = 5;

constexpr DWORD kScrollFirstArrowId = 8000;
constexpr DWORD kScrollThumbId = 8001;
constexpr DWORD kScrollSecondArrowId = 8002;

class ScrollBar : public Window {
 public:
  ~ScrollBar() override;
  int Create(GraphicsDevice* device, Window* parent, const Rect* rect, const WCHAR* title, DWORD kind, DWORD style,
             DWORD flags, DWORD id, DWORD initParam) override;
  int Paint(const Rect* clip) override;
  void SetTextColour(std::uint32_t rgb) override;
  void SetBackgroundColour(std::uint32_t rgb) override;
  void SetSecondColour(std::uint32_t rgb) override;
  void SetBevelColours(std::uint32_t b1, std::uint32_t b2, std::uint32_t b3, std::uint32_t b4,
                       std::uint32_t b5) override;
  void Layout() override;
  int OnStylusMove(WPARAM wParam, LPARAM lParam) override;
  int OnStylusDown(WPARAM wParam, LPARAM lParam) override;
  int OnStylusUp(WPARAM wParam, LPARAM lParam) override;
  int HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  int Activate() override;

  std::int32_t GetPos() const { return position; }
  // No range check. Returns the old position.
  std::int32_t SetPos(std::int32_t pos, int redraw);
  void SetRange(std::int32_t min, std::int32_t max, int redraw);
  void PlaceThumb();

  BYTE vertical = 0;
  PushButton* firstArrow = nullptr;
  PushButton* thumb = nullptr;
  PushButton* secondArrow = nullptr;
  Rect track{0, 0, 0, 0};  // client pixels between the arrows
  std::int32_t minimum = 0;
  std::int32_t maximum = 0;
  std::int32_t page = 10;
  std::int32_t position = 0;
  std::int32_t grabX = 0, grabY = 0;
  std::int32_t grabOffsetX = 0, grabOffsetY = 0;
  std::int32_t buttonSize = 0;

 private:
  void Send(DWORD code);
  // Room the thumb moves in: the bar's length less the two arrows and the
  // thumb, never below 0.
  std::int32_t Travel() const;
};
