// Constant tables of the Layer III decoder: the standard's code words, band
// boundaries and scale-factor layouts, and the single-precision factors of every
// stage. The factor tables that follow from formulas are computed once, on
// first use, and read only after that.
#pragma once

#include <cstdint>

// One Huffman code set: `size` x `size` pairs (or the 16 quadruples), code
// words right-aligned in `codes`, their lengths in `lengths`.
struct Mp3CodeSet {
  int32_t table;  // the table number of the code set (1..24; 0/1 for quadruples A/B)
  int32_t size;
  const uint16_t* codes;
  const uint8_t* lengths;
};

constexpr int kMp3PairCodeSetCount = 15;
extern const Mp3CodeSet kMp3PairCodeSets[kMp3PairCodeSetCount];
extern const Mp3CodeSet kMp3QuadCodeSets[2];

// Frame lengths without the padding byte, [id][samplingIndex * 15 + bitrateIndex].
extern const int32_t kMp3FrameLengths[2][45];
// Bit rates in kbit/s, [id][bitrateIndex]; index 0 (free format) holds 0.
extern const int32_t kMp3Bitrates[2][15];
extern const int32_t kMp3SampleRates[2][3];

// Band boundaries, row id * 3 + samplingIndex.
extern const uint16_t kMp3LongBands[6][23];
extern const uint16_t kMp3ShortBands[6][14];

extern const uint8_t kMp3Pretab[22];
// Scale-factor bit widths of the two band groups for each scalefac_compress.
extern const uint8_t kMp3Slen[2][16];
// Lower-sampling-rate partitions: [table][block kind: long, short, mixed][4]
// numbers of scale factors; tables 3-5 are the intensity-stereo variants.
extern const uint8_t kMp3PartitionSizes[6][3][4];
// Linbits of tables 13..31, indexed by table number - 13.
extern const uint8_t kMp3Linbits[19];

// Factors derived from their defining formulas.
struct Mp3Factors {
  // The requantiser's and the stereo processing's factors in single precision.
  float powers43[8207];            // i^(4/3)
  float quarterSteps[512];         // 2^(-n/4)
  float intensityRatios[7];        // is_ratio / (1 + is_ratio)
  // The inverse transform's factors in single precision, each repeated in
  // four lanes.
  alignas(16) float aliasCsF[8];   // alias butterflies
  alignas(16) float aliasCaF[8];
  alignas(16) float imdctTwiddles[18][4];        // 2 cos((2k + 1) pi / 72)
  alignas(16) float imdctHalving[9][4];          // 1 / (2 cos((2k + 1) pi / 36))
  alignas(16) float imdctNineCosines[9][4][4];   // cos(j (2k + 1) pi / 18)
  // Per block type; the symmetry's signs folded in (outputs 9..35 negated).
  alignas(16) float imdctWindows[4][36][4];
  // cos(pi / 24 (2i + 7)(2k + 1)) for i = 0..2 and 6..8.
  alignas(16) float imdctShortCosines[6][6][4];
  alignas(16) float imdctShortWindow[12][4];     // outputs 3..5 negated
  alignas(16) float imdctOddSubbandSigns[4];     // 1, -1, 1, -1
  // 1 / (2 cos((2k + 1) pi / 2N)) for N = 2, 4, .. 32 at N/2 - 1 + k.
  alignas(16) float synthesisDctFactors[31][4];  // in four lanes
  // The window tap of each output sample j at each age t of the 16 slots it
  // sums, D[64 (t / 2) + j] (even t) or D[64 (t / 2) + 32 + j] (odd t), with
  // the sign the symmetry of the transform's outputs gives, times 32768.
  alignas(16) float synthesisTaps[16][32][4];  // in four lanes
};

const Mp3Factors& Mp3GetFactors();

// The standard's synthesis window D[i] x 65536 for i = 0..256 (the rest by symmetry).
extern const int32_t kMp3SynthesisWindowHalf[257];
