// Model-file reader.
#include "scene/model_file.h"

#include <cstring>

#include "engine/io/byte_stream.h"

namespace {

// Takes a model file apart in place: one walk over the bytes leaves groups whose pointers refer
// into the caller's buffer, so that buffer must outlive them. The walk proves that the blocks fit
// and nothing about their contents; FileFacesValid has to pass before a group's indices or
// attribute records are followed. The accessors then decode single little-endian values byte by
// byte and do no range checks.
std::uint16_t U16(const BYTE* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t U32(const BYTE* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

int FileRecordBytes(int type) {
  switch (type) {
    case kFileFlatTriangles: return 20;
    case kFileTexturedTriangles: return 32;
    case kFileFlatQuads: return 24;
    case kFileTexturedQuads: return 40;
    default: return 0;
  }
}

int FileCorners(int type) {
  switch (type) {
    case kFileFlatTriangles:
    case kFileTexturedTriangles: return 3;
    case kFileFlatQuads:
    case kFileTexturedQuads: return 4;
    default: return 0;
  }
}

bool ParseModelFile(const BYTE* data, std::size_t size, ModelFile* out) {
  out->groups.clear();
  out->groupCount = 0;
  std::memset(out->name, 0, sizeof out->name);
  if (size < static_cast<std::size_t>(kModelHeaderBytes)) return false;
  std::memcpy(out->name, data, kModelNameBytes);
  out->name[kModelNameBytes - 1] = 0;
  const int count = U16(data + 256);
  std::size_t at = kModelHeaderBytes;
  std::vector<ModelFileGroup> groups;
  groups.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    // The offset never exceeds size, so the difference cannot wrap. Comparing what is left,
    // instead of adding a length to the offset, keeps a huge attributeBytes from overflowing a
    // sum.
    if (size - at < static_cast<std::size_t>(kGroupHeaderBytes)) return false;
    const BYTE* h = data + at;
    ModelFileGroup g{};
    g.attributeBytes = U32(h + 16);
    g.vertexCount = U16(h + 20);
    g.faceType = U16(h + 22);
    g.indexCount = U16(h + 24);
    at += kGroupHeaderBytes;
    // An odd index count is padded to a multiple of four bytes: 3 indices take 6 + 2 = 8.
    std::size_t indexBytes = static_cast<std::size_t>(g.indexCount) * 2 + ((g.indexCount & 1) ? 2 : 0);
    if (size - at < indexBytes) return false;
    g.indices = data + at;
    at += indexBytes;
    if (size - at < g.attributeBytes) return false;
    g.attributes = data + at;
    at += g.attributeBytes;
    std::size_t positionBytes = static_cast<std::size_t>(g.vertexCount) * kPositionBytes;
    if (size - at < positionBytes) return false;
    g.positions = data + at;
    at += positionBytes;
    groups.push_back(g);
  }
  // Handed over once all groups fit, so a failed parse leaves groups empty and groupCount 0.
  out->groups = std::move(groups);
  out->groupCount = count;
  return true;
}

bool ReadModelFile(ByteStream* stream, ModelFile* out) {
  out->bytes.clear();
  DWORD size = stream->Size();
  if (size > kModelFileLimit) return false;
  out->bytes.assign(size, 0);
  stream->Seek(0, 0);
  // An empty stream skips the read and is then refused by the header size check.
  if (size && stream->Read(out->bytes.data(), size) != size) return false;
  // The groups point into bytes, which stays with the record.
  return ParseModelFile(out->bytes.data(), out->bytes.size(), out);
}

int FileFaceCount(const ModelFileGroup& g) {
  int corners = FileCorners(g.faceType);
  // Leftover indices are dropped: 7 indices of a triangle type give 2 faces.
  return corners ? g.indexCount / corners : 0;
}

bool FileFacesValid(const ModelFileGroup& g) {
  int faces = FileFaceCount(g), corners = FileCorners(g.faceType);
  if (static_cast<std::uint64_t>(faces) * FileRecordBytes(g.faceType) > g.attributeBytes) return false;
  for (int i = 0; i < faces * corners; ++i)
    if (FileIndex(g, i) >= g.vertexCount) return false;
  return true;
}

std::uint16_t FileIndex(const ModelFileGroup& g, int i) { return U16(g.indices + 2 * i); }

std::int32_t FilePositionWord(const ModelFileGroup& g, int vertex, int word) {
  return static_cast<std::int32_t>(U32(g.positions + static_cast<std::size_t>(vertex) * kPositionBytes + 4 * word));
}

std::uint32_t FileRecordColour(const BYTE* record) {
  // Keeps the top 5, 6 and 5 bits: bytes 255, 128, 0 give 0xF800 | 0x0400 | 0 = 0xFC00.
  return ((record[4] & 0xF8u) << 8) | ((record[5] & 0xFCu) << 3) | (record[6] >> 3);
}
