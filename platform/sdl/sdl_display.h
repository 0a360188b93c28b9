// The SDL window that shows the panel: the game's landscape logical screen
// (220 x 176) upright, scaled by a whole factor (3 unless FELTMOOR_SCALE says
// otherwise), resizable in whole steps.
#pragma once

#include "platform/types.h"

// Opens the window if it is not open yet; false when SDL has no display.
bool SdlDisplayOpen();
bool SdlDisplayIsOpen();
// Shows a panel image (kPanelWidth * kPanelHeight RGB565 pixels).
void SdlDisplayPresent(const WORD* panel);
// Handles pending window events; false once the window has been closed.
bool SdlDisplayPump();
void SdlDisplayClose();
// Brings the window to the front.
void SdlDisplayRaise();
// While held, the screen saver stays off (the backlight kept on).
void SdlKeepScreenOn(bool on);
// Turns a point in window pixels back into a panel point; false outside it.
bool SdlWindowToPanel(int windowX, int windowY, int* panelX, int* panelY);
