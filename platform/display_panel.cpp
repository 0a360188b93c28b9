/*
 * Keeps the handset screen as one static block of 16-bit words and turns visible coordinates into
 * offsets in it. Pixel reads, pixel writes and the whole-image copy share one offset function, so
 * they all follow the current layout. Publishing copies the panel out row by row and hands that
 * copy to the frame capture and, if it is open, to the SDL window.
 */
#include "platform/display_panel.h"

#include <cstring>

#include "platform/backend.h"
#include "platform/display_panel_hooks.h"
#include "platform/headless/frame_capture.h"
#include "platform/sdl/sdl_display.h"

namespace {

// Word-aligned frame memory for the whole run.
alignas(8) WORD frameMemory[kPanelWidth * kPanelHeight];
PanelLayout layout = PanelLayout::Portrait;
bool suspended = false;
PanelCounters counters{};

// Byte offset of visible pixel (x, y) from the start of frame memory.
std::size_t PixelOffset(int x, int y) {
  // Portrait pixel (3, 2) is at 2 * 352 + 3 * 2 = 710. Landscape pixel (1, 2) is at 440 + (219 -
  // 2) * 2 = 874.
  if (layout == PanelLayout::Portrait) return static_cast<std::size_t>(y) * kPanelWidth * 2 + x * 2;
  // Landscape memory: cbxPitch 440, cbyPitch -2, pixel (0, 0) at byte 438.
  return static_cast<std::size_t>(x) * kPanelHeight * 2 + static_cast<std::size_t>(kPanelHeight - 1 - y) * 2;
}

}  // namespace

// Only the mapping changes: words already in frame memory stay put, so the same content reads back
// differently.
void PanelSetLayout(PanelLayout newLayout) { layout = newLayout; }
PanelLayout PanelCurrentLayout() { return layout; }

BYTE* PanelMemory() { return reinterpret_cast<BYTE*>(frameMemory); }
std::size_t PanelMemoryBytes() { return sizeof frameMemory; }

void PanelFillMemory(WORD value) {
  for (WORD& w : frameMemory) w = value;
}

WORD PanelPixel(int x, int y) {
  // 0 is also a valid pixel value, so callers cannot detect a bad coordinate from it.
  if (x < 0 || y < 0 || x >= kPanelWidth || y >= kPanelHeight) return 0;
  WORD v;
  std::memcpy(&v, PanelMemory() + PixelOffset(x, y), 2);
  return v;
}

void PanelSetPixel(int x, int y, WORD value) {
  if (x < 0 || y < 0 || x >= kPanelWidth || y >= kPanelHeight) return;
  std::memcpy(PanelMemory() + PixelOffset(x, y), &value, 2);
}

void PanelCopyImage(WORD* out) {
  for (int y = 0; y < kPanelHeight; ++y)
    for (int x = 0; x < kPanelWidth; ++x) out[y * kPanelWidth + x] = PanelPixel(x, y);
}

void PanelSetSuspended(bool s) { suspended = s; }
bool PanelSuspended() { return suspended; }

PanelCounters PanelGetCounters() { return counters; }
void PanelResetCounters() { counters = PanelCounters{}; }

// Counting hooks for the display calls.
void PanelNoteOpen() { ++counters.opens; }
void PanelNoteClose() { ++counters.closes; }
void PanelNoteBeginDraw() { ++counters.beginDraws; }
void PanelNoteEndDraw() { ++counters.endDraws; }
void PanelNoteBlit() { ++counters.blits; }

void PanelPublish() {
  // Static keeps these 77440 bytes off the stack; each publish overwrites the last image.
  static WORD image[kPanelWidth * kPanelHeight];
  PanelCopyImage(image);
  ++counters.published;
  CaptureFrame(image);
  if (CurrentPlatformBackend() == PlatformBackend::Sdl && SdlDisplayIsOpen()) SdlDisplayPresent(image);
}
