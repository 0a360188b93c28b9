// Frames captured by the headless backend: every published panel is kept in
// memory, and can be written as a PNG. With FELTMOOR_FRAME_DIR set, every
// published frame is also written there as frame_NNNNN.png.
#pragma once

#include "platform/types.h"

// The panel as last published (kPanelWidth * kPanelHeight RGB565 pixels, row
// by row), or NULL before the first frame.
const WORD* CapturedFrame();
// Number of frames published so far.
DWORD CapturedFrameCount();
void ClearCapturedFrames();

// Called by the panel for each published frame.
void CaptureFrame(const WORD* panel);

// Writes width x height RGB565 pixels (rows stride pixels apart) as an 8-bit RGB
// PNG. Returns false when the file cannot be written.
bool WriteRgb565Png(const char* path, const WORD* pixels, int width, int height, int stride);
