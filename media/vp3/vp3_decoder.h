// Movie video decoder: turns one compressed frame at a time into a YUV 4:2:0
// picture held in bordered planes whose rows run bottom-up.
#pragma once

#include <cstdint>

struct Vp3Decoder;

// The decoded picture. Words 1, 2 and 5 and the three plane pointers are
// filled; pointers are the picture origins (bottom-left sample) inside the
// last decoded frame, and each row lies one stride above the previous one.
struct Vp3FrameDescription {
  uint32_t word0;
  uint32_t height;
  uint32_t lumaStride;
  uint32_t word3;
  uint32_t word4;
  uint32_t chromaStride;
  uint8_t* luma;
  uint8_t* chromaB;
  uint8_t* chromaR;
};

// Creates a decoder for pictures of width x height pixels. Returns 1 with the
// instance stored, or 0 with *instance null when set-up fails (sizes that are
// not positive multiples of 16, or too large, fail).
int Vp3Create(Vp3Decoder** instance, int width, int height);

// Decodes one frame into the last frame; returns 0. Bytes past the end of the
// frame read as 0, so a truncated or damaged frame gives a damaged picture.
int Vp3DecodeFrame(Vp3Decoder* instance, const uint8_t* data, uint32_t size);

void Vp3GetFrame(Vp3Decoder* instance, Vp3FrameDescription* description);

// Frees the instance (a null instance is accepted) and clears the pointer.
int Vp3Destroy(Vp3Decoder** instance);

// Diagnostics only: filter the last frame before extending its border (the
// order other decoders of the format use) instead of after.
void Vp3SetFilterBeforeBorder(Vp3Decoder* instance, bool on);
