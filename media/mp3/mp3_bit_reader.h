// Most-significant-bit-first reading of main data. The reader knows where its
// buffer ends: bits past the end read as 0, so a damaged frame can never make
// it read outside the buffer, however far its lengths point.
#pragma once

#include <cstdint>
#include <cstring>

struct Mp3BitPointer {
  const uint8_t* data;  // first byte of the buffer
  uint32_t position;    // bits already read, from data
  uint32_t limit;       // bits in the buffer
};

// The next 32 bits from the position, first bit in the top bit.
inline uint32_t Mp3PeekBits32(const Mp3BitPointer& p) {
  const uint32_t byte = p.position >> 3;
  const uint32_t bytes = p.limit >> 3;
  uint64_t window = 0;
  if (byte + 8 <= bytes) {
    std::memcpy(&window, p.data + byte, 8);
    window = __builtin_bswap64(window);
  } else {
    for (uint32_t i = 0; i < 8; ++i) window = (window << 8) | (byte + i < bytes ? p.data[byte + i] : 0u);
  }
  return static_cast<uint32_t>((window << (p.position & 7)) >> 32);
}

// Reads n bits (0..24) as an unsigned value.
inline uint32_t Mp3ReadBits(Mp3BitPointer* p, int n) {
  if (n <= 0) return 0;
  const uint32_t value = Mp3PeekBits32(*p) >> (32 - n);
  p->position += static_cast<uint32_t>(n);
  return value;
}
