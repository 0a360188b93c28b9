// Builds small movie files in memory for the demuxer tests: chosen stream
// headers, frames and audio chunks, and the index written the ways files
// carry it. Records where each chunk's data landed.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/io/byte_stream.h"

// A byte stream over a vector, reading only.
class VectorStream : public ByteStream {
 public:
  // Takes its own copy of the bytes, so a test can go on comparing against, or altering, the
  // vector it passed in.
  explicit VectorStream(std::vector<uint8_t> bytes) : data(std::move(bytes)) {}
  // Returns fewer bytes than asked at the end: with 10 bytes and position 8, a request for 4 gives
  // 2, and the next gives 0. The position is compared with the size first because a seek may have
  // gone past the end, where the unsigned subtraction would wrap.
  DWORD Read(void* buffer, DWORD count) override {
    const size_t left = position < data.size() ? data.size() - position : 0;
    const size_t n = count < left ? count : left;
    if (n) std::memcpy(buffer, data.data() + position, n);
    position += n;
    ++reads;
    return static_cast<DWORD>(n);
  }
  DWORD Write(const void*, DWORD) override { return 0; }
  // Origin 0 counts from the start, 1 from the current position, and other values from the end. A
  // target before the start leaves the position alone; one past the end is accepted, and later
  // reads give 0 bytes.
  DWORD Seek(LONG offset, DWORD origin) override {
    const int64_t base = origin == 0 ? 0 : origin == 1 ? static_cast<int64_t>(position) : static_cast<int64_t>(data.size());
    const int64_t to = base + offset;
    if (to >= 0) position = static_cast<size_t>(to);
    return static_cast<DWORD>(position);
  }
  void Close() override {}
  DWORD Size() override { return static_cast<DWORD>(data.size()); }
  std::vector<uint8_t> data;
  size_t position = 0;
  long reads = 0;
};

namespace avi_builder {

// Writes the low byte first whatever the host's byte order: 0x12345678 becomes 78 56 34 12.
inline void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
// Copies exactly four characters without looking for a terminator, so ids may contain zero bytes
// but must be backed by four readable ones.
inline void PutId(std::vector<uint8_t>& b, const char* id) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(id[i]));
}

// A sizeField of 0 or more is stored in place of the real size, while the body is still written
// whole. An odd body gets a pad byte that the size leaves out: 37 bytes are stored as size 37 but
// occupy 8 + 37 + 1 = 46.
inline std::vector<uint8_t> Chunk(const char* id, const std::vector<uint8_t>& body, int64_t sizeField = -1) {
  std::vector<uint8_t> b;
  PutId(b, id);
  Put32(b, sizeField >= 0 ? static_cast<uint32_t>(sizeField) : static_cast<uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() & 1) b.push_back(0);
  return b;
}

// The type id is part of the list's body, so the stored size is 4 more than the children, and an
// empty list has size 4.
inline std::vector<uint8_t> List(const char* type, const std::vector<uint8_t>& children) {
  std::vector<uint8_t> body;
  PutId(body, type);
  body.insert(body.end(), children.begin(), children.end());
  return Chunk("LIST", body);
}

inline std::vector<uint8_t> StreamHeader(const char* type, const char* handler, uint32_t scale, uint32_t rate,
                                         uint32_t length, size_t bytes = 56) {
  std::vector<uint8_t> b;
  PutId(b, type);
  PutId(b, handler);
  Put32(b, 0);  // flags
  Put32(b, 0);  // priority, language
  Put32(b, 0);  // initial frames
  Put32(b, scale);
  Put32(b, rate);
  Put32(b, 0);  // start
  Put32(b, length);
  while (b.size() < 56) b.push_back(0);
  // Cuts the header short or extends it with zeros. The length field occupies bytes 32 to 35, so a
  // 30-byte header loses it entirely.
  b.resize(bytes);
  return b;
}

// The fields written take 20 bytes; zeros fill the rest up to the 40 announced in the first field.
inline std::vector<uint8_t> BitmapHeader(int32_t width, int32_t height, const char* compression) {
  std::vector<uint8_t> b;
  Put32(b, 40);
  Put32(b, static_cast<uint32_t>(width));
  Put32(b, static_cast<uint32_t>(height));
  Put16(b, 1);
  Put16(b, 12);
  PutId(b, compression);
  while (b.size() < 40) b.push_back(0);
  return b;
}

inline std::vector<uint8_t> WaveFormat(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t align, uint16_t bits,
                                       size_t bytes = 30) {
  std::vector<uint8_t> b;
  Put16(b, tag);
  Put16(b, channels);
  Put32(b, rate);
  Put32(b, rate * align);
  Put16(b, align);
  Put16(b, bits);
  // The count of extra bytes: the fields up to and including this one take 18, and 12 zeros bring
  // the block to 30. Cutting to 16 bytes drops this count, and cutting to 10 ends inside the
  // bytes-per-second field.
  Put16(b, 12);
  while (b.size() < 30) b.push_back(0);
  b.resize(bytes);
  return b;
}

// How index offsets are counted: from the "movi" id, from the start of the file, or from neither;
// None leaves the index out.
enum class IndexKind { Relative, Absolute, Mismatched, None };

// Set the fields, then call Build; the defaults describe an ordinary movie with sound. Build
// clears the recorded positions first, so it may be called again after a change.
struct Movie {
  // Content of each video frame and audio chunk; frame i is a key frame when keys[i].
  std::vector<std::vector<uint8_t>> frames;
  std::vector<bool> keys;
  std::vector<std::vector<uint8_t>> audio;
  std::string handler = "vp31";
  uint32_t scale = 1, rate = 15;
  int32_t width = 64, height = 48;
  const char* audioId = "01wb";
  bool withAudio = true;
  uint16_t audioTag = 0x55, channels = 2, blockAlign = 1, bits = 0;
  size_t strhBytes = 56, audioStrfBytes = 30;
  IndexKind index = IndexKind::Relative;
  bool recLists = false;  // wrap each frame with its audio chunk in a LIST "rec "
  // Filled by Build: absolute positions of each chunk's data.
  std::vector<uint32_t> frameData, audioData;
  // Position just after the "movi" id, where the first chunk or "rec " list begins.
  uint32_t moviPosition = 0;

  // Lays out the headers, a filler chunk, the movie data and the index in file order. Sizes of the
  // outer lists are not known when they are opened, so zeros are written and patched once the
  // contents are in place.
  std::vector<uint8_t> Build() {
    std::vector<uint8_t> strl0 = Chunk("strh", StreamHeader("vids", handler.c_str(), scale, rate,
                                                            static_cast<uint32_t>(frames.size()), strhBytes));
    std::vector<uint8_t> f = Chunk("strf", BitmapHeader(width, height, "VP31"));
    strl0.insert(strl0.end(), f.begin(), f.end());
    std::vector<uint8_t> hdrl = Chunk("avih", std::vector<uint8_t>(56, 0));
    std::vector<uint8_t> l0 = List("strl", strl0);
    hdrl.insert(hdrl.end(), l0.begin(), l0.end());
    if (withAudio) {
      std::vector<uint8_t> strl1 = Chunk("strh", StreamHeader("auds", "\0\0\0\0", 1, 22050, 0, strhBytes));
      std::vector<uint8_t> af = Chunk("strf", WaveFormat(audioTag, channels, 22050, blockAlign, bits, audioStrfBytes));
      strl1.insert(strl1.end(), af.begin(), af.end());
      std::vector<uint8_t> l1 = List("strl", strl1);
      hdrl.insert(hdrl.end(), l1.begin(), l1.end());
    }
    std::vector<uint8_t> file;
    PutId(file, "RIFF");
    Put32(file, 0);
    PutId(file, "AVI ");
    std::vector<uint8_t> h = List("hdrl", hdrl);
    file.insert(file.end(), h.begin(), h.end());
    // Sits between the headers and the movie data, so a reader has to step over a chunk it does
    // not use.
    std::vector<uint8_t> junk = Chunk("JUNK", std::vector<uint8_t>(10, 0));
    file.insert(file.end(), junk.begin(), junk.end());

    // movi: frame i, then audio chunk i (when there is one).
    const size_t moviStart = file.size();
    PutId(file, "LIST");
    Put32(file, 0);
    PutId(file, "movi");
    moviPosition = static_cast<uint32_t>(file.size());
    struct Entry {
      std::string id;
      uint32_t flags, header, size;
    };
    std::vector<Entry> entries;
    frameData.clear();
    audioData.clear();
    // Runs to the longer of the two, so surplus frames or audio chunks are still written.
    const size_t n = frames.size() > audio.size() ? frames.size() : audio.size();
    for (size_t i = 0; i < n; ++i) {
      size_t recStart = 0;
      if (recLists) {
        recStart = file.size();
        PutId(file, "LIST");
        Put32(file, 0);
        PutId(file, "rec ");
      }
      if (i < frames.size()) {
        // Noted before the chunk is appended, so the position is that of its header. The size is
        // the unpadded one, and a frame with no entry in keys counts as no key frame.
        entries.push_back({"00dc", keys.size() > i && keys[i] ? 0x10u : 0u, static_cast<uint32_t>(file.size()),
                           static_cast<uint32_t>(frames[i].size())});
        // The data starts after the 4-byte id and the 4-byte size.
        frameData.push_back(static_cast<uint32_t>(file.size() + 8));
        std::vector<uint8_t> c = Chunk("00dc", frames[i]);
        file.insert(file.end(), c.begin(), c.end());
      }
      if (i < audio.size() && withAudio) {
        entries.push_back({audioId, 0x10u, static_cast<uint32_t>(file.size()), static_cast<uint32_t>(audio[i].size())});
        audioData.push_back(static_cast<uint32_t>(file.size() + 8));
        std::vector<uint8_t> c = Chunk(audioId, audio[i]);
        file.insert(file.end(), c.begin(), c.end());
      }
      if (recLists) {
        // A list's size leaves out its own id and size field, hence the 8.
        const uint32_t size = static_cast<uint32_t>(file.size() - recStart - 8);
        std::memcpy(file.data() + recStart + 4, &size, 4);
      }
    }
    const uint32_t moviSize = static_cast<uint32_t>(file.size() - moviStart - 8);
    std::memcpy(file.data() + moviStart + 4, &moviSize, 4);
    if (index != IndexKind::None) {
      std::vector<uint8_t> idx;
      for (const Entry& e : entries) {
        PutId(idx, e.id.c_str());
        Put32(idx, e.flags);
        uint32_t offset = e.header;
        // moviPosition - 4 is where the "movi" id stands, so without "rec " lists the first chunk
        // gets offset 4.
        if (index == IndexKind::Relative) offset = e.header - (moviPosition - 4);
        // Two bytes past the header, so no chunk id is found there under either way of counting.
        if (index == IndexKind::Mismatched) offset = e.header + 2;
        Put32(idx, offset);
        Put32(idx, e.size);
      }
      std::vector<uint8_t> c = Chunk("idx1", idx);
      file.insert(file.end(), c.begin(), c.end());
    }
    const uint32_t riffSize = static_cast<uint32_t>(file.size() - 8);
    std::memcpy(file.data() + 4, &riffSize, 4);
    return file;
  }
};

// A movie of `count` frames of distinct content (sizes 37 + 11 i) and audio
// chunks of 400 + 300 i bytes; every fourth frame a key frame.
inline Movie SmallMovie(size_t count = 6) {
  Movie m;
  for (size_t i = 0; i < count; ++i) {
    // Sizes run 37, 48, 59 and so on, so odd and even frames alternate and the padding is
    // exercised.
    std::vector<uint8_t> frame(37 + 11 * i);
    for (size_t j = 0; j < frame.size(); ++j) frame[j] = static_cast<uint8_t>(i * 31 + j);
    m.frames.push_back(frame);
    m.keys.push_back(i % 4 == 0);
    // With the default six chunks the sizes go from 400 to 1900 bytes, 6900 in all.
    std::vector<uint8_t> a(400 + 300 * i);
    for (size_t j = 0; j < a.size(); ++j) a[j] = static_cast<uint8_t>(j * 7 + i);
    m.audio.push_back(a);
  }
  return m;
}

}  // namespace avi_builder
