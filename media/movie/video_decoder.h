// The movie player's video decoders, chosen by the movie's video handler:
// Vp31Decoder decodes "vp31" video and converts each picture straight into
// the display's frame memory; the plain VideoDecoder, for anything else,
// decodes nothing and presents black.
#pragma once

#include <cstdint>

#include "platform/types.h"

class GraphicsDevice;
struct Vp3Decoder;

// x, y, width, height.
struct MovieRect {
  int32_t x, y, width, height;
};

class VideoDecoder {
 public:
  VideoDecoder() = default;
  virtual ~VideoDecoder() = default;
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  virtual int Init(GraphicsDevice* graphics, int32_t pictureWidth, int32_t pictureHeight);
  virtual int Decode(const MovieRect* target, const MovieRect* frame, const BYTE* data, DWORD size);
  // Fills the target rectangle with black.
  virtual int Present(const MovieRect* target, const MovieRect* frame, const BYTE* data, DWORD size);
  virtual int Reserved1() { return 1; }  // called by nothing
  virtual int Reserved2() { return 1; }  // called by nothing

  int32_t width = 0;
  int32_t height = 0;
  GraphicsDevice* device = nullptr;
};

class Vp31Decoder : public VideoDecoder {
 public:
  ~Vp31Decoder() override;
  // -1 when the picture size is one the VP3 decoder cannot take.
  int Init(GraphicsDevice* graphics, int32_t pictureWidth, int32_t pictureHeight) override;
  // An empty or missing frame decodes nothing: the last picture stays.
  int Decode(const MovieRect* target, const MovieRect* frame, const BYTE* data, DWORD size) override;
  // Converts the last picture into the device's frame memory; between the
  // device's BeginDraw and EndDraw only (the frame pointer is valid there).
  int Present(const MovieRect* target, const MovieRect* frame, const BYTE* data, DWORD size) override;

  Vp3Decoder* instance = nullptr;
  int32_t rotatedPitch = 0;  // frame-memory row length in pixels of the rotated display
};
