// Table model: loading, reshaping, welding, rail sections, markers, passes.
#include "scene/table_model.h"

#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/io/archive_manager.h"
#include "engine/io/byte_stream.h"
#include "scene/mesh_model.h"
#include "scene/model_file.h"
#include "simulation/computer_geometry.h"
#include "simulation/table_geometry.h"

// Turns a table file into groups that share one welded vertex array, then draws them in passes.
// Loading checks the file, decodes faces and vertices, appends two built groups, welds all corners
// and cuts the rail faces into six sections; the sections copy indices, so they must come after
// welding has rewritten them. Most passes draw the vertices as last transformed, so
// TransformVertices, or Draw with a nonzero low byte, has to run first after the view changes. The
// type here sorts welded vertices into cells for the search in WeldVertex.
struct TableModel::WeldIndex {
  std::unordered_map<std::uint64_t, std::vector<std::int32_t>> cells;
  // Packs three cell numbers into 21 bits each; -1 becomes 0x1FFFFF. Cells very far apart can
  // share a key, which does no harm because WeldVertex compares the real coordinates.
  static std::uint64_t Key(std::int32_t cx, std::int32_t cy, std::int32_t cz) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(cx) & 0x1FFFFF) << 42) |
           (static_cast<std::uint64_t>(static_cast<std::uint32_t>(cy) & 0x1FFFFF) << 21) |
           (static_cast<std::uint64_t>(static_cast<std::uint32_t>(cz) & 0x1FFFFF));
  }
};

namespace {

// File face type each rail group must have, and its exact face count.
struct RailGroupRule {
  int group, type, faces;
};
// {3, 1, 56} asks for textured triangles and exactly 56 faces in group 3. These counts keep the
// runs in kSections inside the face arrays, so the two tables must change together.
constexpr RailGroupRule kRailGroups[] = {{3, 1, 56}, {4, 1, 22}, {5, 4, 12}, {6, 4, 12},
                                         {7, 4, 12}, {13, 5, 24}, {15, 5, 12}};

// Runs of group faces: {group, first, count}.
struct Run {
  int group, first, count;
};
// record[r] lists the runs of the face kind kRecordKinds[r], and runs[r] tells how many of its
// four slots are used.
struct SectionRuns {
  Run record[3][4];
  int runs[3];
};
// Section 0 gets 2 + 2 + 1 + 1 = 6 flat quads, 7 + 7 = 14 triangles and 8 textured quads. Over the
// six sections each face of the seven rail groups appears exactly once.
constexpr SectionRuns kSections[6] = {
    {{{{5, 0, 2}, {6, 0, 2}, {7, 0, 1}, {7, 11, 1}}, {{3, 35, 7}, {3, 49, 7}}, {{15, 0, 2}, {13, 4, 2}, {13, 8, 2}, {13, 22, 2}}}, {4, 2, 4}},
    {{{{5, 2, 2}, {6, 2, 2}, {7, 1, 1}, {7, 2, 1}}, {{3, 28, 7}, {4, 4, 5}, {4, 10, 1}}, {{15, 2, 2}, {13, 2, 1}, {13, 10, 2}}}, {4, 3, 3}},
    {{{{5, 4, 2}, {6, 4, 2}, {7, 3, 1}, {7, 4, 1}}, {{3, 0, 7}, {4, 0, 4}, {4, 9, 1}}, {{15, 4, 2}, {13, 3, 1}, {13, 12, 2}}}, {4, 3, 3}},
    {{{{5, 6, 2}, {6, 6, 2}, {7, 5, 1}, {7, 6, 1}}, {{3, 7, 7}, {3, 21, 7}}, {{15, 6, 2}, {13, 6, 2}, {13, 14, 2}, {13, 16, 2}}}, {4, 2, 4}},
    {{{{5, 8, 2}, {6, 8, 2}, {7, 7, 1}, {7, 8, 1}}, {{3, 14, 7}, {4, 11, 4}, {4, 20, 1}}, {{15, 8, 2}, {13, 0, 1}, {13, 18, 2}}}, {4, 3, 3}},
    {{{{5, 10, 2}, {6, 10, 2}, {7, 9, 1}, {7, 10, 1}}, {{3, 42, 7}, {4, 15, 5}, {4, 21, 1}}, {{15, 10, 2}, {13, 1, 1}, {13, 20, 2}}}, {4, 3, 3}},
};
// The order must match the three records above, and each kind must be the one DecodeFaces gives
// the groups named there, since the faces are copied as raw bytes.
constexpr int kRecordKinds[3] = {kModeFlatQuads, kModeTexturedTriangles, kModeTexturedQuads};

std::uint16_t* FaceIndices(void* faces, int kind, int f) {
  BYTE* p = static_cast<BYTE*>(faces) + static_cast<std::size_t>(f) * FaceRecordSize(kind);
  return reinterpret_cast<std::uint16_t*>(p);  // every record starts with its indices
}

// The result is allocated as BYTE whatever the kind, and the caller frees it that way. A count of
// 0 still yields room for one record.
void* CopyFaces(int kind, const void* faces, int first, int count) {
  const std::size_t size = static_cast<std::size_t>(FaceRecordSize(kind));
  BYTE* out = new BYTE[size * (count > 0 ? count : 1)];
  std::memcpy(out, static_cast<const BYTE*>(faces) + size * first, size * count);
  return out;
}

// Takes over the old array: it is freed here after copying, so the caller must replace its pointer
// with the result.
void* AppendFaces(int kind, void* array, int current, const void* faces, int first, int count) {
  const std::size_t size = static_cast<std::size_t>(FaceRecordSize(kind));
  BYTE* out = new BYTE[size * (current + count > 0 ? current + count : 1)];
  if (current) std::memcpy(out, array, size * current);
  std::memcpy(out + size * current, static_cast<const BYTE*>(faces) + size * first, size * count);
  delete[] static_cast<BYTE*>(array);
  return out;
}

// The difference is taken in 64 bits so that distant ends cannot overflow. Halves round towards a:
// Mid(0, 5) is 2, Mid(5, 0) is 3.
std::int32_t Mid(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(a + (static_cast<std::int64_t>(b) - a) / 2);
}

// Strict on both sides: a difference equal to tol does not count as near. The 64-bit difference
// cannot wrap.
std::int32_t Abs64Less(std::int32_t a, std::int32_t b, std::int32_t tol) {
  std::int64_t d = static_cast<std::int64_t>(a) - b;
  return d < tol && -d < tol;
}

}  // namespace

TableModel::TableModel()
    : device(nullptr),
      clothTexture(nullptr),
      altTexture(nullptr),
      markerVertices{},
      markerLines{},
      markerIndices{},
      name{},
      tableClass(0),
      groupCount(0),
      railRecordCounts{3, 3, 3, 3, 3, 3},
      groups(nullptr),
      railSections{},
      weldedVertices(nullptr),
      weldedCount(0),
      markersBuilt(false),
      weldIndex(nullptr) {}

TableModel::~TableModel() {
  FreeAll();
  if (device) {
    if (clothTexture) device->ReleaseImage(clothTexture);
    if (altTexture) device->ReleaseImage(altTexture);
  }
}

// Returns the model to its unloaded state but keeps the device and the pictures. The pointers are
// nulled, so a second call finds nothing to free.
void TableModel::FreeAll() {
  if (groups) {
    for (std::uint32_t i = 0; i < groupCount; ++i) {
      delete[] static_cast<BYTE*>(groups[i].faces);
      // Until welding finishes each group owns its vertices; afterwards they all point at the one
      // shared array, which must be freed once, below.
      if (groups[i].vertices != weldedVertices) delete[] groups[i].vertices;
    }
  }
  delete[] groups;
  groups = nullptr;
  groupCount = 0;
  for (auto& section : railSections)
    for (TableGroup& r : section) {
      delete[] static_cast<BYTE*>(r.faces);
      r = TableGroup{};
    }
  delete[] weldedVertices;
  weldedVertices = nullptr;
  weldedCount = 0;
  delete weldIndex;
  weldIndex = nullptr;
  markersBuilt = false;
}

// The destructor releases both pictures through this device, so the caller hands them over with
// this call.
void TableModel::SetTextures(GraphicsDevice* d, Texture* cloth, Texture* alternate) {
  device = d;
  clothTexture = cloth;
  altTexture = alternate;
}

int TableModel::Load(const WCHAR* fileName, const WCHAR* folder, const WCHAR* archive) {
  if (!archiveManager) return 0;
  ByteStream* stream = archiveManager->Open(fileName, folder, archive, 0x80000000, 3);
  if (!stream) return 0;
  ModelFile file;
  bool ok = ReadModelFile(stream, &file);
  stream->Close();
  delete stream;
  // A file that opens but does not parse still drops the old model; one that cannot be opened
  // leaves it in place, by the returns above.
  FreeAll();
  // The groups point into the local file record, so TakeModel has to copy all it needs before this
  // returns.
  return ok ? TakeModel(file) : 0;
}

int TableModel::LoadBytes(const BYTE* data, std::size_t size) {
  ModelFile file;
  FreeAll();
  return ParseModelFile(data, size, &file) ? TakeModel(file) : 0;
}

int TableModel::TakeModel(const ModelFile& file) {
  // The passes and the rail sections name sixteen groups and exact face runs:
  // a file that does not have them is not a table this program can draw.
  if (file.groupCount != kTableFileGroups) return 0;
  for (const RailGroupRule& r : kRailGroups) {
    const ModelFileGroup& g = file.groups[static_cast<std::size_t>(r.group)];
    if (g.faceType != r.type || FileFaceCount(g) != r.faces) return 0;
  }
  // Groups of other face types pass unchecked, because DecodeFaces gives them no faces to follow.
  for (const ModelFileGroup& g : file.groups)
    if (FileCorners(g.faceType) && !FileFacesValid(g)) return 0;
  // FillGroup reshapes group 0 in sets of four vertices.
  if (file.groups[0].vertexCount % 4 != 0) return 0;

  std::memcpy(name, file.name, sizeof name);
  groupCount = static_cast<std::uint32_t>(file.groupCount);
  // The two extra slots are for the raised copy and the pocket quads. Each takes the next one by
  // raising groupCount, so the order of the two calls below fixes their group numbers.
  groups = new TableGroup[groupCount + 2];
  for (int i = 0; i < file.groupCount; ++i) {
    const ModelFileGroup& g = file.groups[static_cast<std::size_t>(i)];
    DecodeFaces(i, g);
    groups[i].vertexCount = g.vertexCount;
    groups[i].vertices = new Vertex[g.vertexCount > 0 ? g.vertexCount : 1]();
    FillGroup(i, g);
  }
  AddRaisedCopy();
  AddPocketQuads();
  // Fails when the distinct vertices exceed kMaxWeldedVertices; the half-welded groups are then
  // dropped as a whole.
  if (!WeldGroups()) {
    FreeAll();
    return 0;
  }
  // The buffer is bound to the welded array's address, which exists only from WeldGroups on.
  if (device) {
    VertexBuffer* buffer = nullptr;
    device->CreateVertexBuffer(weldedCount, 0, 0, 0, &buffer);
    if (buffer) device->BindVertexBuffer(buffer, weldedVertices);
  }
  BuildRailSections();
  return 1;
}

void TableModel::DecodeFaces(int i, const ModelFileGroup& g) {
  TableGroup& t = groups[i];
  t.faceCount = 0;
  t.faces = nullptr;
  t.kind = 0;
  const int n = FileFaceCount(g);
  const int rec = FileRecordBytes(g.faceType);
  const int corners = FileCorners(g.faceType);
  auto idx = [&](int f, int k) { return FileIndex(g, f * corners + k); };
  // Triangles swap their last two corners, which turns their winding round. File quads list their
  // corners in zigzag, so 0, 2, 3, 1 walks the outline.
  static const int kTri[3] = {0, 2, 1}, kQuad[4] = {0, 2, 3, 1};
  switch (g.faceType) {
    case kFileFlatTriangles:
    case kFileTexturedTriangles: {
      // Group 0 becomes flat coloured even when the file has it textured.
      if (g.faceType == kFileTexturedTriangles && i != 0) {
        auto* faces = new TexturedTriangleFace[n > 0 ? n : 1];
        for (int f = 0; f < n; ++f) {
          const BYTE* r = g.attributes + f * rec;
          // File corner c keeps its texture pair at bytes 12 + 8c and 13 + 8c; corner 2 reads
          // bytes 28 and 29 of the 32. The shift makes 16.16 texel positions.
          for (int k = 0; k < 3; ++k) {
            faces[f].index[k] = idx(f, kTri[k]);
            faces[f].u[k] = r[13 + 8 * kTri[k]] << 16;  // exchanged
            faces[f].v[k] = r[12 + 8 * kTri[k]] << 16;
          }
        }
        t.kind = kModeTexturedTriangles;
        t.faces = faces;
      } else {
        auto* faces = new FlatTriangleFace[n > 0 ? n : 1];
        for (int f = 0; f < n; ++f) {
          // A textured record has its colour replaced by a constant; its attributes are not read.
          std::int32_t colour = g.faceType == kFileFlatTriangles
                                    ? static_cast<std::int32_t>(FileRecordColour(g.attributes + f * rec))
                                    : 0xA4D0;
          for (int k = 0; k < 3; ++k) {
            faces[f].index[k] = idx(f, kTri[k]);
            faces[f].colour[k] = colour;
          }
        }
        t.kind = kModeFlatTriangles;
        t.faces = faces;
      }
      t.faceCount = n;
      break;
    }
    case kFileFlatQuads:
    case kFileTexturedQuads: {
      if (g.faceType == kFileTexturedQuads && i != 0) {
        auto* faces = new TexturedQuadFace[n > 0 ? n : 1];
        for (int f = 0; f < n; ++f) {
          const BYTE* r = g.attributes + f * rec;
          // Index and texture pair must come from the same file corner: output corner 1 takes file
          // corner 2, with its pair at bytes 28 and 29.
          for (int k = 0; k < 4; ++k) {
            faces[f].index[k] = idx(f, kQuad[k]);
            faces[f].u[k] = r[13 + 8 * kQuad[k]] << 16;
            faces[f].v[k] = r[12 + 8 * kQuad[k]] << 16;
          }
        }
        t.kind = kModeTexturedQuads;
        t.faces = faces;
      } else {
        auto* faces = new FlatQuadFace[n > 0 ? n : 1];
        for (int f = 0; f < n; ++f) {
          std::int32_t colour = g.faceType == kFileFlatQuads
                                    ? static_cast<std::int32_t>(FileRecordColour(g.attributes + f * rec))
                                    : 0xFFFF;
          for (int k = 0; k < 4; ++k) {
            faces[f].index[k] = idx(f, kQuad[k]);
            faces[f].colour[k] = colour;
          }
        }
        t.kind = kModeFlatQuads;
        t.faces = faces;
      }
      t.faceCount = n;
      break;
    }
    default:
      break;
  }
}

// Pulls a point towards the centre lines by 3.0 in x and 6.0 in z: (10.0, -10.0) becomes (7.0,
// -4.0). Points with x = 0 keep it, and z within 3.125 of the middle is left alone.
void TableModel::NudgePoint(Vertex* v) {
  if (v->x < 0) v->x += 0x30000;
  else if (v->x > 0) v->x -= 0x30000;
  if (v->z < -204800) v->z += 0x60000;
  else if (v->z > 204800) v->z -= 0x60000;
}

// Scales a point about the centre, then pushes it outwards if it lies beyond 80% of the table's
// half size. The table size and tableClass must therefore be set before loading. With class 0 and
// a half length of 100.0, z = 96.0 scales to about 80.84, passes the limit of 80.0 and ends at
// 81.84.
void TableModel::FitPoint(Vertex* v) const {
  const float k = 0.84210527f;
  v->x = static_cast<std::int32_t>(static_cast<float>(v->x) * k);
  v->z = static_cast<std::int32_t>(static_cast<float>(v->z) * k);
  const std::int32_t limZ = static_cast<std::int32_t>(static_cast<float>(tableHalfLength) * 0.8f);
  const std::int32_t limX = static_cast<std::int32_t>(static_cast<float>(tableHalfWidth) * 0.8f);
  const std::int32_t d = tableClass == 0 ? 0x10000 : 0x20000;
  const std::int32_t e = tableClass == 0 ? 52428 : 91750;
  // One branch at most applies and z is tested first, so a point beyond both limits moves in z
  // alone.
  if (v->z < -limZ) v->z -= d;
  else if (v->z > limZ) v->z += d;
  else if (v->x < -limX) v->x -= e;
  else if (v->x > limX) v->x += e;
}

void TableModel::FillGroup(int i, const ModelFileGroup& g) {
  Vertex* out = groups[i].vertices;
  const int n = g.vertexCount;
  auto P = [&](int k, int w) {
    std::int32_t value = FilePositionWord(g, k, w);
    // Positions far beyond any table are brought in so the reshaping below
    // never overflows (a real table lies within a few hundred radii).
    const std::int32_t kLimit = 0x40000000;
    return value > kLimit ? kLimit : value < -kLimit ? -kLimit : value;
  };
  // All groups but the first keep their file shape and are just nudged; group 0 is rebuilt below.
  if (i > 0) {
    for (int k = 0; k < n; ++k) {
      out[k].x = P(k, 0);
      out[k].y = P(k, 1);
      out[k].z = P(k, 2);
      NudgePoint(&out[k]);
    }
    return;
  }
  for (int k = 0; k + 3 < n; k += 4) {
    std::int32_t p[4][3];
    for (int j = 0; j < 4; ++j)
      for (int w = 0; w < 3; ++w) p[j][w] = P(k + j, w);
    Vertex* v = out + k;
    // Replaces four corners by the midpoints of their sides. Equal x in corners 1 and 2 means they
    // go round the outline: in x and z, (0,0) (8,0) (8,8) (0,8) become (4,0) (8,4) (4,8) (0,4).
    if (p[1][0] == p[2][0]) {
      v[0].x = Mid(p[0][0], p[1][0]); v[0].y = p[0][1]; v[0].z = p[0][2];
      v[1].x = p[1][0]; v[1].y = p[1][1]; v[1].z = Mid(p[1][2], p[2][2]);
      v[2].x = Mid(p[2][0], p[3][0]); v[2].y = p[2][1]; v[2].z = p[2][2];
      v[3].x = p[3][0]; v[3].y = p[3][1]; v[3].z = Mid(p[3][2], p[0][2]);
    } else {
      // Here the corners come in zigzag: (0,0) (8,0) (0,8) (8,8) become (4,0) (8,4) (0,4) (4,8),
      // in the same zigzag, so the group's indices still fit.
      v[0].x = Mid(p[0][0], p[1][0]); v[0].y = p[0][1]; v[0].z = p[0][2];
      v[1].x = p[1][0]; v[1].y = p[1][1]; v[1].z = Mid(p[1][2], p[2][2]);
      v[2].x = p[2][0]; v[2].y = p[2][1]; v[2].z = Mid(p[2][2], p[0][2]);
      v[3].x = Mid(p[3][0], p[2][0]); v[3].y = p[3][1]; v[3].z = p[3][2];
    }
    for (int j = 0; j < 4; ++j) FitPoint(&v[j]);
  }
}

void TableModel::AddRaisedCopy() {
  const TableGroup& src = groups[1];
  TableGroup& g = groups[groupCount++];
  g.kind = src.kind;
  g.faceCount = src.faceCount;
  // The copy needs its own faces, because WeldGroups rewrites indices in place and the raised
  // points weld to other vertices.
  g.faces = src.faceCount > 0 ? CopyFaces(src.kind, src.faces, 0, src.faceCount) : nullptr;
  g.vertexCount = src.vertexCount;
  g.vertices = new Vertex[src.vertexCount > 0 ? src.vertexCount : 1]();
  for (int k = 0; k < src.vertexCount; ++k) {
    g.vertices[k] = src.vertices[k];
    // 0x20000 is 2.0 in 16.16, so heights above zero double while points at or below zero stay.
    if (g.vertices[k].y > 0) g.vertices[k].y = FixedMul(g.vertices[k].y, 0x20000);
  }
}

void TableModel::AddPocketQuads() {
  // Fills pocketTargets, which the loop reads; its y is the table's z.
  ComputePocketTargets();
  TableGroup& g = groups[groupCount++];
  g.kind = kModeTexturedQuads;
  g.faceCount = 6;
  g.vertexCount = 24;
  g.vertices = new Vertex[24]();
  auto* faces = new TexturedQuadFace[6];
  const std::int32_t s = kPocketQuadHalf;
  for (int p = 0; p < 6; ++p) {
    const std::int32_t cx = pocketTargets[p].x, cz = pocketTargets[p].y;
    const std::int32_t corner[4][2] = {{cx - s, cz - s}, {cx + s, cz - s}, {cx + s, cz + s}, {cx - s, cz + s}};
    // Corners and texture positions go round in the same order. 0x1F0000 is 31.0, so a quad spans
    // texels 0 to 31.
    static const std::int32_t kU[4] = {0, 0x1F0000, 0x1F0000, 0}, kV[4] = {0, 0, 0x1F0000, 0x1F0000};
    for (int k = 0; k < 4; ++k) {
      Vertex& v = g.vertices[4 * p + k];
      v.x = corner[k][0];
      v.y = 0x10000;
      v.z = corner[k][1];
      faces[p].index[k] = static_cast<std::uint16_t>(4 * p + k);
      faces[p].u[k] = kU[k];
      faces[p].v[k] = kV[k];
    }
  }
  g.faces = faces;
}

std::int32_t TableModel::WeldVertex(const Vertex& v) {
  if (!weldIndex) weldIndex = new WeldIndex;
  // Cells are 256 fixed-point steps wide, and the shift rounds negatives down, so -1 falls in cell
  // -1. Looking one cell to each side finds all matches as long as kWeldTolerance is not above
  // 256.
  const std::int32_t cx = v.x >> 8, cy = v.y >> 8, cz = v.z >> 8;
  std::int32_t best = -1;
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      for (int dz = -1; dz <= 1; ++dz) {
        auto it = weldIndex->cells.find(WeldIndex::Key(cx + dx, cy + dy, cz + dz));
        if (it == weldIndex->cells.end()) continue;
        for (std::int32_t e : it->second) {
          // The lowest matching index wins whichever cell it sits in, so the result does not
          // depend on the order the cells are visited.
          if (best >= 0 && e >= best) break;  // entries are in array order
          const Vertex& w = weldedVertices[e];
          if (Abs64Less(v.x, w.x, kWeldTolerance) && Abs64Less(v.y, w.y, kWeldTolerance) &&
              Abs64Less(v.z, w.z, kWeldTolerance))
            best = e;
        }
      }
  if (best >= 0) return best;
  if (weldedCount >= kMaxWeldedVertices) return -1;
  // The first vertex of a cluster is stored as it is and not averaged; later ones are measured
  // against it.
  weldedVertices[weldedCount] = v;
  weldIndex->cells[WeldIndex::Key(cx, cy, cz)].push_back(weldedCount);
  return weldedCount++;
}

bool TableModel::WeldGroups() {
  std::size_t corners = 0;
  for (std::uint32_t i = 0; i < groupCount; ++i)
    corners += static_cast<std::size_t>(groups[i].faceCount) * FaceCornerCount(groups[i].kind);
  // The welded array never holds more entries than the faces have corners.
  std::size_t capacity = corners < static_cast<std::size_t>(kMaxWeldedVertices) ? corners : kMaxWeldedVertices;
  weldedVertices = new Vertex[capacity > 0 ? capacity : 1]();
  weldedCount = 0;
  for (std::uint32_t i = 0; i < groupCount; ++i) {
    TableGroup& g = groups[i];
    const int n = FaceCornerCount(g.kind);
    for (int f = 0; f < g.faceCount; ++f) {
      std::uint16_t* idx = FaceIndices(g.faces, g.kind, f);
      for (int k = 0; k < n; ++k) {
        // The old index still refers to the group's own vertices and is read before being
        // overwritten. Raised and pocket groups are welded like the rest.
        std::int32_t w = WeldVertex(g.vertices[idx[k]]);
        if (w < 0) return false;
        // Indices are 16 bits, so kMaxWeldedVertices must not go above 65536.
        idx[k] = static_cast<std::uint16_t>(w);
      }
    }
  }
  // Ownership changes after all groups have welded, so a failure above still finds each group with
  // its own vertices for FreeAll.
  for (std::uint32_t i = 0; i < groupCount; ++i) {
    delete[] groups[i].vertices;
    groups[i].vertices = weldedVertices;
    groups[i].vertexCount = weldedCount;
  }
  delete weldIndex;
  weldIndex = nullptr;
  return true;
}

void TableModel::BuildRailSections() {
  for (int k = 0; k < 6; ++k)
    for (int r = 0; r < 3; ++r) {
      TableGroup& rec = railSections[k][r];
      rec.kind = kRecordKinds[r];
      rec.vertices = weldedVertices;
      rec.vertexCount = weldedCount;
      rec.faceCount = 0;
      rec.faces = nullptr;
      for (int j = 0; j < kSections[k].runs[r]; ++j) {
        const Run& run = kSections[k].record[r][j];
        const TableGroup& g = groups[run.group];
        // The first run starts the array and later runs extend it: for section 0 the flat quads
        // grow 2, 4, 5, 6. The faces belong to the section, the vertices stay shared.
        if (j == 0) rec.faces = CopyFaces(rec.kind, g.faces, run.first, run.count);
        else rec.faces = AppendFaces(rec.kind, rec.faces, rec.faceCount, g.faces, run.first, run.count);
        rec.faceCount += run.count;
      }
    }
}

void TableModel::BuildRailMarkers() {
  if (!Loaded() || weldedCount == 0) return;
  const std::int32_t W = tableHalfWidth, L = tableHalfLength, q = L >> 2;
  // The markers take their height from the first welded vertex, so the model has to be loaded
  // before they are built.
  const std::int32_t h = weldedVertices[0].y;
  const std::int32_t three = 0x30000;
  if (device) {
    VertexBuffer* buffer = nullptr;
    device->CreateVertexBuffer(72, 0, 0, 0, &buffer);
    if (buffer) device->BindVertexBuffer(buffer, markerVertices);
  }
  // Centres lie 3.0 outside the half width or half length and are listed three to a section;
  // DrawRailSection finds those of section k at 3k, so this order must follow kSections.
  const std::int32_t centres[kRailMarkers][2] = {
      {-(W >> 1), -(L + three)}, {0, -(L + three)}, {W >> 1, -(L + three)},
      {W + three, -q}, {W + three, -2 * q}, {W + three, -3 * q},
      {W + three, 3 * q}, {W + three, 2 * q}, {W + three, q},
      {-(W >> 1), L + three}, {0, L + three}, {W >> 1, L + three},
      {-(W + three), 3 * q}, {-(W + three), 2 * q}, {-(W + three), q},
      {-(W + three), -q}, {-(W + three), -2 * q}, {-(W + three), -3 * q}};
  const std::int32_t s = kMarkerSize;
  for (int m = 0; m < kRailMarkers; ++m) {
    const std::int32_t x = centres[m][0], z = centres[m][1];
    // A diamond whose points lie s away from the centre along each axis.
    const std::int32_t corner[4][2] = {{x - s, z}, {x, z + s}, {x + s, z}, {x, z - s}};
    for (int k = 0; k < 4; ++k) {
      Vertex& v = markerVertices[4 * m + k];
      v = Vertex{};
      v.x = corner[k][0];
      v.y = h;
      v.z = corner[k][1];
    }
    static const int kOrder[8] = {0, 1, 2, 3, 0, 3, 3, 0};
    // The markers share one vertex array, so marker 2 starts at vertex 8.
    for (int k = 0; k < 8; ++k) markerIndices[m][k] = static_cast<std::uint16_t>(4 * m + kOrder[k]);
    markerLines[m] = LineRecord{4, markerIndices[m], 0xBD95, 0xA4F2, kLineDashed};
  }
  markersBuilt = true;
}

// The last argument of 0 draws the vertices as last transformed. The caller sets the picture and
// makes sure the model is loaded.
void TableModel::DrawGroup(const TableGroup& g) {
  device->DrawIndexed(g.kind, 0, weldedVertices, weldedCount, g.faces, g.faceCount, 0);
}

void TableModel::TransformVertices() {
  if (!device || !Loaded()) return;
  // The combined matrix may be stale, and the next call reads matrices[3] directly.
  if (!device->combinedValid) device->UpdateTransform();
  device->TransformVertices(weldedVertices, weldedCount, &device->matrices[3]);
}

// Draws the bed alone and notes in cover which pixels it took. The vertices must already be
// transformed. On false no bed was drawn, so cover must not be passed on to Draw as one.
bool TableModel::DrawBedFirst(RowCover* cover) {
  cover->Clear();
  GapiDevice* gapi = AsGapiDevice(device);
  if (!gapi || !Loaded()) return false;
  device->SetTexture(0, clothTexture);
  gapi->coverSink = cover;
  DrawGroup(groups[2]);
  // Taken off at once, or later groups would be added to the bed's cover.
  gapi->coverSink = nullptr;
  return true;
}

void TableModel::Draw(std::int32_t retransform, const RowCover* bedDrawn) {
  if (!device || !Loaded()) return;
  // The cover counts only with the game-API device; otherwise the bed is drawn in its usual place
  // below.
  GapiDevice* gapi = bedDrawn ? AsGapiDevice(device) : nullptr;
  device->SetTexture(0, clothTexture);
  // Only the low byte is looked at: 0x100 does not transform.
  if (retransform & 0xFF) device->TransformVertices(weldedVertices, weldedCount, &device->matrices[3]);
  // What the plain order draws before the bed stays off the bed's pixels.
  if (gapi) gapi->hidden = bedDrawn;
  // One line record is drawn, but the retransform argument of 1 covers all 72 marker vertices;
  // DrawRailSection passes 0 and builds on that.
  if (markersBuilt) device->DrawIndexed(kModeLines, 0, markerVertices, 72, &markerLines[0], 1, 1);
  device->SetTexture(0, clothTexture);
  DrawGroup(groups[kRaisedGroup]);
  // Lifted before the bed can be drawn again, since its own cover would hide it.
  if (gapi) gapi->hidden = nullptr;
  // A cover that lost track of a row leaves pixels only the bed drawn again puts right.
  if (!gapi || bedDrawn->overflow) DrawGroup(groups[2]);
  DrawGroup(groups[14]);
}

void TableModel::DrawPocketLayer() {
  if (!device || !Loaded()) return;
  // The pocket picture is keyed outside the hole, which only the game-API
  // device's filler honours; other devices draw no pocket quads.
  if (GapiDevice* gapi = AsGapiDevice(device)) {
    gapi->spanMode = kSpanColourKey;
    device->SetTexture(0, altTexture);
    DrawGroup(groups[kPocketGroup]);
    // The span mode stays with the device, so it is set back before the next group is drawn.
    gapi->spanMode = kSpanOpaque;
  }
  device->SetTexture(0, clothTexture);
  DrawGroup(groups[1]);
}

void TableModel::DrawUnderside() {
  if (!device || !Loaded()) return;
  device->SetTexture(0, altTexture);
  for (int g : {11, 12, 10, 9, 8}) DrawGroup(groups[g]);
}

void TableModel::DrawAllRails() {
  if (!device || !Loaded()) return;
  device->SetTexture(0, altTexture);
  for (int g : {11, 12, 10, 9, 8}) DrawGroup(groups[g]);
  device->SetTexture(0, clothTexture);
  // These seven groups are the ones the sections are cut from, so this draws the same rail faces
  // without the markers.
  for (int g : {7, 6, 5, 15, 3, 4, 13}) DrawGroup(groups[g]);
}

// Draws one section's three records and its markers. With keep set, the game-API device records
// the result and replays it while nothing in the key has changed.
void TableModel::DrawRailSection(int k, bool keep) {
  if (!device || !Loaded() || k < 0 || k >= 6) return;
  device->SetTexture(0, clothTexture);
  GapiDevice* gapi = keep ? AsGapiDevice(device) : nullptr;
  std::int64_t key[18] = {};
  if (gapi) {
    // The section is drawn from the vertices as last transformed, with the
    // cloth picture, onto the current target, clipped to the device's bounds.
    VertexBuffer* welded = nullptr;
    VertexBuffer* markers = nullptr;
    gapi->FindVertexBuffer(weldedVertices, &welded);
    gapi->FindVertexBuffer(markerVertices, &markers);
    // Without the buffers' transform counts a changed view could not be noticed, so the section is
    // drawn without a record.
    if (!welded || (markersBuilt && !markers)) {
      gapi = nullptr;
    } else {
      // The key holds what the picture depends on. A new transform raises a count and so misses
      // the old record; pictures and targets are told apart by address, not by content.
      key[0] = k;
      key[1] = welded->transforms;
      key[2] = markersBuilt ? markers->transforms : -1;
      key[3] = reinterpret_cast<std::intptr_t>(clothTexture);
      key[4] = reinterpret_cast<std::intptr_t>(gapi->drawTarget);
      key[5] = gapi->targetStride;
      key[6] = gapi->targetWidth;
      key[7] = gapi->targetHeight;
      for (int i = 0; i < 4; ++i) key[8 + i] = gapi->viewport[i];
      const std::int32_t clip[6] = {gapi->clipMinX, gapi->clipMaxX, gapi->clipMinY,
                                    gapi->clipMaxY, gapi->clipMinZ, gapi->clipMaxZ};
      for (int i = 0; i < 6; ++i) key[12 + i] = clip[i];
      // One record serves all sections, so asking for another k replaces it. A replay that fails
      // falls through to a fresh recording.
      if (sectionRecord.Matches(key, sizeof key) && gapi->Replay(sectionRecord)) return;
      gapi->BeginRecord(&sectionRecord, key, sizeof key);
    }
  }
  for (int r = 0; r < 3; ++r) DrawGroup(railSections[k][r]);
  // Section 2 draws markers 6, 7 and 8.
  if (markersBuilt)
    device->DrawIndexed(kModeLines, 0, markerVertices, 72, &markerLines[3 * k], 3, 0);
  // Closes the recording begun above; a return added between the two would leave it open.
  if (gapi) gapi->EndRecord();
}
