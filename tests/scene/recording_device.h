// A device that records the scene's texture binds and draws (and still draws).
#pragma once

#include <string>
#include <vector>

#include "engine/graphics/gapi_device.h"

struct DrawCall {
  std::string what;  // "tex" or "draw"
  const void* pointer;  // texture or face array
  int mode;
  int count;
  int spanMode;
  bool cover = false;  // made while the device recorded cover
};

class RecordingDevice : public GapiDevice {
 public:
  std::vector<DrawCall> calls;
  std::vector<Rect> fills;  // FillScreenRect rectangles (fractions)
  std::vector<std::uint32_t> fillColours;
  int FillScreenRect(const Rect* rect, std::uint32_t flags, std::uint32_t colour) override {
    fills.push_back(*rect);
    fillColours.push_back(colour | (flags << 24));
    return GapiDevice::FillScreenRect(rect, flags, colour);
  }
  int SetTexture(std::int32_t stage, Texture* texture) override {
    calls.push_back({"tex", texture, 0, 0, spanMode});
    return GapiDevice::SetTexture(stage, texture);
  }
  int DrawIndexed(std::int32_t mode, std::int32_t transformed, const Vertex* vertices, std::int32_t vertexCount,
                  const void* faces, std::int32_t count, std::int32_t transform) override {
    calls.push_back({"draw", faces, mode, count, spanMode, coverSink != nullptr});
    return GapiDevice::DrawIndexed(mode, transformed, vertices, vertexCount, faces, count, transform);
  }
};
