// The simple movie-frame file the video tools exchange: width and height,
// then each frame as its byte count and bytes (all counts 32-bit little-endian).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Each entry of frames holds the payload alone; its byte count exists only in the file and is
// taken from the vector's size on writing.
struct Vp3StreamFile {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<std::vector<uint8_t>> frames;
};

// Shifting out the low byte first keeps the file independent of the host: 0x01020304 is stored as
// 04 03 02 01.
inline void Vp3PutWord(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The inverse of Vp3ParseStream. No frame count is stored, so the end of the data ends the list.
// One frame of 3 bytes gives 8 + 4 + 3 = 15 bytes.
inline std::vector<uint8_t> Vp3SerialiseStream(const Vp3StreamFile& stream) {
  std::vector<uint8_t> out;
  Vp3PutWord(out, stream.width);
  Vp3PutWord(out, stream.height);
  for (const auto& frame : stream.frames) {
    Vp3PutWord(out, static_cast<uint32_t>(frame.size()));
    out.insert(out.end(), frame.begin(), frame.end());
  }
  return out;
}

// Parses a frame file; on failure returns false with `error` set.
inline bool Vp3ParseStream(const std::vector<uint8_t>& bytes, Vp3StreamFile* stream, std::string* error) {
  size_t at = 0;
  auto word = [&](uint32_t* value) {
    // Compares with what remains instead of adding to the position. The position never passes the
    // end, so the subtraction can't wrap.
    if (bytes.size() - at < 4) return false;
    *value = static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
             static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
    at += 4;
    return true;
  };
  if (!word(&stream->width) || !word(&stream->height)) {
    *error = "frame file too short for its header";
    return false;
  }
  // A stream object that is used again must not keep frames from an earlier parse.
  stream->frames.clear();
  while (at < bytes.size()) {
    uint32_t size = 0;
    // The size has to be read first, since that moves the position on to the payload. One to three
    // stray bytes at the end also fail here, as an incomplete size.
    if (!word(&size) || bytes.size() - at < size) {
      *error = "frame file truncated in frame " + std::to_string(stream->frames.size());
      return false;
    }
    stream->frames.emplace_back(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + size));
    at += size;
  }
  return true;
}

inline bool Vp3ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  bytes->clear();
  uint8_t buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0) bytes->insert(bytes->end(), buffer, buffer + got);
  // fread returns 0 both at the end of the file and on an error. Only ferror tells them apart, and
  // it must be asked before the file is closed.
  bool ok = !std::ferror(file);
  std::fclose(file);
  return ok;
}

inline bool Vp3WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose stands first so that it runs even after a short write. It flushes the buffer, so a disk
  // that fills up late is still reported.
  ok = std::fclose(file) == 0 && ok;
  return ok;
}
