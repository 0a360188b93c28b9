// The handset panel behind the display calls: one block of frame memory that
// lives for the whole run, in the portrait layout of the real handset (pitches
// 2 and 352) or, for tests of the other drawing path, a landscape layout (pitches
// 440 and -2). Either way the visible panel is 176 x 220 RGB565 pixels,
// pixel (x, y) = the word at x * cbxPitch + y * cbyPitch from panel pixel (0, 0).
//
// Also the hooks tests and tools use: read the panel, fill frame memory with a
// sentinel, suspend the display, count calls.
#pragma once

#include <cstddef>

#include "platform/types.h"

constexpr int kPanelWidth = 176;
constexpr int kPanelHeight = 220;

enum class PanelLayout { Portrait, Landscape };

// Chooses the layout the display reports; takes effect at the next GXOpenDisplay.
void PanelSetLayout(PanelLayout layout);
PanelLayout PanelCurrentLayout();

// The frame memory itself (kPanelWidth * kPanelHeight words).
BYTE* PanelMemory();
std::size_t PanelMemoryBytes();
// Fills every word of frame memory with value (a sentinel, or the system
// drawing over the screen).
void PanelFillMemory(WORD value);

// The visible panel pixel (x, y), through the current layout.
WORD PanelPixel(int x, int y);
// The whole visible panel, row by row (kPanelWidth * kPanelHeight pixels).
void PanelCopyImage(WORD* out);
// Writes one visible panel pixel through the current layout (used by BitBlt).
void PanelSetPixel(int x, int y, WORD value);

// While suspended, GXBeginDraw returns NULL.
void PanelSetSuspended(bool suspended);
bool PanelSuspended();

struct PanelCounters {
  int opens;
  int closes;
  int beginDraws;
  int endDraws;
  int blits;
  int published;
};
PanelCounters PanelGetCounters();
void PanelResetCounters();

// Shows the panel as it now is: the headless capture keeps a copy, and the SDL
// window (when that backend runs) is updated. Called at GXEndDraw and BitBlt.
void PanelPublish();
