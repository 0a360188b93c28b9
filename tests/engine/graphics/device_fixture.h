// A display device opened on the headless panel, for the graphics tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/graphics/gapi_device.h"
#include "engine/graphics/texture.h"
#include "platform/backend.h"
#include "platform/display_panel.h"

// The backend, layout and suspend state are set before Init, whose resulting orientation depends
// on the layout. Init is asked for 176 x 220 either way, yet a landscape device ends up 220 x 176.
inline std::unique_ptr<GapiDevice> OpenDevice(PanelLayout layout = PanelLayout::Portrait, bool gdi = false) {
  SelectPlatformBackend(PlatformBackend::Headless);
  PanelSetLayout(layout);
  PanelSetSuspended(false);
  auto device = std::make_unique<GapiDevice>();
  // Must precede Init, which creates the DIB section in this mode.
  device->gdiMode = gdi ? 1 : 0;
  device->Init(nullptr, 176, 220, 16, nullptr);
  return device;
}

// A texture made in memory.
inline std::unique_ptr<Texture> MakeTexture(std::uint16_t format, int w, int h) {
  auto t = std::make_unique<Texture>();
  t->format = format;
  t->width = t->loadedWidth = static_cast<std::uint16_t>(w);
  t->height = t->loadedHeight = static_cast<std::uint16_t>(h);
  t->log2Width = FloorLog2(w);
  // calloc zeroes the pixels, so a test only writes the texels it needs.
  t->pixels = static_cast<BYTE*>(std::calloc(static_cast<std::size_t>(w) * h, TexturePixelBytes(format)));
  return t;
}

inline WORD* Pixels16(Texture* t) { return reinterpret_cast<WORD*>(t->pixels); }

// Takes frame coordinates, not logical ones: on a rotated device the two differ.
inline WORD BackPixel(const GapiDevice& d, int x, int y) {
  return reinterpret_cast<const WORD*>(d.backBuffer)[y * d.width + x];
}

// Row by row, so entry i is column i % kPanelWidth, row i / kPanelWidth.
inline std::vector<WORD> PanelImage() {
  std::vector<WORD> image(kPanelWidth * kPanelHeight);
  PanelCopyImage(image.data());
  return image;
}
