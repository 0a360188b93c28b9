// The display device's 2-D side: clearing, rectangle fills, the flat triangle,
// image blits and the texture stage. Every fill and blit is kept inside the
// draw target.
#include <cstring>

#include "engine/graphics/gapi_device.h"
#include "engine/graphics/texture.h"

namespace {

// Cuts a frame rectangle to [0, w) x [0, h); false when nothing is left.
bool ClipToTarget(Rect* r, std::int32_t w, std::int32_t h) {
  // Trims the caller's Rect in place, so the copy passed in ends up holding the visible part.
  if (r->left < 0) r->left = 0;
  if (r->top < 0) r->top = 0;
  if (r->right > w) r->right = w;
  if (r->bottom > h) r->bottom = h;
  // False for a rectangle that was empty or inverted to begin with as well as for one wholly
  // outside, so callers can loop without checking again.
  return r->left < r->right && r->top < r->bottom;
}

// The stride counts bytes, so it is added to the BYTE pointer before the cast; the 64-bit product
// keeps a large row times stride from overflowing.
WORD* PixelRow(BYTE* target, std::int32_t stride, std::int32_t row) {
  return reinterpret_cast<WORD*>(target + static_cast<std::int64_t>(row) * stride);
}

}  // namespace

int GapiDevice::Clear() {
  if (!drawTarget) return 0;
  // The cleared area is the smaller of display and target in each direction, and rows go one at a
  // time because the stride may be longer than the visible pixels.
  std::int32_t w = width < targetWidth ? width : targetWidth;
  std::int32_t h = height < targetHeight ? height : targetHeight;
  std::int32_t bytesPerPixel = targetBitsPerPixel == 8 ? 1 : 2;
  for (std::int32_t row = 0; row < h; ++row)
    std::memset(drawTarget + static_cast<std::int64_t>(row) * targetStride, 0,
                static_cast<std::size_t>(w) * bytesPerPixel);
  return 0;
}

// Draws a two-colour checkerboard: the low half of colourPair goes to even columns and the high
// half to odd ones, changing places on every other row. The rectangle is in frame coordinates,
// already turned by FillRect on a rotated display. The limits come from the current draw target
// even though the memory is passed in.
int GapiDevice::FillPattern(void* target, const Rect* rect, std::uint32_t colourPair, int stride) {
  if (!target || !rect || targetBitsPerPixel != 16) return 0;
  Rect r = *rect;
  // Kept from before the cut, so the pattern stays fixed to the rectangle when its top is off the
  // target: with top -1, row 0 is the second row and starts swapped.
  std::int32_t firstRow = rect->top;
  // Whole pixel pairs: from the pair holding left, (right - left + 1) / 2 pairs.
  std::int64_t start = 2 * (static_cast<std::int64_t>(r.left) / 2);
  // Left 2 and right 5 give (5 - 2 + 1) / 2 = 2 pairs, so columns 2 to 5 are filled, one past the
  // rectangle's own last column.
  std::int64_t end = start + 2 * ((static_cast<std::int64_t>(r.right) - r.left + 1) / 2);
  if (start < 0) start = 0;
  if (end > targetWidth) end = targetWidth;
  if (r.top < 0) r.top = 0;
  if (r.bottom > targetHeight) r.bottom = targetHeight;
  if (start >= end || r.top >= r.bottom) return 0;
  WORD lo = static_cast<WORD>(colourPair), hi = static_cast<WORD>(colourPair >> 16);
  for (std::int32_t row = r.top; row < r.bottom; ++row) {
    bool swapped = ((static_cast<std::int64_t>(row) - firstRow) & 1) != 0;
    WORD even = swapped ? hi : lo, odd = swapped ? lo : hi;
    WORD* p = PixelRow(static_cast<BYTE*>(target), stride, row);
    // Column parity is taken from the target and not from the rectangle, so horizontally
    // neighbouring fills that share a top row continue one pattern.
    for (std::int64_t c = start; c < end; ++c) p[c] = (c & 1) ? odd : even;
  }
  return 0;
}

// Converts the rectangle with ScreenRectToPixels and leaves flag tests, rotation and clipping to
// FillRect.
int GapiDevice::FillScreenRect(const Rect* rect, std::uint32_t flags, std::uint32_t colour) {
  if (!rect) return 0;
  Rect pixels;
  ScreenRectToPixels(&pixels, rect);
  return FillRect(&pixels, flags, colour);
}

// Does nothing unless kFillOn is set and the target is 16-bit. Pattern is tested before blend, so
// it wins when both flags are given; with neither, the fill is solid.
int GapiDevice::FillRect(const Rect* rect, std::uint32_t flags, std::uint32_t colour) {
  if (!rect || !drawTarget || !(flags & kFillOn) || targetBitsPerPixel != 16) return 0;
  Rect r = *rect;
  // Logical x runs up the frame, so left and right swap roles as they become rows. With height
  // 320, {10, 20, 50, 40} turns into {20, 270, 40, 310}: 40 by 20 pixels become 20 columns by 40
  // rows. The edges are exclusive, so no 1 is subtracted.
  if (rotated) r = Rect{rect->top, height - rect->right, rect->bottom, height - rect->left};
  if (flags & kFillPattern) return FillPattern(drawTarget, &r, colour, targetStride);
  if (flags & kFillBlend) {
    if (!ClipToTarget(&r, targetWidth, targetHeight)) return 0;
    for (std::int32_t row = r.top; row < r.bottom; ++row) {
      WORD* p = PixelRow(drawTarget, targetStride, row);
      // A fixed weight of 18 / 32 moves each pixel a little over half way to the colour. Unlike
      // the other two fills, this one keeps to the exact columns.
      for (std::int32_t c = r.left; c < r.right; ++c) p[c] = static_cast<WORD>(BlendRgb565(p[c], colour, 18));
    }
    return 0;
  }
  // Solid: whole pixel pairs, as the 32-bit stores of the handset write them.
  std::int64_t start = 2 * (static_cast<std::int64_t>(r.left) / 2);
  std::int64_t end = start + 2 * ((static_cast<std::int64_t>(r.right) - r.left + 1) / 2);
  if (start < 0) start = 0;
  if (end > targetWidth) end = targetWidth;
  if (r.top < 0) r.top = 0;
  if (r.bottom > targetHeight) r.bottom = targetHeight;
  WORD c16 = static_cast<WORD>(colour);
  for (std::int32_t row = r.top; row < r.bottom; ++row) {
    WORD* p = PixelRow(drawTarget, targetStride, row);
    for (std::int64_t c = start; c < end; ++c) p[c] = c16;
  }
  return 0;
}

int GapiDevice::FillTriangle(const std::int32_t points[6], std::int32_t, std::uint32_t colour) {
  if (!points || !drawTarget) return 0;
  TransformedVertex tv[3];
  std::memset(tv, 0, sizeof tv);
  // Clamping before the scale to 16.16 keeps the result in 32 bits: 32767 * 65536 still fits,
  // 32768 * 65536 would not.
  auto fixed = [](std::int64_t v) {
    if (v > 32767) v = 32767;
    if (v < -32768) v = -32768;
    return static_cast<std::int32_t>(v * 65536);
  };
  for (int i = 0; i < 3; ++i) {
    std::int64_t x = points[2 * i], y = points[2 * i + 1];
    if (rotated) {
      std::int64_t t = x;
      x = y;
      // These are pixel positions and not exclusive edges, hence the extra 1: with height 320, the
      // point (10, 20) goes to column 20, row 309.
      y = static_cast<std::int64_t>(height) - t - 1;
    }
    tv[i].screenX = fixed(x);
    tv[i].screenY = fixed(y);
    // The flat colour travels in the first attribute of every corner, so it doesn't matter which
    // one the filler reads.
    tv[i].attribute[0] = static_cast<std::int32_t>(colour);
  }
  static const std::uint16_t order[3] = {0, 1, 2};
  if (targetBitsPerPixel == 8) FillFlat8(tv, order, 3);
  else FillFlat16(tv, order, 3);
  return 0;
}

// Copies texels one to one, never scaling: the size is the smaller of the two rectangles in each
// direction. Keyed 16-bit textures are copied, 32-bit ones blended by their alpha.
int GapiDevice::BlitImage(Texture* texture, const Rect* destRect, const Rect* sourceRect, BYTE keyed) {
  if (!texture || !destRect || !sourceRect || !drawTarget || targetBitsPerPixel != 16) return 0;
  if (!texture->HasPixels()) return 0;
  bool keyedFormat = texture->format == kFormatKeyed565;
  // Anything but the keyed 16-bit format is read as 32-bit texels.
  if (!keyedFormat && TexturePixelBytes(texture->format) != 4) return 0;
  std::int64_t dc, dr, sc, sr, cols, rows;
  auto smaller = [](std::int64_t a, std::int64_t b) { return a < b ? a : b; };
  std::int64_t sw = static_cast<std::int64_t>(sourceRect->right) - sourceRect->left;
  std::int64_t sh = static_cast<std::int64_t>(sourceRect->bottom) - sourceRect->top;
  std::int64_t dw = static_cast<std::int64_t>(destRect->right) - destRect->left;
  std::int64_t dh = static_cast<std::int64_t>(destRect->bottom) - destRect->top;
  if (rotated) {
    // The texture is stored turned: its stored height is the logical width.
    dc = destRect->top;
    dr = static_cast<std::int64_t>(height) - destRect->right;
    cols = smaller(sh, dh);
    rows = smaller(sw, dw);
    sc = sourceRect->top;
    sr = static_cast<std::int64_t>(texture->height) - sourceRect->right;
  } else {
    dc = destRect->left;
    dr = destRect->top;
    cols = smaller(sw, dw);
    rows = smaller(sh, dh);
    sc = sourceRect->left;
    sr = sourceRect->top;
  }
  // Keep both rectangles inside their images.
  auto cut = [](std::int64_t& d, std::int64_t& s, std::int64_t& n, std::int64_t dLimit, std::int64_t sLimit) {
    if (d < 0) {
      s -= d;
      n += d;
      d = 0;
    }
    if (s < 0) {
      d -= s;
      n += s;
      s = 0;
    }
    if (d + n > dLimit) n = dLimit - d;
    if (s + n > sLimit) n = sLimit - s;
  };
  cut(dc, sc, cols, targetWidth, texture->width);
  cut(dr, sr, rows, targetHeight, texture->height);
  if (cols <= 0 || rows <= 0) return 0;
  for (std::int64_t i = 0; i < rows; ++i) {
    WORD* out = PixelRow(drawTarget, targetStride, static_cast<std::int32_t>(dr + i)) + dc;
    if (keyedFormat) {
      const WORD* in = reinterpret_cast<const WORD*>(texture->pixels) + (sr + i) * texture->width + sc;
      for (std::int64_t j = 0; j < cols; ++j) {
        WORD t = in[j];
        // With keyed set, a texel of 0 leaves the target pixel as it was; otherwise 0 is written
        // like any other value.
        if (!keyed || t != 0) out[j] = t;
      }
    } else {
      const BYTE* in = texture->pixels + ((sr + i) * texture->width + sc) * 4;
      for (std::int64_t j = 0; j < cols; ++j) {
        std::uint32_t argb;
        std::memcpy(&argb, in + j * 4, 4);
        // The top byte drops to a weight of 0 to 31: alpha below 8 changes nothing, and 255 gives
        // 31 / 32, so a trace of the old pixel can remain.
        out[j] = static_cast<WORD>(BlendRgb565(out[j], RgbToRgb565(argb), (argb >> 24) >> 3));
      }
    }
  }
  return 0;
}

int GapiDevice::SetTexture(std::int32_t stage, Texture* texture) {
  if (stage < 0 || stage >= kTextureStages) return 0;
  // Only the pointer is kept, so the texture must outlive its binding. Whatever the stage, the
  // latest call also decides currentTexture and the masks.
  textureStages[stage] = texture;
  currentTexture = texture;
  if (texture) {
    // For a width of 64 this is 0x3FFFFF: ANDed with a 16.16 coordinate it keeps texels 0 to 63
    // and the fraction. Such a mask wraps properly only when the size is a power of two.
    uMask = static_cast<std::int32_t>((static_cast<std::uint32_t>(texture->width) << 16) - 1);
    vMask = static_cast<std::int32_t>((static_cast<std::uint32_t>(texture->height) << 16) - 1);
  } else {
    uMask = vMask = 0;
  }
  return 0;
}

// Writes one byte per pixel and takes the rectangle in frame coordinates, without turning it for a
// rotated display.
int GapiDevice::FillMask(BYTE* target, const Rect* rect, BYTE value, int stride) {
  if (!target || !rect) return 0;
  Rect r = *rect;
  // The mask target shares the back buffer's geometry.
  std::int32_t w = target == maskBuffer ? width : stride;
  std::int32_t h = target == maskBuffer ? height : targetHeight;
  if (!ClipToTarget(&r, w, h)) return 0;
  for (std::int32_t row = r.top; row < r.bottom; ++row)
    std::memset(target + static_cast<std::int64_t>(row) * stride + r.left, value,
                static_cast<std::size_t>(r.right - r.left));
  return 0;
}
