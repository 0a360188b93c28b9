// The predicted paths the frame composer draws while the player aims: one
// polyline per ball, owned and grown by the tracking-lines state. The
// composer only reads them.
#pragma once

#include <cstdint>

#include "engine/graphics/gapi_device.h"
#include "engine/graphics/vertex.h"

struct TrackingLine {
  const Vertex* vertices = nullptr;  // the path's points (x, 0, z); null: no line
  std::int32_t segmentCount = 0;     // points - 1
  const LineRecord* line = nullptr;  // indices, colours and dashing
};

// Index = ball number.
extern TrackingLine trackingLines[16];
