// Token code tables: decoding tables built from the code table data, the
// construction of codes from token frequency counts, and the tree walk.
#pragma once

#include <cstdint>

#include "media/vp3/vp3_bit_reader.h"
#include "media/vp3/vp3_tables.h"

struct Vp3HuffmanTable {
  // Indexed by the next 8 bits: token | (code length << 8) for codes of up to
  // 8 bits; otherwise 0x8000 | the tree node reached after those 8 bits.
  uint16_t lookup[256];
  // Inner nodes (0 is the root): child >= 0 is another inner node, a child < 0
  // is the leaf of token -(child + 1).
  int16_t nodes[32][2];
};

// Builds the decoding table for one code table. Returns false when the codes
// are not a complete prefix code (missing branches then decode as token 0).
bool Vp3BuildHuffmanTable(const Vp3HuffmanCode codes[32], Vp3HuffmanTable* table);

// Builds the 32 token codes from frequency counts: leaves in token order are
// kept in a list sorted by ascending count, the two first are joined until a
// single tree remains, and each code is the path from the root.
void Vp3CodesFromCounts(const uint32_t counts[32], Vp3HuffmanCode codes[32]);

// Decodes one token.
inline int Vp3HuffmanWalk(Vp3BitReader* reader, const Vp3HuffmanTable* table) {
  uint32_t entry = table->lookup[Vp3PeekBits(reader, 8)];
  if (!(entry & 0x8000)) {
    Vp3SkipBits(reader, static_cast<int>(entry >> 8));
    return static_cast<int>(entry & 0xFF);
  }
  Vp3SkipBits(reader, 8);
  int node = static_cast<int>(entry & 0x7FFF);
  for (;;) {
    int child = table->nodes[node][Vp3ReadBit(reader)];
    if (child < 0) return -child - 1;
    node = child;
  }
}
