// Shared by the picture and font fuzz targets: a stream over the fuzzer's bytes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/io/byte_stream.h"

class FuzzBytesStream : public ByteStream {
 public:
  FuzzBytesStream(const std::uint8_t* data, std::size_t size) : bytes(data, data + size) {}
  DWORD Read(void* buffer, DWORD count) override {
    std::size_t n = std::min<std::size_t>(count, bytes.size() - pos);
    if (n) std::memcpy(buffer, bytes.data() + pos, n);
    pos += n;
    return static_cast<DWORD>(n);
  }
  DWORD Write(const void*, DWORD) override { return 0; }
  DWORD Seek(LONG offset, DWORD) override {
    pos = std::min<std::size_t>(static_cast<std::size_t>(offset < 0 ? 0 : offset), bytes.size());
    return static_cast<DWORD>(pos);
  }
  void Close() override {}
  DWORD Size() override { return static_cast<DWORD>(bytes.size()); }

 private:
  std::vector<std::uint8_t> bytes;
  std::size_t pos = 0;
};

// The pixel formats the game asks for, and a few it never does.
inline int FuzzFormat(std::uint8_t b) {
  static const int kFormats[] = {6, 7, 8, 9, 4, 5, 1, 0, 3, 12};
  return kFormats[b % 10];
}
