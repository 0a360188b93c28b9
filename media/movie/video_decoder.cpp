/*
 * Splits showing a movie frame into two steps: decoding leaves the picture inside the VP3
 * instance, and presenting fetches it from there and converts it for the display. A late frame can
 * therefore be decoded without being shown. Init comes first; with no instance both VP3 steps do
 * nothing and return 0.
 */
#include "media/movie/video_decoder.h"

#include "engine/graphics/gapi_device.h"
#include "engine/graphics/graphics_device.h"
#include "media/movie/yuv_to_rgb565.h"
#include "media/vp3/vp3_decoder.h"

int VideoDecoder::Init(GraphicsDevice* graphics, int32_t pictureWidth, int32_t pictureHeight) {
  device = graphics;
  width = pictureWidth;
  height = pictureHeight;
  return 0;
}

int VideoDecoder::Decode(const MovieRect*, const MovieRect*, const BYTE*, DWORD) { return 0; }

int VideoDecoder::Present(const MovieRect* target, const MovieRect*, const BYTE*, DWORD) {
  if (!device || !target) return 0;
  // Rect takes edges, not a size: x 10 with width 100 gives a right edge of 110.
  const Rect r{target->x, target->y, target->x + target->width, target->y + target->height};
  device->FillRect(&r, kFillOn, 0);
  return 0;
}

Vp31Decoder::~Vp31Decoder() {
  if (instance) Vp3Destroy(&instance);
}

int Vp31Decoder::Init(GraphicsDevice* graphics, int32_t pictureWidth, int32_t pictureHeight) {
  VideoDecoder::Init(graphics, pictureWidth, pictureHeight);
  rotatedPitch = graphics ? graphics->width : 0;
  // A repeated Init frees the earlier instance first, so it does not leak.
  if (instance) Vp3Destroy(&instance);
  return Vp3Create(&instance, pictureWidth, pictureHeight) ? 0 : -1;
}

int Vp31Decoder::Decode(const MovieRect*, const MovieRect*, const BYTE* data, DWORD size) {
  if (!instance || !data || size == 0) return 0;
  return Vp3DecodeFrame(instance, data, size);
}

int Vp31Decoder::Present(const MovieRect*, const MovieRect*, const BYTE*, DWORD) {
  if (!instance || !device || !device->framePointer) return 0;
  Vp3FrameDescription picture{};
  Vp3GetFrame(instance, &picture);
  const int lumaStride = static_cast<int>(picture.lumaStride);
  const int chromaStride = static_cast<int>(picture.chromaStride);
  // The rotated converter takes rows before columns, so device height and width change places
  // between the two calls.
  if (device->rotated)
    return ConvertYuvToRgb565Rotated(picture.luma, lumaStride, picture.chromaB, picture.chromaR, chromaStride,
                                     device->framePointer, width, height, device->height, device->width, rotatedPitch);
  return ConvertYuvToRgb565(picture.luma, lumaStride, picture.chromaB, picture.chromaR, chromaStride,
                            device->framePointer, width, height, device->width, device->height);
}
