/*
 * Keeps a copy of the latest published panel with a running count, and turns RGB565 pixels into
 * PNG files through libpng. CaptureFrame updates both and, when the directory variable is set,
 * passes the same pixels to WriteRgb565Png. That function uses none of the shared state, so it can
 * write other pictures too.
 */
#include "platform/headless/frame_capture.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/display_panel.h"

namespace {

std::vector<WORD> lastFrame;
DWORD frameCount = 0;

struct PngFile {
  std::FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  // Cleans up on each return path of WriteRgb565Png, whichever of the three were created; libpng's
  // structs go before the file they write to.
  ~PngFile() {
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    if (file) std::fclose(file);
  }
};

}  // namespace

const WORD* CapturedFrame() { return lastFrame.empty() ? nullptr : lastFrame.data(); }
DWORD CapturedFrameCount() { return frameCount; }

void ClearCapturedFrames() {
  lastFrame.clear();
  frameCount = 0;
}

void CaptureFrame(const WORD* panel) {
  lastFrame.assign(panel, panel + kPanelWidth * kPanelHeight);
  // Counted before the name is built, so the first file is frame_00001.png; ClearCapturedFrames
  // makes the numbering start over.
  ++frameCount;
  const char* dir = std::getenv("FELTMOOR_FRAME_DIR");
  if (dir && *dir) {
    char path[1024];
    std::snprintf(path, sizeof path, "%s/frame_%05u.png", dir, static_cast<unsigned>(frameCount));
    WriteRgb565Png(path, panel, kPanelWidth, kPanelHeight, kPanelWidth);
  }
}

bool WriteRgb565Png(const char* path, const WORD* pixels, int width, int height, int stride) {
  if (!path || !pixels || width <= 0 || height <= 0 || stride < width) return false;
  PngFile out;
  out.file = std::fopen(path, "wb");
  if (!out.file) return false;
  out.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!out.png) return false;
  out.info = png_create_info_struct(out.png);
  if (!out.info) return false;
  std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
  // libpng reports errors by jumping back here. Both out and row are built before this point, so
  // returning still destroys them.
  if (setjmp(png_jmpbuf(out.png))) return false;
  png_init_io(out.png, out.file);
  png_set_IHDR(out.png, out.info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // No time stamp or other varying chunks: the same picture gives the same bytes.
  png_write_info(out.png, out.info);
  for (int y = 0; y < height; ++y) {
    const WORD* src = pixels + static_cast<std::size_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      unsigned p = src[x];
      unsigned r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
      // Widen each component so that full intensity is 255.
      row[x * 3 + 0] = static_cast<png_byte>((r << 3) | (r >> 2));
      // Green has six bits: 63 gives 252 | 3 = 255, and 32 gives 128 | 2 = 130.
      row[x * 3 + 1] = static_cast<png_byte>((g << 2) | (g >> 4));
      row[x * 3 + 2] = static_cast<png_byte>((b << 3) | (b >> 2));
    }
    png_write_row(out.png, row.data());
  }
  png_write_end(out.png, nullptr);
  return std::fflush(out.file) == 0;
}
