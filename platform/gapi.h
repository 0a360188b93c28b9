// The handset's game-API display calls: direct access to the panel's frame memory.
#pragma once

#include "platform/display_types.h"

constexpr DWORD GX_FULLSCREEN = 0x01;
constexpr DWORD kfLandscape = 0x8;
constexpr DWORD kfPalette = 0x10;
constexpr DWORD kfDirect = 0x20;
constexpr DWORD kfDirect555 = 0x40;
constexpr DWORD kfDirect565 = 0x80;

// What the display reports: its size in pixels, the byte distance between
// horizontally (cbxPitch) and vertically (cbyPitch) adjacent pixels, the depth
// and the format flags.
struct GXDisplayProperties {
  DWORD cxWidth;
  DWORD cyHeight;
  LONG cbxPitch;
  LONG cbyPitch;
  LONG cBPP;
  DWORD ffFormat;
};

int GXOpenDisplay(HWND window, DWORD flags);
int GXCloseDisplay();
GXDisplayProperties GXGetDisplayProperties();
// The address of panel pixel (0, 0), or NULL while the display is suspended.
// Always the same memory, which keeps its content from frame to frame.
void* GXBeginDraw();
int GXEndDraw();
