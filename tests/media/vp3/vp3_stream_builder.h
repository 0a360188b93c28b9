// Writes small movie-video frames bit by bit for tests: frame headers, the
// run-length strings of the block map, modes, motion vectors and tokens.
#pragma once

#include <cstdint>
#include <vector>

#include "media/vp3/vp3_tables.h"

// Packs values into a growing byte vector, most significant bit first. The writers all end in Put,
// so the order of calls is the order of the stream: a header first, then the flags, modes, vectors
// and tokens in the order the decoder reads them. Nothing is range-checked, so callers must pass
// values that fit their fields. Unwritten bits of the last byte stay zero.
class Vp3StreamBuilder {
 public:
  // Only the low count bits are written: Put(5, 3) on an empty builder gives the byte 0xA0.
  void Put(uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
      if (used_ == 8) {
        bytes_.push_back(0);
        used_ = 0;
      }
      bytes_.back() |= static_cast<uint8_t>(((value >> i) & 1) << (7 - used_));
      ++used_;
    }
  }

  // The fields add up to 24 bits, so what follows starts on a byte boundary; quality 40 gives 28
  // 00 08 in hex.
  void KeyHeader(int qualityIndex) {
    Put(0, 1);
    Put(0, 1);
    Put(static_cast<uint32_t>(qualityIndex), 6);
    Put(0, 8);
    Put(1, 5);
    Put(0, 3);
  }

  void InterHeader(int qualityIndex) {
    Put(1, 1);
    Put(0, 1);
    Put(static_cast<uint32_t>(qualityIndex), 6);
  }

  // Takes runs of 1 to 4129. A run of 12 becomes 11110, then 12 - 10 = 2 as 010.
  void LongRun(uint32_t run) {
    if (run == 1) Put(0, 1);
    else if (run <= 3) { Put(2, 2); Put(run - 2, 1); }
    else if (run <= 5) { Put(6, 3); Put(run - 4, 1); }
    else if (run <= 9) { Put(14, 4); Put(run - 6, 2); }
    else if (run <= 17) { Put(30, 5); Put(run - 10, 3); }
    else if (run <= 33) { Put(62, 6); Put(run - 18, 4); }
    else { Put(63, 6); Put(run - 34, 12); }
  }

  // Takes runs of 1 to 30 only; a run of 8 becomes 1110, then 01.
  void ShortRun(uint32_t run) {
    if (run <= 2) { Put(0, 1); Put(run - 1, 1); }
    else if (run <= 4) { Put(2, 2); Put(run - 3, 1); }
    else if (run <= 6) { Put(6, 3); Put(run - 5, 1); }
    else if (run <= 10) { Put(14, 4); Put(run - 7, 2); }
    else if (run <= 14) { Put(30, 5); Put(run - 11, 2); }
    else { Put(31, 5); Put(run - 15, 4); }
  }

  // A run-length string of flags (first value explicit, then runs).
  template <typename RunWriter>
  void Flags(const std::vector<int>& flags, RunWriter writeRun) {
    if (flags.empty()) return;
    // Later runs carry no value because they alternate, so flags must be 0 or 1. As long runs, 1 1
    // 1 0 becomes 1, 101, 0.
    Put(static_cast<uint32_t>(flags[0]), 1);
    size_t i = 0;
    while (i < flags.size()) {
      size_t j = i;
      while (j < flags.size() && flags[j] == flags[i]) ++j;
      writeRun(static_cast<uint32_t>(j - i));
      i = j;
    }
  }
  void LongRunFlags(const std::vector<int>& flags) {
    Flags(flags, [this](uint32_t run) { LongRun(run); });
  }
  void ShortRunFlags(const std::vector<int>& flags) {
    Flags(flags, [this](uint32_t run) { ShortRun(run); });
  }

  // Variable-length motion-vector component.
  void VariableComponent(int v) {
    // Valid from -31 to 31; -5 becomes 101, 01 and sign 1.
    int m = v < 0 ? -v : v;
    uint32_t sign = v < 0 ? 1 : 0;
    if (v == 0) Put(0, 3);
    else if (v == 1) Put(1, 3);
    else if (v == -1) Put(2, 3);
    else if (m == 2) { Put(3, 3); Put(sign, 1); }
    else if (m == 3) { Put(4, 3); Put(sign, 1); }
    else if (m <= 7) { Put(5, 3); Put(static_cast<uint32_t>(m - 4), 2); Put(sign, 1); }
    else if (m <= 15) { Put(6, 3); Put(static_cast<uint32_t>(m - 8), 3); Put(sign, 1); }
    else { Put(7, 3); Put(static_cast<uint32_t>(m - 16), 4); Put(sign, 1); }
  }
  void FixedComponent(int v) {
    Put(static_cast<uint32_t>(v < 0 ? -v : v), 5);
    Put(v < 0 ? 1 : 0, 1);
  }

  // One token from code table `table` with its extra bits.
  void Token(int table, int token, uint32_t extra = 0) {
    const Vp3HuffmanCode& code = kVp3HuffmanCodes[table][token];
    Put(code.pattern, code.length);
    if (kVp3TokenExtraBits[token]) Put(extra, kVp3TokenExtraBits[token]);
  }

  std::vector<uint8_t> Bytes() const { return bytes_; }
  // After 9 bits there are two bytes with used_ at 1, giving 16 - 7 = 9.
  size_t BitCount() const { return bytes_.size() * 8 - static_cast<size_t>(8 - used_); }

 private:
  std::vector<uint8_t> bytes_;
  // Starting at 8 makes the first bit append a byte.
  int used_ = 8;
};

// The code table for AC coding position p with the 4-bit choice `choice`.
inline int Vp3AcTable(int position, int choice) {
  // Position 14 with choice 3 gives 35, while position 15 gives 51.
  int group = position <= 5 ? 16 : position <= 14 ? 32 : position <= 27 ? 48 : 64;
  return group + choice;
}
