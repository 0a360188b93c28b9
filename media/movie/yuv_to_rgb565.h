// Colour conversion of decoded movie pictures (4:2:0, rows bottom-up) into
// RGB565 frame memory, centred on the display, in either orientation.
#pragma once

#include <cstdint>

// One pixel: video-range BT.601 in integers scaled by 8192.
uint16_t YuvToRgb565(int y, int cb, int cr);

// Display not rotated: frame memory of displayWidth pixels a row, rows top
// down; the picture's bottom row goes to the bottom row of its centred place.
// Returns the picture rows converted; a picture larger than the display is
// not drawn (0).
int ConvertYuvToRgb565(const uint8_t* luma, int lumaStride, const uint8_t* cb, const uint8_t* cr, int chromaStride,
                       uint8_t* frame, int width, int height, int displayWidth, int displayHeight);

// Display rotated by 90 degrees: frame memory of displayColumns pixels and
// pitch pixels a row. Picture row r goes to frame column start - r, pixel x
// to frame row start - x. A picture that does not fit is not drawn (0).
int ConvertYuvToRgb565Rotated(const uint8_t* luma, int lumaStride, const uint8_t* cb, const uint8_t* cr,
                              int chromaStride, uint8_t* frame, int width, int height, int displayRows,
                              int displayColumns, int pitch);
