/*
 * Emulates the few GDI calls needed to show a 16-bit DIB section on the panel. A caller creates
 * the section, writes pixels through the returned pointer, selects it into a memory context and
 * blits that to the screen context. BitBlt copies pixel by pixel and then publishes the panel.
 * Handles are GdiObject pointers, resolved through Lookup before anything is read from them.
 */
#include "platform/gdi.h"

#include <cstdlib>
#include <cstring>
#include <set>

#include "platform/display_panel.h"
#include "platform/display_panel_hooks.h"

namespace {

enum class GdiKind { ScreenDc, MemoryDc, DibSection };

struct GdiObject {
  GdiKind kind;
  // Memory device context: the object selected into it.
  GdiObject* selected = nullptr;
  // DIB section.
  int width = 0;
  int height = 0;
  bool topDown = true;
  WORD* bits = nullptr;
};

// Every handle handed out and not yet deleted, so stale or foreign handles are
// recognised instead of being read.
std::set<GdiObject*>& Live() {
  static std::set<GdiObject*> live;
  return live;
}

GdiObject screenDc{GdiKind::ScreenDc};

// The pointer is only compared until it is found in the set, so a deleted handle or null gives
// null. The screen context is static and never enters the set, hence its own test.
GdiObject* Lookup(HANDLE h) {
  auto* o = static_cast<GdiObject*>(h);
  if (o == &screenDc) return o;
  return Live().count(o) ? o : nullptr;
}

}  // namespace

HDC GetDC(HWND) { return &screenDc; }

int ReleaseDC(HWND, HDC dc) { return dc == &screenDc ? 1 : 0; }

HDC CreateCompatibleDC(HDC) {
  auto* dc = new GdiObject{GdiKind::MemoryDc};
  Live().insert(dc);
  return dc;
}

BOOL DeleteDC(HDC dc) {
  GdiObject* o = Lookup(dc);
  if (!o || o->kind != GdiKind::MemoryDc) return FALSE;
  Live().erase(o);
  delete o;
  return TRUE;
}

// The context only points at the bitmap and does not own it, so DeleteDC leaves the bitmap and its
// pixels alive.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  GdiObject* d = Lookup(dc);
  GdiObject* o = Lookup(object);
  if (!d || d->kind != GdiKind::MemoryDc || !o || o->kind != GdiKind::DibSection) return nullptr;
  GdiObject* previous = d->selected;
  d->selected = o;
  // The first selection replaces the context's stock bitmap; hand back something non-null.
  return previous ? previous : static_cast<HGDIOBJ>(&screenDc);
}

BOOL DeleteObject(HGDIOBJ object) {
  GdiObject* o = Lookup(object);
  if (!o || o->kind != GdiKind::DibSection) return FALSE;
  // Detach the bitmap from each context that still has it selected; BitBlt would otherwise read
  // freed pixels through that pointer.
  for (GdiObject* other : Live())
    if (other->selected == o) other->selected = nullptr;
  Live().erase(o);
  std::free(o->bits);
  delete o;
  return TRUE;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE, DWORD) {
  if (bits) *bits = nullptr;
  if (!info || !bits || usage != DIB_RGB_COLORS) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biBitCount != 16 || h.biPlanes != 1 || (h.biCompression != BI_BITFIELDS && h.biCompression != BI_RGB))
    return nullptr;
  // These bounds also keep the negation and size arithmetic below from overflowing: the largest
  // bitmap takes 4096 * 2 * 4096 bytes, or 32 MiB.
  if (h.biWidth <= 0 || h.biWidth > 4096 || h.biHeight == 0 || h.biHeight < -4096 || h.biHeight > 4096)
    return nullptr;
  // Only the RGB565 masks are offered.
  if (h.biCompression == BI_BITFIELDS &&
      (info->bmiColors[0] != 0xF800 || info->bmiColors[1] != 0x07E0 || info->bmiColors[2] != 0x001F))
    return nullptr;
  auto* dib = new GdiObject{GdiKind::DibSection};
  dib->width = h.biWidth;
  dib->height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  dib->topDown = h.biHeight < 0;
  // Rows of 16-bit pixels padded to whole 32-bit words.
  std::size_t stride = (static_cast<std::size_t>(dib->width) * 2 + 3) & ~std::size_t{3};
  dib->bits = static_cast<WORD*>(std::calloc(stride * dib->height, 1));
  if (!dib->bits) {
    delete dib;
    return nullptr;
  }
  Live().insert(dib);
  *bits = dib->bits;
  return dib;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
  GdiObject* d = Lookup(dest);
  GdiObject* s = Lookup(source);
  if (!d || d->kind != GdiKind::ScreenDc || !s || s->kind != GdiKind::MemoryDc || !s->selected) return FALSE;
  if (rop != SRCCOPY) return FALSE;
  PanelNoteBlit();
  const GdiObject* dib = s->selected;
  // Must agree with the stride in CreateDIBSection, here counted in WORDs: a width of 3 needs 6
  // bytes, is padded to 8 and gives 4 words a row.
  std::size_t strideWords = ((static_cast<std::size_t>(dib->width) * 2 + 3) & ~std::size_t{3}) / 2;
  for (int row = 0; row < height; ++row) {
    int srcRow = sy + row;
    if (srcRow < 0 || srcRow >= dib->height) continue;
    // Bottom-up bitmaps store the lowest row first: with a height of 4, picture row 0 is memory
    // row 3.
    int memRow = dib->topDown ? srcRow : dib->height - 1 - srcRow;
    for (int col = 0; col < width; ++col) {
      int srcCol = sx + col;
      if (srcCol < 0 || srcCol >= dib->width) continue;
      PanelSetPixel(x + col, y + row, dib->bits[memRow * strideWords + srcCol]);
    }
  }
  PanelPublish();
  return TRUE;
}

int ExtEscape(HDC, int, int, const char*, int, char*) {
  // No raw frame-buffer access is offered; callers fall back to the game API.
  return 0;
}
