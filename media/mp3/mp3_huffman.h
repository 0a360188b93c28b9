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
