// Constant tables of the movie video format: quantiser scales and base
// matrices, coefficient order, mode alphabets, loop-filter limits, token
// extra bits and the token code tables.
#pragma once

#include <cstdint>

struct Vp3HuffmanCode {
  uint16_t pattern;  // code bits, right-aligned
  uint8_t length;    // 1..32 bits
};

extern const int16_t kVp3AcScale[64];
extern const int16_t kVp3DcScale[64];
extern const uint8_t kVp3IntraLumaBase[64];    // natural order
extern const uint8_t kVp3IntraChromaBase[64];  // natural order
extern const uint8_t kVp3InterBase[64];        // natural order
extern const uint8_t kVp3ZigZag[64];           // coding position -> natural position
extern const uint8_t kVp3ModeAlphabets[6][8];  // fixed alphabets 1..6: place -> mode
extern const uint8_t kVp3LoopFilterLimits[64];
extern const uint8_t kVp3TokenExtraBits[32];
extern const uint32_t kVp3DcTable0Counts[32];  // frequency counts of DC table 0
extern const Vp3HuffmanCode kVp3HuffmanCodes[80][32];
