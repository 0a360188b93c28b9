// A polygon model loaded from a model file and drawn whole: the cue stick.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/graphics/fixed_point.h"
#include "engine/graphics/vertex.h"
#include "platform/types.h"

class GraphicsDevice;
class Texture;
struct ModelFile;
struct ModelFileGroup;

struct Submesh {
  std::int32_t vertexCount = 0;
  Vertex* vertices = nullptr;
  std::int32_t kind = 0;  // device render mode 1-4; 0: no faces
  std::int32_t faceCount = 0;
  void* faces = nullptr;
};

// Bytes of one face record of a render mode (1-4); 0 for others.
int FaceRecordSize(int kind);
// Corners of a face of a render mode.
int FaceCornerCount(int kind);

struct MeshModel {
  MeshModel();
  ~MeshModel();
  MeshModel(const MeshModel&) = delete;
  MeshModel& operator=(const MeshModel&) = delete;

  void SetDevice(GraphicsDevice* d, Texture* texture);
  // 1 when loaded; 0 when the member cannot be opened or does not hold a whole,
  // consistent model (the model is not changed then).
  int Load(const WCHAR* name, const WCHAR* folder, const WCHAR* archive);
  // The same from a whole file in memory.
  int LoadBytes(const BYTE* data, std::size_t size);
  void Scale(std::int32_t sx, std::int32_t sy, std::int32_t sz);
  int Draw(std::int32_t flag);

  static void DecodeFaces(Submesh* s, const ModelFileGroup& g);
  static void CopyPositions(Submesh* s, const ModelFileGroup& g);
  void FreeSubmeshes();
  int TakeModel(const ModelFile& file);

  GraphicsDevice* device;
  Texture* textures[4];
  Matrix4 matrix;
  std::int32_t currentTexture;
  char name[128];
  std::int32_t submeshCount;
  Submesh* submeshes;
};
