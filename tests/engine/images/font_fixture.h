// Hand-built fonts and a guarded 16-bit frame buffer for the font and text tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/graphics/font.h"
#include "engine/graphics/graphics_device.h"
#include "engine/io/byte_stream.h"
#include "tools/content/fnt_writer.h"

// A stream over bytes in memory.
class BytesStream : public ByteStream {
 public:
  explicit BytesStream(std::vector<std::uint8_t> bytes) : data(std::move(bytes)) {}
  DWORD Read(void* buffer, DWORD count) override {
    if (closed) return 0;
    std::size_t n = std::min<std::size_t>(count, data.size() - pos);
    if (n == 0) return 0;
    std::memcpy(buffer, data.data() + pos, n);
    pos += n;
    return static_cast<DWORD>(n);
  }
  DWORD Write(const void*, DWORD) override { return 0; }
  DWORD Seek(LONG offset, DWORD) override { return static_cast<DWORD>(pos = static_cast<std::size_t>(offset)); }
  void Close() override { closed = true; }
  DWORD Size() override { return static_cast<DWORD>(data.size()); }
  bool closed = false;

 private:
  std::vector<std::uint8_t> data;
  std::size_t pos = 0;
};

// Height 12. 'A': 5 columns whose coverage runs 0, 7, 8, 128, 255 on every row.
// 'B': 2 columns full. The space glyph in the table: 3 columns of 200 (only the
// fast draw shows it). '.': one pixel at row 0. Every other glyph is empty.
inline FontStrip TestFontStrip(const std::string& name = "Test Font") {
  FontStrip f;
  f.name = name;
  f.height = 12;
  f.rowBytes = 11;
  f.coverage.assign(static_cast<std::size_t>(f.height) * f.rowBytes, 0);
  const int A = 'A' - 32, B = 'B' - 32, dot = '.' - 32;
  f.column[A] = 0;
  f.width[A] = 5;
  f.column[B] = 5;
  f.width[B] = 2;
  f.column[0] = 7;
  f.width[0] = 3;
  f.column[dot] = 10;
  f.width[dot] = 1;
  const std::uint8_t ramp[5] = {0, 7, 8, 128, 255};
  for (int r = 0; r < f.height; ++r) {
    std::uint8_t* row = f.coverage.data() + static_cast<std::size_t>(r) * f.rowBytes;
    std::memcpy(row, ramp, 5);
    row[5] = row[6] = 255;
    row[7] = row[8] = row[9] = 200;
  }
  f.coverage[10] = 255;
  return f;
}

// A device record whose back buffer is a guarded array of w x h pixels; no
// display behind it. Surface fonts draw into it.
struct GuardedDevice {
  static constexpr int kGuard = 4096;  // pixels each side
  static constexpr std::uint16_t kGuardValue = 0xBEEF;
  GraphicsDevice device;
  std::vector<std::uint16_t> memory;

  GuardedDevice(int w, int h, bool rotated, std::uint16_t background = 0x1234) {
    memory.assign(static_cast<std::size_t>(w) * h + 2 * kGuard, kGuardValue);
    for (int i = 0; i < w * h; ++i) memory[kGuard + i] = background;
    device.backBuffer = reinterpret_cast<BYTE*>(memory.data() + kGuard);
    device.drawTarget = device.backBuffer;
    device.width = device.targetWidth = w;
    device.height = device.targetHeight = h;
    device.targetStride = w * 2;
    device.targetBitsPerPixel = device.bitsPerPixel = 16;
    device.rotated = rotated ? 1 : 0;
    device.longSide = w > h ? w : h;
    device.shortSide = w > h ? h : w;
  }
  ~GuardedDevice() { device.backBuffer = device.drawTarget = nullptr; }
  std::uint16_t& At(int x, int y) { return memory[kGuard + static_cast<std::size_t>(y) * device.width + x]; }
  bool GuardsIntact() const {
    for (int i = 0; i < kGuard; ++i)
      if (memory[i] != kGuardValue || memory[memory.size() - 1 - i] != kGuardValue) return false;
    return true;
  }
};

// Loads a font from bytes into a surface font bound to the device.
inline SurfaceFont* LoadSurfaceFont(GraphicsDevice* device, const std::vector<std::uint8_t>& bytes) {
  SurfaceFont* font = new SurfaceFont(device);
  BytesStream stream(bytes);
  font->Load(&stream);
  return font;
}

// The blend as a closed form: per component floor(a + (b - a) w / 32).
inline std::uint16_t ReferenceBlend(std::uint16_t a, std::uint16_t b, int w) {
  auto mix = [&](int shift, int mask) {
    const int ca = (a >> shift) & mask, cb = (b >> shift) & mask;
    const int d = (cb - ca) * w;
    const int q = d >= 0 ? d / 32 : -((-d + 31) / 32);  // floor division
    return (ca + q) << shift;
  };
  return static_cast<std::uint16_t>(mix(11, 31) | mix(5, 63) | mix(0, 31));
}
