/*
 * Exposes the panel's frame memory through the GX calls: the properties give the pitches,
 * GXBeginDraw gives the matching address of pixel (0, 0), and GXEndDraw publishes what was drawn.
 */
#include "platform/gapi.h"

#include "platform/backend.h"
#include "platform/display_panel.h"
#include "platform/display_panel_hooks.h"
#include "platform/sdl/sdl_display.h"

int GXOpenDisplay(HWND, DWORD) {
  PanelNoteOpen();
  // The window is a convenience of the desktop stand-in: without one the panel
  // still works and frames are captured.
  if (CurrentPlatformBackend() == PlatformBackend::Sdl) SdlDisplayOpen();
  return 1;
}

int GXCloseDisplay() {
  PanelNoteClose();
  return 1;
}

GXDisplayProperties GXGetDisplayProperties() {
  GXDisplayProperties p{};
  p.cxWidth = kPanelWidth;
  p.cyHeight = kPanelHeight;
  p.cBPP = 16;
  p.ffFormat = kfDirect | kfDirect565;
  if (PanelCurrentLayout() == PanelLayout::Portrait) {
    p.cbxPitch = 2;
    p.cbyPitch = kPanelWidth * 2;
  } else {
    p.cbxPitch = kPanelHeight * 2;
    // Moving down a pixel goes backwards in memory here, so GXBeginDraw starts kPanelHeight - 1
    // pixels in: pixel (0, kPanelHeight - 1) then lands exactly on the base address.
    p.cbyPitch = -2;
    p.ffFormat |= kfLandscape;
  }
  return p;
}

void* GXBeginDraw() {
  PanelNoteBeginDraw();
  if (PanelSuspended()) return nullptr;
  BYTE* base = PanelMemory();
  if (PanelCurrentLayout() == PanelLayout::Landscape) return base + (kPanelHeight - 1) * 2;
  return base;
}

int GXEndDraw() {
  PanelNoteEndDraw();
  PanelPublish();
  return 1;
}
