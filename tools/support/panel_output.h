// What the drawing tools write once their frames are shown: the panel as a
// PNG, the logical screen upright and three times enlarged as the window shows
// it, and a hash of the panel's words.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/display_panel.h"
#include "platform/headless/frame_capture.h"
#include "platform/types.h"

// The panel as it stands now; empty paths write nothing. On a failed write,
// prints "tool: cannot write 'path'" and returns false.
inline bool WritePanelImages(const char* tool, const std::string& out, const std::string& view,
                             std::uint32_t* panelHash) {
  std::vector<WORD> panel(kPanelWidth * kPanelHeight);
  PanelCopyImage(panel.data());
  if (!out.empty() && !WriteRgb565Png(out.c_str(), panel.data(), kPanelWidth, kPanelHeight, kPanelWidth)) {
    std::fprintf(stderr, "%s: cannot write '%s'\n", tool, out.c_str());
    return false;
  }
  if (!view.empty()) {
    const int scale = 3, vw = kPanelHeight * scale, vh = kPanelWidth * scale;
    std::vector<WORD> upright(static_cast<std::size_t>(vw) * vh);
    for (int y = 0; y < vh; ++y)
      for (int x = 0; x < vw; ++x)
        upright[static_cast<std::size_t>(y) * vw + x] = panel[(kPanelHeight - 1 - x / scale) * kPanelWidth + y / scale];
    if (!WriteRgb565Png(view.c_str(), upright.data(), vw, vh, vw)) {
      std::fprintf(stderr, "%s: cannot write '%s'\n", tool, view.c_str());
      return false;
    }
  }
  std::uint32_t hash = 2166136261u;
  for (WORD p : panel) hash = (hash ^ p) * 16777619u;
  *panelHash = hash;
  return true;
}
