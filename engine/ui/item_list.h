// The items of a list box or spin selector: owned texts with a 32-bit word
// of data each, kept in insertion order or sorted after an unsorted head.
#pragma once

#include <cstdint>

#include "platform/types.h"

struct ListItem {
  WCHAR* text;  // owned
  DWORD data;
};

class ItemList {
 public:
  ItemList() = default;
  ~ItemList();
  ItemList(const ItemList&) = delete;
  ItemList& operator=(const ItemList&) = delete;

  // Adds a copy of text with data 0. Sorted: items from unsortedHead on stay
  // in ordinal order, a text going after its equals; the first unsortedHead
  // items keep their places. Returns the new item's index, -1 when no memory.
  std::int32_t Add(const WCHAR* text, bool sorted, std::int32_t unsortedHead);
  void Clear();
  bool Valid(std::int32_t index) const { return index >= 0 && index < count; }
  const WCHAR* Text(std::int32_t index) const { return Valid(index) ? items[index].text : u""; }

  ListItem* items = nullptr;
  std::int32_t count = 0;
  std::int32_t capacity = 0;
};

// Draws one item text cut into columns at its TAB characters: piece i at the
// current x, the next at max(x + piece width, row x + tabStops[i]).
class GraphicsDevice;
class Font;
struct Rect;
void DrawItemColumns(GraphicsDevice* device, Font* font, const WCHAR* text, std::int32_t x, std::int32_t y,
                     const std::int32_t tabStops[16], DWORD colour, DWORD background, DWORD second, BYTE opaque,
                     BYTE shadow, const Rect* clip);
