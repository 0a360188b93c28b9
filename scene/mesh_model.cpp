// Mesh models: the model-file faces turned into the device's face records.
#include "scene/mesh_model.h"

#include <cstring>

#include "engine/graphics/gapi_device.h"
#include "engine/io/archive_manager.h"
#include "engine/io/byte_stream.h"
#include "scene/model_file.h"

// Turns parsed model groups into submeshes and hands them to the graphics device. Load and
// LoadBytes differ only in where the bytes come from; both end in TakeModel, which validates the
// groups, replaces the old submeshes, decodes faces and copies positions. Draw then passes each
// submesh on as an untyped face array plus a render mode, so the mode and the record layout must
// agree. SetDevice should come before loading, because vertex buffers are created only if a device
// is already set.
static_assert(sizeof(FlatTriangleFace) == 20);
static_assert(sizeof(FlatQuadFace) == 24);
static_assert(sizeof(TexturedTriangleFace) == 32);
static_assert(sizeof(TexturedQuadFace) == 40);

int FaceRecordSize(int kind) {
  switch (kind) {
    case kModeFlatTriangles: return sizeof(FlatTriangleFace);
    case kModeFlatQuads: return sizeof(FlatQuadFace);
    case kModeTexturedTriangles: return sizeof(TexturedTriangleFace);
    case kModeTexturedQuads: return sizeof(TexturedQuadFace);
    default: return 0;
  }
}

int FaceCornerCount(int kind) {
  // Any nonzero kind that is not a triangle mode counts as four corners, even one outside the
  // known modes, for which FaceRecordSize gives 0.
  return kind == kModeFlatTriangles || kind == kModeTexturedTriangles ? 3 : kind ? 4 : 0;
}

MeshModel::MeshModel() : device(nullptr), textures{}, matrix{}, currentTexture(0), name{}, submeshCount(0),
                         submeshes(nullptr) {
  SetIdentityMatrix(&matrix);
}

MeshModel::~MeshModel() { FreeSubmeshes(); }

void MeshModel::FreeSubmeshes() {
  for (int i = 0; i < submeshCount; ++i) {
    delete[] static_cast<BYTE*>(submeshes[i].faces);
    delete[] submeshes[i].vertices;
  }
  delete[] submeshes;
  // Clearing the pointer and the count lets the destructor or the next TakeModel call this again
  // without freeing twice.
  submeshes = nullptr;
  submeshCount = 0;
}

void MeshModel::SetDevice(GraphicsDevice* d, Texture* texture) {
  device = d;
  textures[0] = texture;
}

void MeshModel::DecodeFaces(Submesh* s, const ModelFileGroup& g) {
  // The fields are reset without freeing anything, so the submesh must be a fresh one. A face type
  // not handled below keeps this state: kind 0 and no faces.
  s->faceCount = 0;
  s->faces = nullptr;
  s->kind = 0;
  const int n = FileFaceCount(g);
  const int rec = FileRecordBytes(g.faceType);
  // Indices lie in one flat list, corner after corner: in a triangle group, corner 1 of face 2 is
  // entry 2 * 3 + 1 = 7.
  auto idx = [&](int f, int k) { return FileIndex(g, f * FileCorners(g.faceType) + k); };
  switch (g.faceType) {
    case kFileTexturedTriangles: {
      auto* faces = new TexturedTriangleFace[n];
      for (int f = 0; f < n; ++f) {
        const BYTE* r = g.attributes + f * rec;
        // Swaps the last two corners, which reverses the winding: file indices 10, 11, 12 are
        // stored as 10, 12, 11. The texture coordinates go through the same table, so each stays
        // with its vertex.
        static const int kFrom[3] = {0, 2, 1};
        for (int k = 0; k < 3; ++k) {
          faces[f].index[k] = idx(f, kFrom[k]);
          // Each file corner has its u and v bytes 8 bytes after the previous one's, from byte 12:
          // corner 2 reads bytes 28 and 29. The shift makes them 16.16 values, so 128 becomes
          // 0x800000.
          faces[f].u[k] = r[12 + 8 * kFrom[k]] << 16;
          faces[f].v[k] = r[13 + 8 * kFrom[k]] << 16;
        }
      }
      s->kind = kModeTexturedTriangles;
      s->faces = faces;
      s->faceCount = n;
      break;
    }
    case kFileFlatQuads: {
      auto* faces = new FlatQuadFace[n];
      for (int f = 0; f < n; ++f) {
        // The file has one colour per face, while the device record wants one per corner, so it is
        // repeated four times.
        const std::int32_t colour = static_cast<std::int32_t>(FileRecordColour(g.attributes + f * rec));
        static const int kFrom[4] = {0, 2, 3, 1};
        for (int k = 0; k < 4; ++k) {
          faces[f].index[k] = idx(f, kFrom[k]);
          faces[f].colour[k] = colour;
        }
      }
      s->kind = kModeFlatQuads;
      s->faces = faces;
      s->faceCount = n;
      break;
    }
    case kFileTexturedQuads: {
      auto* faces = new TexturedQuadFace[n];
      for (int f = 0; f < n; ++f) {
        const BYTE* r = g.attributes + f * rec;
        // File corners 10, 11, 12, 13 are stored as 10, 12, 13, 11, the same reordering as for
        // flat quads.
        static const int kFrom[4] = {0, 2, 3, 1};
        for (int k = 0; k < 4; ++k) {
          faces[f].index[k] = idx(f, kFrom[k]);
          faces[f].u[k] = r[12 + 8 * kFrom[k]] << 16;
          faces[f].v[k] = r[13 + 8 * kFrom[k]] << 16;
        }
      }
      s->kind = kModeTexturedQuads;
      s->faces = faces;
      s->faceCount = n;
      break;
    }
    default:
      break;  // not drawn by a mesh model
  }
}

void MeshModel::CopyPositions(Submesh* s, const ModelFileGroup& g) {
  // The vertex count and array must be set before this call. The words are copied unchanged, and
  // other vertex fields are left alone.
  for (int k = 0; k < s->vertexCount; ++k) {
    s->vertices[k].x = FilePositionWord(g, k, 0);
    s->vertices[k].y = FilePositionWord(g, k, 1);
    s->vertices[k].z = FilePositionWord(g, k, 2);
  }
}

int MeshModel::Load(const WCHAR* fileName, const WCHAR* folder, const WCHAR* archive) {
  if (!archiveManager) return 0;
  ByteStream* stream = archiveManager->Open(fileName, folder, archive, 0x80000000, 3);
  if (!stream) return 0;
  ModelFile file;
  bool ok = ReadModelFile(stream, &file);
  // The stream is released before the result is looked at, so a failed read frees it too.
  stream->Close();
  delete stream;
  return ok ? TakeModel(file) : 0;
}

int MeshModel::LoadBytes(const BYTE* data, std::size_t size) {
  ModelFile file;
  return ParseModelFile(data, size, &file) ? TakeModel(file) : 0;
}

int MeshModel::TakeModel(const ModelFile& file) {
  // Faces the device draws must name vertices of their own submesh and have
  // their attribute records; a model that breaks this is not taken.
  for (const ModelFileGroup& g : file.groups) {
    bool drawn = g.faceType == kFileTexturedTriangles || g.faceType == kFileFlatQuads ||
                 g.faceType == kFileTexturedQuads;
    // All groups are checked before anything is freed, so a refused model leaves the present one
    // intact. Groups of other types skip the check because DecodeFaces never reads their faces.
    if (drawn && !FileFacesValid(g)) return 0;
  }
  FreeSubmeshes();
  std::memcpy(name, file.name, sizeof name);
  submeshCount = file.groupCount;
  submeshes = new Submesh[submeshCount > 0 ? submeshCount : 1];
  for (int i = 0; i < submeshCount; ++i) {
    const ModelFileGroup& g = file.groups[static_cast<std::size_t>(i)];
    Submesh* s = &submeshes[i];
    DecodeFaces(s, g);
    s->vertexCount = g.vertexCount;
    // The trailing parentheses clear the vertices, since CopyPositions fills in only x, y and z.
    s->vertices = new Vertex[g.vertexCount > 0 ? g.vertexCount : 1]();
    if (device) {
      VertexBuffer* buffer = nullptr;
      device->CreateVertexBuffer(s->vertexCount, 0, 0, 0, &buffer);
      if (buffer) device->BindVertexBuffer(buffer, s->vertices);
    }
    CopyPositions(s, g);
  }
  return 1;
}

// Changes the stored positions themselves, about the model's origin, so calls add up: halving
// twice leaves a quarter. Only loading again brings back the file's size.
void MeshModel::Scale(std::int32_t sx, std::int32_t sy, std::int32_t sz) {
  for (int i = 0; i < submeshCount; ++i)
    for (int k = 0; k < submeshes[i].vertexCount; ++k) {
      Vertex& v = submeshes[i].vertices[k];
      v.x = FixedMul(v.x, sx);
      v.y = FixedMul(v.y, sy);
      v.z = FixedMul(v.z, sz);
    }
}

int MeshModel::Draw(std::int32_t flag) {
  if (!device) return 0;
  device->SetMatrix(0, &matrix);
  // The mask keeps the index within the four slots, so 5 selects slot 1. SetDevice fills slot 0
  // only.
  device->SetTexture(0, textures[currentTexture & 3]);
  for (int i = 0; i < submeshCount; ++i) {
    const Submesh& s = submeshes[i];
    device->DrawIndexed(s.kind, 0, s.vertices, s.vertexCount, s.faces, s.faceCount, flag & 0xFF);
  }
  return 0;
}
