// Opening and closing the display, the frame, and showing the back buffer.
#include <cstdlib>
#include <cstring>

#include "engine/graphics/font.h"
#include "engine/graphics/gapi_device.h"
#include "platform/gapi.h"
#include "platform/gdi.h"

GapiDevice* AsGapiDevice(GraphicsDevice* d) { return d && d->gapiKind ? static_cast<GapiDevice*>(d) : nullptr; }

GapiDevice::GapiDevice() {
  gapiKind = 1;
  backBuffer = nullptr;
  framePointer = nullptr;
  rotated = 0;
  gdiMode = 0;
  scratchBase = static_cast<BYTE*>(std::malloc(kScratchPoolBytes));
  scratchUsed = 0;
}

GapiDevice::~GapiDevice() { CloseDisplay(); }

Font* GapiDevice::CreateFont() { return new SurfaceFont(this); }

int GapiDevice::OpenDisplay(HWND displayWindow) {
  if (displayOpen) CloseDisplay();
  GXOpenDisplay(displayWindow, GX_FULLSCREEN);
  GXDisplayProperties p = GXGetDisplayProperties();

  HDC screen = GetDC(nullptr);
  RawFrameBufferInfo raw{};
  if (ExtEscape(screen, GETRAWFRAMEBUFFER, 0, nullptr, sizeof raw, reinterpret_cast<char*>(&raw)) > 0)
    rawFramePointer = raw.pFramePointer;

  // A display that reports no size or an unknown depth is left closed: nothing
  // can be drawn, and nothing is written.
  if (p.cxWidth == 0 || p.cyHeight == 0 || p.cxWidth > 4096 || p.cyHeight > 4096 || p.cBPP != 16) {
    ReleaseDC(nullptr, screen);
    return 0;
  }
  if (p.cbyPitch >= 1 || gdiMode) {
    // Rows run down the portrait panel. GDI mode always draws the panel as the
    // window shows it, portrait, whatever the frame memory's layout.
    rotated = 1;
    width = static_cast<std::int32_t>(p.cxWidth);
    height = static_cast<std::int32_t>(p.cyHeight);
  } else {
    rotated = 0;
    width = static_cast<std::int32_t>(p.cyHeight);
    height = static_cast<std::int32_t>(p.cxWidth);
  }
  bitsPerPixel = p.cBPP;
  halfWidth = width / 2;
  halfHeight = height / 2;
  halfWidthFixed = halfWidth << 16;
  halfHeightFixed = halfHeight << 16;
  bytesPerLine = p.cBPP / 8 * static_cast<std::int32_t>(p.cxWidth);

  std::size_t frameBytes = static_cast<std::size_t>(width) * height * (p.cBPP / 8);
  if (!gdiMode) backBuffer = static_cast<BYTE*>(std::calloc(frameBytes, 1));
  previousFrame = static_cast<BYTE*>(std::malloc(frameBytes));
  if (previousFrame) std::memset(previousFrame, 0xA5, frameBytes);
  maskBuffer = static_cast<BYTE*>(std::calloc(static_cast<std::size_t>(width) * height, 1));
  if (!scratchBase) scratchBase = static_cast<BYTE*>(std::malloc(kScratchPoolBytes));
  scratchUsed = 0;

  viewport[0] = 0;
  viewport[1] = 0;
  viewport[2] = width;
  viewport[3] = height;
  targetWidth = width;
  targetHeight = height;
  longSide = width > height ? width : height;
  shortSide = width > height ? height : width;
  targetBitsPerPixel = p.cBPP;

  if (gdiMode) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 16;
    info.bmiHeader.biCompression = BI_BITFIELDS;
    info.bmiHeader.biSizeImage = static_cast<DWORD>(frameBytes);
    info.bmiColors[0] = 0xF800;
    info.bmiColors[1] = 0x07E0;
    info.bmiColors[2] = 0x001F;
    void* bits = nullptr;
    dibSection = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    backBuffer = static_cast<BYTE*>(bits);
    memoryDc = CreateCompatibleDC(screen);
    if (memoryDc && dibSection) SelectObject(memoryDc, dibSection);
  }
  ReleaseDC(nullptr, screen);
  drawTarget = backBuffer;
  targetStride = width * 2;
  displayOpen = backBuffer && previousFrame && maskBuffer;
  if (!displayOpen) drawTarget = nullptr;
  return 0;
}

int GapiDevice::CloseDisplay() {
  if (gdiMode) {
    if (dibSection) DeleteObject(dibSection);
    if (memoryDc) DeleteDC(memoryDc);
    dibSection = nullptr;
    memoryDc = nullptr;
  } else {
    std::free(backBuffer);
  }
  backBuffer = nullptr;
  std::free(scratchBase);
  scratchBase = nullptr;
  scratchUsed = 0;
  std::free(previousFrame);
  previousFrame = nullptr;
  std::free(maskBuffer);
  maskBuffer = nullptr;
  drawTarget = nullptr;
  framePointer = nullptr;
  displayOpen = false;
  GXCloseDisplay();
  return 0;
}

int GapiDevice::BeginDraw() {
  if (!gdiMode) {
    framePointer = static_cast<BYTE*>(GXBeginDraw());
    if (framePointer && !rotated) framePointer -= 2 * width - 2;
  }
  // The frame always starts on the back buffer's geometry; a frame left on the
  // mask buffer would otherwise be drawn at twice its row length.
  if (drawTarget == maskBuffer && maskBuffer) {
    drawTarget = backBuffer;
    targetWidth = width;
    targetHeight = height;
  }
  targetStride = width * 2;
  targetBitsPerPixel = bitsPerPixel;
  return 0;
}

int GapiDevice::EndDraw() {
  if (!gdiMode) GXEndDraw();
  return 0;
}

int GapiDevice::Present() {
  if (!displayOpen) return 0;
  if (gdiMode) {
    HDC dc = GetDC(window);
    BitBlt(dc, 0, 0, width, height, memoryDc, 0, 0, SRCCOPY);
    ReleaseDC(window, dc);
    return 0;
  }
  if (!framePointer) return 0;
  std::size_t bytes = static_cast<std::size_t>(width) * height * 2;
  if (fullCopyOnce) {
    fullCopyOnce = 0;
    std::memcpy(framePointer, backBuffer, bytes);
    // The copy of what the frame shows stays true, so later frames write every
    // word that differs from it.
    std::memcpy(previousFrame, backBuffer, bytes);
    return 0;
  }
  std::size_t words = (static_cast<std::size_t>(width) * height) / 2;
  // Pairs of words are compared at once; within a pair that differs, only the
  // word that changed is written. The result is the word-by-word rule.
  std::size_t i = words;
  while (i > 0) {
    if (i >= 2) {
      std::uint64_t now, before;
      std::memcpy(&now, backBuffer + (i - 2) * 4, 8);
      std::memcpy(&before, previousFrame + (i - 2) * 4, 8);
      if (now == before) {
        i -= 2;
        continue;
      }
    }
    --i;
    std::uint32_t now, before;
    std::memcpy(&now, backBuffer + i * 4, 4);
    std::memcpy(&before, previousFrame + i * 4, 4);
    if (now != before) {
      std::memcpy(framePointer + i * 4, &now, 4);
      std::memcpy(previousFrame + i * 4, &now, 4);
    }
  }
  return 0;
}
