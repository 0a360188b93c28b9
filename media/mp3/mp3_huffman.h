// Lookup tables built from the standard's code words, and their checks.
#pragma once

#include <cstdint>

#include "media/mp3/mp3_tables.h"

// A two-level lookup: the first `primaryBits` bits index the primary part;
// an entry either holds a decoded value and its code length or points to a
// secondary part indexed by the following bits.
struct Mp3HuffmanLookup {
  const uint32_t* entries;
  int32_t primaryBits;
};

constexpr uint32_t kMp3LookupPointer = 0x80000000u;

// Lookups for table numbers 0..31 (tables 0, 4 and 14 have none: entries null)
// and for the two quadruple tables.
const Mp3HuffmanLookup* Mp3PairLookups();
const Mp3HuffmanLookup* Mp3QuadLookups();

// A count1 quadruple with its sign bits from the next 10 bits of the stream
// (the longest code and its four signs): per 10-bit pattern of quadruple
// table `table` (0 or 1), the four values as 2-bit two's complement numbers
// (value k in bits 2k and 2k + 1: 0, 1 or -1) and the bits taken (code and
// signs) in bits 8..11.
const uint16_t* Mp3SignedQuadLookup(int table);

// Decodes one code word from the 32-bit window (first bit on top): returns
// the value (x << 4 | y, or the quadruple's 4 bits) and stores its length.
inline uint32_t Mp3LookupCode(const Mp3HuffmanLookup& t, uint32_t window, int* length) {
  uint32_t e = t.entries[window >> (32 - t.primaryBits)];
  if (e & kMp3LookupPointer) {
    const int sub = static_cast<int>((e >> 16) & 31);
    e = t.entries[(e & 0xFFFF) + ((window << t.primaryBits) >> (32 - sub))];
  }
  *length = static_cast<int>((e >> 16) & 31);
  return e & 0xFF;
}

// Kraft sum of a code set in units of 2^-24 (complete: exactly 2^24), and
// whether no code word is a prefix of another.
int64_t Mp3CodeSetKraftSum(const Mp3CodeSet& set);
bool Mp3CodeSetIsPrefixFree(const Mp3CodeSet& set);
