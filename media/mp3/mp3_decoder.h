// MP3 frame layer: takes one Layer III frame at a time out of the input ring,
// keeps the bit reservoir and drives the decoding primitives granule by
// granule into interleaved 16-bit stereo slots.
#pragma once

#include <cstdint>

#include "media/mp3/mp3_core.h"

// The stream's input ring: `data` from `read` to `last` (inclusive) is
// unread; the ring is empty when `read` equals `last`.
struct Mp3InputRing {
  uint8_t data[65536];
  int32_t read;
  int32_t last;
  int32_t size;
};

struct Mp3DecoderState {
  Mp3FrameHeader header;
  uint8_t headerBytes[68];
  Mp3GranuleInfo granuleInfo[4];
  int8_t scaleFactors[2][40];
  int32_t scfsi[2][4];
  int32_t spectrum[2][576];  // Huffman values
  alignas(16) float lines[2][576];
  int32_t nonzeroBound[2];
  float stereoWork[576];
  alignas(16) float imdctOut[2][kMp3SlotGroups][32][4];
  alignas(16) float overlap[2][576];
  int32_t previousSubbands[2];
  Mp3SynthesisState synthesis[2];
  uint8_t reservoir[4096];
  int32_t reservoirFill;
  int32_t channels;
  int32_t valuesPerFrame;
  // Diagnostics: granule channels in which a band was zeroed because
  // global_gain was above 210 (its exponent negative).
  int32_t zeroedGranules;
};

enum Mp3FrameResult : int {
  kMp3Decoded = 0,
  kMp3NoSync = 100,
  kMp3NotEnoughData = 101,
  kMp3ReservoirUnderflow = 102,
  kMp3BadHeader = 103,
};

int ResetMp3Decoder(Mp3DecoderState* state, Mp3InputRing* ring);
int FindFrameSync(Mp3InputRing* ring);
int32_t ReadRing(Mp3InputRing* ring, uint8_t* destination, int32_t n);
int32_t RingFill(const Mp3InputRing* ring);
// Decodes one frame; `output` receives valuesPerFrame values (at most 2,304).
int DecodeMp3Frame(Mp3InputRing* ring, int16_t* output, Mp3DecoderState* state);

// The length of an ID3v2 tag (header, body and footer) that starts at bytes
// (n of them readable), or 0 when none starts there.
int32_t Id3v2TagLength(const uint8_t* bytes, int32_t n);

// Appends bytes after `last` (for whoever fills the ring); returns how many
// fitted. An empty ring restarts just after `last`.
int32_t AppendToMp3Ring(Mp3InputRing* ring, const uint8_t* bytes, int32_t n);
