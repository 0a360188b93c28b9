/*
 * Turns planar YUV pictures into 16-bit pixels, with one function for the colour arithmetic and
 * two that place the result centred in frame memory. Both converters write nothing and return 0
 * for a missing plane, an empty size or a picture that does not fit.
 */
#include "media/movie/yuv_to_rgb565.h"

#include <cstring>

namespace {

int Clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

}  // namespace

uint16_t YuvToRgb565(int y, int cb, int cr) {
  // Luma 16 gives 0 and luma 235 gives 219 * 9576 / 8192 = 255 after truncation; anything beyond
  // that range is clamped.
  const int c = (y - 16) * 9576;
  const int u = cb - 128;
  const int v = cr - 128;
  const int red = Clamp255((c + 13123 * v) / 8192);
  const int green = Clamp255((c - 3218 * u - 6686 * v) / 8192);
  const int blue = Clamp255((c + 16591 * u) / 8192);
  return static_cast<uint16_t>((red >> 3) << 11 | (green >> 2) << 5 | (blue >> 3));
}

int ConvertYuvToRgb565(const uint8_t* luma, int lumaStride, const uint8_t* cb, const uint8_t* cr, int chromaStride,
                       uint8_t* frame, int width, int height, int displayWidth, int displayHeight) {
  if (!luma || !cb || !cr || !frame || width <= 0 || height <= 0) return 0;
  if (width > displayWidth || height > displayHeight) return 0;
  // The picture's lowest display row: 200 rows on a 320-row display give 259, and the loop climbs
  // from there to row 60.
  const int startRow = displayHeight - (displayHeight - height) / 2 - 1;
  // Rounded down to an even column, so pixel pairs start on even columns: 178 pixels on 240 start
  // at 30, not 31.
  const int column = ((displayWidth - width) / 4) * 2;
  for (int r = 0; r < height; ++r) {
    const uint8_t* y = luma + static_cast<long>(r) * lumaStride;
    const uint8_t* u = cb + static_cast<long>(r / 2) * chromaStride;
    const uint8_t* v = cr + static_cast<long>(r / 2) * chromaStride;
    uint8_t* out = frame + (static_cast<long>(startRow - r) * displayWidth + column) * 2;
    int x = 0;
    for (; x + 1 < width; x += 2) {
      // The left pixel sits in the low half, which little-endian memory stores first. Both pixels
      // share one chroma sample.
      const uint32_t pair = YuvToRgb565(y[x], u[x / 2], v[x / 2]) |
                            static_cast<uint32_t>(YuvToRgb565(y[x + 1], u[x / 2], v[x / 2])) << 16;
      std::memcpy(out + 2 * x, &pair, 4);
    }
    // An odd width leaves one last pixel without a partner.
    if (x < width) {
      const uint16_t p = YuvToRgb565(y[x], u[x / 2], v[x / 2]);
      std::memcpy(out + 2 * x, &p, 2);
    }
  }
  return height;
}

int ConvertYuvToRgb565Rotated(const uint8_t* luma, int lumaStride, const uint8_t* cb, const uint8_t* cr,
                              int chromaStride, uint8_t* frame, int width, int height, int displayRows,
                              int displayColumns, int pitch) {
  if (!luma || !cb || !cr || !frame || width <= 0 || height <= 0) return 0;
  // The picture lies on its side, so its width is checked against the rows and its height against
  // the columns.
  if (width > displayRows || height > displayColumns || pitch < displayColumns) return 0;
  const int startRow = displayRows - (displayRows - width) / 2 - 1;
  // A height of 176 on 240 columns gives 32 + 176 - 1 = 207, and the rows fill columns 207 down to
  // 32.
  const int startColumn = (displayColumns - height) / 2 + height - 1;
  for (int r = 0; r < height; ++r) {
    const uint8_t* y = luma + static_cast<long>(r) * lumaStride;
    const uint8_t* u = cb + static_cast<long>(r / 2) * chromaStride;
    const uint8_t* v = cr + static_cast<long>(r / 2) * chromaStride;
    uint8_t* out = frame + (static_cast<long>(startRow) * pitch + (startColumn - r)) * 2;
    for (int x = 0; x < width; ++x) {
      const uint16_t p = YuvToRgb565(y[x], u[x / 2], v[x / 2]);
      std::memcpy(out - static_cast<long>(x) * pitch * 2, &p, 2);
    }
  }
  return height;
}
