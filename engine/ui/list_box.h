// A scrolling list of text items with 32-bit data, optionally sorted (style
// 0x2), items cut into columns at TAB characters. While it holds the capture
// (toggled by activation) Left and Right move the selection (the screen is
// turned), Enter and Escape let go. It tells its parent 0x0111 with
// id | code << 16: 1 selection moved, 2 Enter, 4 focus gained, 5 left by a key.
#pragma once

#include "engine/ui/item_list.h"
#include "engine/ui/scroll_bar.h"

constexpr DWORD kStyleColumns = 0x80;
constexpr DWORD kListScrollBarId = 101;

constexpr DWORD kListMoved = 1;
constexpr DWORD kListChosen = 2;
constexpr DWORD kListFocus = 4;
constexpr DWORD kListLeft = 5;

class ListBox : public Window {
 public:
  ListBox();
  ~ListBox() override;
  int Create(GraphicsDevice* device, Window* parent, const Rect* rect, const WCHAR* title, DWORD kind, DWORD style,
             DWORD flags, DWORD id, DWORD initParam) override;
  int Paint(const Rect* clip) override;
  void Layout() override;
  int OnStylusUp(WPARAM wParam, LPARAM lParam) override;
  int HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  int SetFocus(Window* previous, int ignored) override;
  int Activate() override;

  std::int32_t AddItem(const WCHAR* text);
  std::int32_t GetCount() const { return items.count; }
  std::int32_t GetSelection() const { return selection; }
  std::int32_t SetSelection(std::int32_t index);
  // 0, or -1 for an index outside the list.
  std::int32_t SetItemData(std::int32_t index, DWORD data);
  // 0 for an index outside the list.
  DWORD GetItemData(std::int32_t index) const;
  const WCHAR* GetItemText(std::int32_t index) const { return items.Text(index); }
  void Clear();
  void SetTabStops(std::int32_t n, const std::int32_t* offsets);
  void SetUnsortedCount(std::int32_t n) { unsortedCount = n; }
  void SetTextInset(std::int32_t x, std::int32_t y) {
    insetX = x;
    insetY = y;
  }

  std::uint32_t reserved = 0;
  ScrollBar* scrollBar = nullptr;
  ItemList items;
  std::uint32_t reserved2 = 0;
  std::int32_t lineHeight = 0;
  std::int32_t visibleLines = 0;
  std::int32_t topIndex = 0;
  std::int32_t selection = -1;
  std::int32_t tabStops[16] = {44};
  std::uint32_t reserved3 = 0;
  std::int32_t unsortedCount = 0;
  std::int32_t insetX = 16;
  std::int32_t insetY = 8;

 private:
  void UpdateScrollBar();
  void NotifyParent(DWORD code, LPARAM lParam);
};
