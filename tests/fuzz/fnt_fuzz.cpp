// Fuzz target for bitmap fonts: the input loaded as a font, then text with
// every kind of character measured and drawn upright, turned, fast, clipped
// and word-wrapped into a frame buffer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/graphics/font.h"
#include "engine/graphics/graphics_device.h"
#include "engine/graphics/rect.h"
#include "tests/fuzz/image_fuzz_support.h"

// Points a 176 x 220, 16-bit device at a static buffer, loads the input into two fonts and runs
// the text calls on them. The result of Load is ignored, so input it rejects still goes through
// measuring and drawing with whatever state the font was left in. The buffer is kept between
// inputs and is not cleared.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::vector<std::uint16_t> frame(176 * 220);
  GraphicsDevice device;
  device.backBuffer = device.drawTarget = reinterpret_cast<BYTE*>(frame.data());
  device.width = device.targetWidth = 176;
  device.height = device.targetHeight = 220;
  device.targetStride = 352;
  device.bitsPerPixel = device.targetBitsPerPixel = 16;
  device.longSide = 220;
  device.shortSide = 176;
  SurfaceFont font(&device);
  FuzzBytesStream stream(data, size);
  font.Load(&stream);
  Font plain;
  FuzzBytesStream again(data, size);
  plain.Load(&again);

  static const WCHAR kText[] = {u'A', u' ', u'g', 10, 8, 31, 159, 200, 255, 0x2019, u'~', u'W', u' ', u'x', 0};
  // The first two bytes double as the position: a signed byte times 3 gives -384 to 381, so text
  // can start beyond any edge of the frame.
  const int x = size > 0 ? static_cast<std::int8_t>(data[0]) * 3 : 0;
  const int y = size > 1 ? static_cast<std::int8_t>(data[1]) * 3 : 0;
  font.DrawText(x, y, 0xFFFF, kText, 1, nullptr);
  font.DrawTextTurned(x, 219 - y, 0xFFFF, kText, 1, nullptr);
  font.DrawTextFast(x, y, 0xFFFF, kText);
  std::int32_t w = 50, h = 0;
  device.MeasureTextPixels(&font, kText, &w, &h, 1);
  plain.TextWidth(kText);
  for (BYTE rotated : {0, 1}) {
    device.rotated = rotated;
    // Larger than the frame on all sides, so this clip alone does not keep the drawing inside the
    // buffer.
    Rect clip{-10, -10, 300, 300};
    device.DrawTextPixels(&font, x, y, kText, 100, 0xF800, 0, 0x001F, 1, 1, 0, 0, &clip, 1, 1);
    Rect small{5, 5, 60, 40};
    device.DrawTextPixels(&font, 5, 5, kText, 100, 0xF800, 0, 0x001F, 0, 1, 0, 0, &small, 1, 1);
    device.DrawText(&font, x << 10, y << 10, kText, 100, 0xF800, 0, 0x001F, 0, 1, 0, 0, nullptr, 0, 0);
  }
  // The pixels belong to the static vector, so the device gives them up before it is destroyed.
  device.backBuffer = device.drawTarget = nullptr;
  return 0;
}
