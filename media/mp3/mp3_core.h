// Layer III decoding primitives: header and side information, scale factors,
// Huffman decoding of the spectral lines, requantisation with stereo
// processing, the hybrid inverse transform and the polyphase synthesis.
// All return 0, or -2 when an argument is out of range (outputs are then
// partly written, but always within their arrays).
#pragma once

#include <cstdint>

#include "media/mp3/mp3_bit_reader.h"

struct Mp3FrameHeader {
  int32_t id;             // 1 MPEG-1, 0 MPEG-2 (lower sampling rates)
  int32_t layer;          // the header's layer code; 1 is Layer III
  int32_t protectionBit;  // 0: a CRC word follows the header
  int32_t bitrateIndex;
  int32_t samplingIndex;
  int32_t padding;
  int32_t privateBit;
  int32_t mode;  // 0 stereo, 1 joint stereo, 2 dual channel, 3 single channel
  int32_t modeExtension;
  int32_t rightsFlag;
  int32_t homeFlag;
  int32_t emphasis;
  int32_t crc;
};

// Side information of one granule and channel.
struct Mp3GranuleInfo {
  int32_t part2_3_length;
  int32_t big_values;
  int32_t global_gain;
  int32_t scalefac_compress;
  int32_t window_switching_flag;
  int32_t block_type;
  int32_t mixed_block_flag;
  int32_t table_select[3];
  int32_t subblock_gain[3];
  int32_t region0_count;
  int32_t region1_count;
  int32_t preflag;
  int32_t scalefac_scale;
  int32_t count1table_select;
};

constexpr int32_t kMp3LinesPerGranule = 576;

int UnpackFrameHeader(const uint8_t** bytes, Mp3FrameHeader* header);

// Records are written granule by granule, channel by channel (MPEG-1: two
// granules; MPEG-2: one).
int UnpackSideInfo(const uint8_t** bytes, Mp3GranuleInfo* records, int32_t* mainDataBegin, int32_t* privateBits,
                   int32_t scfsi[2][4], const Mp3FrameHeader& header);

int UnpackScaleFactors(Mp3BitPointer* bits, int8_t scaleFactors[40], Mp3GranuleInfo* record, const int32_t scfsi[4],
                       const Mp3FrameHeader& header, int granule, int channel);

// Decodes the big-value and count1 regions; leaves the pointer exactly
// `budget` bits after where it started.
int DecodeHuffmanLines(Mp3BitPointer* bits, int32_t lines[576], int32_t* nonzeroBound, const Mp3GranuleInfo& record,
                       const Mp3FrameHeader& header, int32_t budget);

// Requantises the Huffman values of the frame's channels (one or two, from
// the header's mode) to spectral lines in single precision, full scale 1.0,
// and stereo-processes them. `records` points at the granule's first record;
// the second channel's follows it. `zeroedBands`, when given, is increased by
// the number of non-empty bands zeroed because their exponent was negative
// (possible only with global_gain above 210).
int RequantizeStereo(const int32_t values[2][576], float lines[2][576], int32_t nonzeroBound[2],
                     const int8_t scaleFactors[2][40], const Mp3GranuleInfo* records, const Mp3FrameHeader& header,
                     float work[576], int32_t* zeroedBands = nullptr);

// A granule's 18 slots of 32 subband samples, full scale 1.0, as the
// synthesis reads them: slot t of subband k at [t / 4][k][t % 4], four slots
// side by side (the last group holds two, then two zeros).
constexpr int kMp3SlotGroups = 5;

// The hybrid inverse transform of one channel's granule: 576 lines in (alias
// reduction is done on them in place), 18 slots of subband samples out, in
// single precision; `overlap` keeps each slot's second half, slot t of
// subband k at 32 t + k. The subband samples and the overlap are 16-byte
// aligned. InverseMdct uses the target's SIMD lanes; InverseMdctPlain is the
// same arithmetic in plain C++ and gives the same bits.
int InverseMdct(float lines[576], float subbandSamples[kMp3SlotGroups][32][4], float overlap[576],
                int32_t nonzeroBound, int32_t* previousSubbands, int32_t blockType, int32_t mixedBlockFlag);
int InverseMdctPlain(float lines[576], float subbandSamples[kMp3SlotGroups][32][4], float overlap[576],
                     int32_t nonzeroBound, int32_t* previousSubbands, int32_t blockType, int32_t mixedBlockFlag);

// The synthesis history of one channel: per word a slot's transform gives
// the output samples (32 read at even ages, then 32 at odd ages), its value
// in the latest slots one after the other: the previous granule's last 15 at
// 1..15, then while a granule is synthesised its 18 at 16..33 (34 and 35
// take the padding slots).
struct Mp3SynthesisState {
  alignas(16) float history[64][36];
};

// A granule's 18 slots (16-byte aligned) to 18 x 32 PCM samples (slot t's at
// 32 t times the stride). SynthesizeGranule uses the target's SIMD lanes;
// SynthesizeGranulePlain is the same arithmetic in plain C++ and gives the
// same bits.
int SynthesizeGranule(const float subbandSamples[kMp3SlotGroups][32][4], int16_t* pcm, Mp3SynthesisState* state,
                      int32_t stride);
int SynthesizeGranulePlain(const float subbandSamples[kMp3SlotGroups][32][4], int16_t* pcm, Mp3SynthesisState* state,
                           int32_t stride);
