/*
 * Cuts a cached picture into frames and copies them to a 16-bit draw target. LoadImage must come
 * before AddFrame, because on a rotated device a frame is turned using the loaded picture's
 * height. DrawFrame turns the target position to match, then clips and copies. The device must
 * outlive the sheet, whose destructor returns the picture through it.
 */
#include "engine/graphics/sprite_sheet.h"

#include <cstdlib>
#include <cstring>

#include "engine/graphics/graphics_device.h"
#include "engine/graphics/texture.h"

SpriteSheet::SpriteSheet() { std::memset(name, 0, sizeof name); }

SpriteSheet::~SpriteSheet() {
  std::free(frames);
  if (device != nullptr && texture != nullptr) device->ReleaseImage(texture);
}

int SpriteSheet::LoadImage(GraphicsDevice* owner, const WCHAR* imageName, const WCHAR* folder,
                           const WCHAR* archive) {
  device = owner;
  if (device == nullptr) return 0;
  texture = device->GetImage(imageName, folder, archive, kFormatKeyed565, 1);
  int i = 0;
  // Stops at 255 characters so that the terminator fits; a null name is stored as empty.
  for (; imageName && imageName[i] && i < 255; ++i) name[i] = imageName[i];
  name[i] = 0;
  // A picture that did not decode, or one cached earlier in another format,
  // has nothing this sheet can draw.
  return texture != nullptr && texture->HasPixels() && texture->format == kFormatKeyed565 ? 1 : 0;
}

void SpriteSheet::AddFrame(const Rect* rect) {
  if (rect == nullptr) return;
  // The result goes to a separate pointer, so a failed realloc keeps the old list and only the new
  // frame is dropped.
  Rect* grown = static_cast<Rect*>(std::realloc(frames, sizeof(Rect) * (frameCount + 1)));
  if (grown == nullptr) return;
  frames = grown;
  Rect stored = *rect;
  if (device != nullptr && device->rotated) {
    // The stored height is the picture's logical width.
    const std::int32_t H = texture != nullptr ? texture->height : 0;
    // Turned frames have top greater than bottom: with H = 100, {10, 20, 30, 40} becomes {20, 90,
    // 40, 70}.
    stored = Rect{rect->top, H - rect->left, rect->bottom, H - rect->right};
  }
  frames[frameCount++] = stored;
}

void SpriteSheet::DrawFrame(int index, int x, int y) {
  if (device == nullptr || texture == nullptr || index < 0 || index >= frameCount) return;
  if (!texture->HasPixels() || texture->format != kFormatKeyed565) return;
  if (device->drawTarget == nullptr || device->targetBitsPerPixel != 16) return;
  const Rect& f = frames[index];
  // Source rows and columns, and where the first lands in the target.
  std::int64_t srcRow, srcCol, rows, cols, dstRow, dstCol;
  if (device->rotated) {
    const std::int64_t w = static_cast<std::int64_t>(f.top) - f.bottom;
    srcRow = f.bottom;
    rows = w;
    srcCol = f.left;
    cols = static_cast<std::int64_t>(f.right) - f.left;
    // Logical x runs up the target. Height 480, x 50 and w 20 start the copy at row 410 and end it
    // at 429.
    dstRow = static_cast<std::int64_t>(device->height) - x - w;
    dstCol = y;
  } else {
    srcRow = f.top;
    rows = static_cast<std::int64_t>(f.bottom) - f.top;
    srcCol = f.left;
    cols = static_cast<std::int64_t>(f.right) - f.left;
    dstRow = y;
    dstCol = x;
  }
  // Keep the copy inside both the picture and the draw target.
  auto cut = [](std::int64_t& s, std::int64_t& d, std::int64_t& n, std::int64_t sLimit, std::int64_t dLimit) {
    // Source and target starts move together so the pixels stay matched: s 0, d -5, n 20 becomes s
    // 5, d 0, n 15. The length can end up zero or negative, which the caller tests.
    if (s < 0) {
      d -= s;
      n += s;
      s = 0;
    }
    if (d < 0) {
      s -= d;
      n += d;
      d = 0;
    }
    if (s + n > sLimit) n = sLimit - s;
    if (d + n > dLimit) n = dLimit - d;
  };
  cut(srcRow, dstRow, rows, texture->height, device->targetHeight);
  cut(srcCol, dstCol, cols, texture->width, device->targetWidth);
  if (rows <= 0 || cols <= 0) return;
  // The stride is in bytes, while the copy counts 16-bit pixels.
  const std::int64_t targetRow = device->targetStride / 2;
  const std::uint16_t* src = reinterpret_cast<const std::uint16_t*>(texture->pixels);
  std::uint16_t* dst = reinterpret_cast<std::uint16_t*>(device->drawTarget);
  for (std::int64_t r = 0; r < rows; ++r) {
    const std::uint16_t* s = src + (srcRow + r) * texture->width + srcCol;
    std::uint16_t* d = dst + (dstRow + r) * targetRow + dstCol;
    for (std::int64_t c = 0; c < cols; ++c)
      if (s[c] != 0) d[c] = s[c];
  }
}
