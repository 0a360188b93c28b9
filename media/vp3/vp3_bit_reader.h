// Bit reader over one compressed movie frame: most significant bit first.
// Reading past the end of the frame yields zero bits, so a short or damaged
// frame decodes to a (wrong) picture without reading outside its bytes.
#pragma once

#include <cstdint>

struct Vp3BitReader {
  const uint8_t* next;  // next byte to load
  const uint8_t* end;   // one past the frame's last byte
  uint64_t window;      // loaded bits, next bit in bit 63
  int available;        // number of valid bits in window (may count zero fill)
  uint32_t zeroFill;    // zero bytes put in after the last byte
};

inline void Vp3BitReaderStart(Vp3BitReader* reader, const uint8_t* data, uint32_t size) {
  reader->next = data;
  reader->end = data ? data + size : data;
  reader->window = 0;
  reader->available = 0;
  reader->zeroFill = 0;
}

// Tops the window up to at least 57 bits: eight bytes at a time while eight
// are left, byte by byte near the end. The bits under the whole bytes taken
// are those of the next byte, which a later fill puts in the same place.
inline void Vp3BitReaderFill(Vp3BitReader* reader) {
  if (reader->end - reader->next >= 8) {
    uint64_t bytes = 0;
    for (int i = 0; i < 8; ++i) bytes = (bytes << 8) | reader->next[i];
    reader->window |= bytes >> reader->available;
    const int taken = (64 - reader->available) >> 3;
    reader->next += taken;
    reader->available += 8 * taken;
    return;
  }
  while (reader->available <= 56) {
    uint64_t byte = 0;
    if (reader->next != reader->end) byte = *reader->next++;
    else ++reader->zeroFill;
    reader->window |= byte << (56 - reader->available);
    reader->available += 8;
  }
}

// Bits taken so far from the frame starting at `data`, zero fill included.
inline uint64_t Vp3BitsTaken(const Vp3BitReader* reader, const uint8_t* data) {
  return 8 * (static_cast<uint64_t>(reader->next - data) + reader->zeroFill) -
         static_cast<uint64_t>(reader->available);
}

// The next `count` bits (1..32) without consuming them.
inline uint32_t Vp3PeekBits(Vp3BitReader* reader, int count) {
  if (reader->available < count) Vp3BitReaderFill(reader);
  return static_cast<uint32_t>(reader->window >> (64 - count));
}

inline void Vp3SkipBits(Vp3BitReader* reader, int count) {
  reader->window <<= count;
  reader->available -= count;
}

inline uint32_t Vp3ReadBits(Vp3BitReader* reader, int count) {
  uint32_t value = Vp3PeekBits(reader, count);
  Vp3SkipBits(reader, count);
  return value;
}

inline uint32_t Vp3ReadBit(Vp3BitReader* reader) { return Vp3ReadBits(reader, 1); }
