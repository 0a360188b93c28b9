// A caption followed by one item of a list, stepped with the key releases it
// is handed (while it holds the capture, toggled by activation, or forwarded by
// its dialog): Up the next item, Down the one before, Enter chooses (never
// toggling the capture), Left or Right let go. It tells its parent
// 0x0111 with id | code << 16: 1 moved, 2 Enter, 4 focus gained, 5 let go or
// focus lost.
#pragma once

#include "engine/ui/item_list.h"
#include "engine/ui/window.h"

constexpr DWORD kSpinPlainTitle = 0x200;  // flag: title never dimmed; the image behind it when focused

class SpinSelector : public Window {
 public:
  SpinSelector();
  ~SpinSelector() override;
  int Create(GraphicsDevice* device, Window* parent, const Rect* rect, const WCHAR* title, DWORD kind, DWORD style,
             DWORD flags, DWORD id, DWORD initParam) override;
  int Paint(const Rect* clip) override;
  void Layout() override;
  int OnStylusUp(WPARAM wParam, LPARAM lParam) override;
  int HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  int SetFocus(Window* previous, int ignored) override;
  void KillFocus() override;
  int Activate() override;

  std::int32_t AddItem(const WCHAR* text);
  std::int32_t SetItemData(std::int32_t index, DWORD data);
  DWORD GetItemData(std::int32_t index) const { return items.Valid(index) ? items.items[index].data : 0; }
  // -1 for a negative index; otherwise stores an index below the count and
  // returns the old one.
  std::int32_t SetIndex(std::int32_t index);
  std::int32_t GetIndex() const { return index; }
  std::int32_t GetCount() const { return items.count; }
  void SetTextInset(std::int32_t x, std::int32_t y) {
    insetX = x;
    insetY = y;
  }
  void SetUnsortedCount(std::int32_t n) { unsortedCount = n; }

  ItemList items;
  std::int32_t index = 0;
  std::int32_t tabStops[16] = {44};
  std::uint32_t reserved = 0;
  std::int32_t unsortedCount = 0;
  std::int32_t insetX = 32;
  std::int32_t insetY = 0;
  Point itemOrigin{0, 0};
  std::uint32_t itemTextColour = 0xFFFFFFFF;
  std::uint32_t itemBackgroundColour = 0xFF000000;
  std::uint32_t itemSecondColour = 0xFF000000;

 private:
  void NotifyParent(DWORD code, LPARAM lParam);
  Point ItemPosition() const;
};
