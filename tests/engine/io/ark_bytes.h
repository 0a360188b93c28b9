// Hand-built archive bytes for tests: entries written exactly as given, so
// that broken directories can be made too.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct RawEntry {
  std::string name;  // up to 256 bytes; exactly 256 leaves no terminator
  std::uint32_t offset;
  std::uint32_t size;
};

inline void PutLittle32(std::vector<unsigned char>& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// count (as stored, may differ from entries.size()), the entries, then tail.
inline std::vector<unsigned char> RawArchive(std::uint32_t count, const std::vector<RawEntry>& entries,
                                             const std::string& tail) {
  std::vector<unsigned char> out(4 + 264 * entries.size(), 0);
  PutLittle32(out, 0, count);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::size_t at = 4 + 264 * i;
    std::memcpy(&out[at], entries[i].name.data(), entries[i].name.size() < 256 ? entries[i].name.size() : 256);
    PutLittle32(out, at + 256, entries[i].offset);
    PutLittle32(out, at + 260, entries[i].size);
  }
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}
