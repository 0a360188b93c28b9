/*
 * Keeps a growing array of owned text copies and draws tabbed texts in columns. Add does all its
 * allocating before it changes the order or the count, so a failure leaves the items as they were.
 * Clear, which the destructor also calls, frees each copy and then the array.
 */
#include "engine/ui/item_list.h"

#include <cstdlib>
#include <cstring>

#include "engine/graphics/graphics_device.h"
#include "engine/graphics/rect.h"
#include "platform/strings.h"

ItemList::~ItemList() { Clear(); }

void ItemList::Clear() {
  for (std::int32_t i = 0; i < count; ++i) std::free(items[i].text);
  std::free(items);
  items = nullptr;
  count = capacity = 0;
}

std::int32_t ItemList::Add(const WCHAR* text, bool sorted, std::int32_t unsortedHead) {
  if (!text) text = u"";
  if (count == capacity) {
    const std::int32_t grown = capacity ? capacity * 2 : 8;
    auto* more = static_cast<ListItem*>(std::realloc(items, sizeof(ListItem) * static_cast<std::size_t>(grown)));
    if (!more) return -1;
    items = more;
    capacity = grown;
  }
  const std::size_t n = WideLength(text) + 1;
  auto* copy = static_cast<WCHAR*>(std::malloc(n * sizeof(WCHAR)));
  if (!copy) return -1;
  std::memcpy(copy, text, n * sizeof(WCHAR));
  std::int32_t at = count;
  // While the head is not yet full the item is appended. With a head of 2 and the items z, a, b,
  // d, adding c scans from b and lands at index 3, before d.
  if (sorted && count + 1 > unsortedHead) {
    const std::int32_t start = unsortedHead > 0 ? unsortedHead : 0;
    for (std::int32_t i = start; i < count; ++i) {
      if (WideCompare(items[i].text, copy) > 0) {
        at = i;
        break;
      }
    }
  }
  // Moves from the end down, so no item is overwritten before it is copied.
  for (std::int32_t i = count; i > at; --i) items[i] = items[i - 1];
  items[at] = ListItem{copy, 0};
  ++count;
  return at;
}

void DrawItemColumns(GraphicsDevice* device, Font* font, const WCHAR* text, std::int32_t x, std::int32_t y,
                     const std::int32_t tabStops[16], DWORD colour, DWORD background, DWORD second, BYTE opaque,
                     BYTE shadow, const Rect* clip) {
  // A piece longer than this is cut; item texts are far shorter.
  constexpr std::size_t kPieceMax = 512;
  WCHAR piece[kPieceMax];
  const std::int32_t rowX = x;
  const WCHAR* p = text;
  for (int i = 0;; ++i) {
    std::size_t n = 0;
    while (p[n] && p[n] != u'\t') ++n;
    const std::size_t kept = n < kPieceMax - 1 ? n : kPieceMax - 1;
    std::memcpy(piece, p, kept * sizeof(WCHAR));
    piece[kept] = 0;
    Rect c = *clip;
    device->DrawTextPixels(font, x, y, piece, static_cast<std::int32_t>(kept), colour, background, second, opaque,
                           shadow, 0, 0, &c, 0, 0);
    if (p[n] == 0) break;
    std::int32_t w = 0, h = 0;
    device->MeasureTextPixels(font, piece, &w, &h, 0);
    const std::int32_t stop = i < 16 ? rowX + tabStops[i] : 0;
    // With the row at 10, a first stop of 50 and a piece 30 wide, the next piece starts at 60; a
    // piece 70 wide pushes it to 80.
    x = x + w > stop ? x + w : stop;
    p += n + 1;
  }
}
