// The model file (".fmo") as the table and the cue stick are stored: a header
// with the model name, then groups ("submeshes") of one face type each, their
// vertex indices, one attribute record per face and the vertex positions.
//
// ReadModelFile takes the whole file apart and checks every count and size
// against the bytes it holds; the loaders then decode the faces they draw.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/types.h"

class ByteStream;

constexpr int kModelNameBytes = 128;
constexpr int kModelHeaderBytes = 260;
constexpr int kGroupHeaderBytes = 28;
constexpr int kPositionBytes = 16;
// Larger files are refused unread (the table file is a few tens of kilobytes).
constexpr DWORD kModelFileLimit = 16u << 20;

// Face types of the file.
constexpr int kFileFlatTriangles = 0;
constexpr int kFileTexturedTriangles = 1;
constexpr int kFileFlatQuads = 4;
constexpr int kFileTexturedQuads = 5;

// Attribute record bytes and corners per face of a face type; 0 for others.
int FileRecordBytes(int type);
int FileCorners(int type);

struct ModelFileGroup {
  std::uint32_t attributeBytes;  // A
  std::uint16_t vertexCount;     // V
  std::uint16_t faceType;        // T
  std::uint16_t indexCount;      // I
  const BYTE* indices;           // I little-endian 16-bit values
  const BYTE* attributes;        // A bytes
  const BYTE* positions;         // V records of 16 bytes
};

struct ModelFile {
  std::vector<BYTE> bytes;
  char name[kModelNameBytes];  // always NUL-terminated
  int groupCount = 0;
  std::vector<ModelFileGroup> groups;
};

// Reads the whole stream. false when it is shorter than its counts say (or
// larger than kModelFileLimit).
bool ReadModelFile(ByteStream* stream, ModelFile* out);
bool ParseModelFile(const BYTE* data, std::size_t size, ModelFile* out);

// Faces of a group of a drawn type: index count / corners.
int FileFaceCount(const ModelFileGroup& g);
// True when the attribute block holds a record for every face and every face
// names vertices the group has.
bool FileFacesValid(const ModelFileGroup& g);

std::uint16_t FileIndex(const ModelFileGroup& g, int i);
std::int32_t FilePositionWord(const ModelFileGroup& g, int vertex, int word);
// RGB565 of a record's red, green and blue bytes.
std::uint32_t FileRecordColour(const BYTE* record);
