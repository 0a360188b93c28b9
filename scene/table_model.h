// The pool table: one model file reshaped to the hall's table size, two
// generated groups (a deeper copy of the pocket lips and the six pocket
// quads), every vertex welded into one shared array, the rail geometry cut
// into six rail sections for the painter's order, and eighteen rail markers.
//
// Scene coordinates: x across the table, z along it (the simulation's y), y
// height growing downwards. Rail sections: 0 head end (z < 0), 1 right side of
// the head half, 2 right side of the foot half, 3 foot end, 4 left side of the
// foot half, 5 left side of the head half.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/graphics/gapi_device.h"
#include "engine/graphics/vertex.h"
#include "platform/types.h"

class Texture;
struct ModelFile;
struct ModelFileGroup;

struct TableGroup {
  std::int32_t vertexCount = 0;
  Vertex* vertices = nullptr;
  std::int32_t kind = 0;
  std::int32_t faceCount = 0;
  void* faces = nullptr;
};

constexpr int kTableFileGroups = 16;
constexpr int kRaisedGroup = 16;
constexpr int kPocketGroup = 17;
constexpr int kRailMarkers = 18;
constexpr std::int32_t kWeldTolerance = 256;
constexpr std::int32_t kMaxWeldedVertices = 65536;

struct TableModel {
  TableModel();
  ~TableModel();
  TableModel(const TableModel&) = delete;
  TableModel& operator=(const TableModel&) = delete;

  void SetTextures(GraphicsDevice* d, Texture* cloth, Texture* alternate);
  // 1 loaded; 0 when the member cannot be opened or is not a table model the
  // passes can draw (the model is then left empty and draws nothing).
  int Load(const WCHAR* fileName, const WCHAR* folder, const WCHAR* archive);
  int LoadBytes(const BYTE* data, std::size_t size);
  bool Loaded() const { return weldedVertices != nullptr; }
  void BuildRailMarkers();

  // The welded vertices through the device's combined matrix (Draw does it
  // when asked to retransform).
  void TransformVertices();
  // Draws the bed's group ahead of the room, recording the pixels it fills in
  // cover (the game-API device only; false, nothing drawn, otherwise). Draw
  // is then told of it: the room, the markers and the raised lips are drawn
  // around those pixels, so that the frame is as in the plain order.
  bool DrawBedFirst(RowCover* cover);
  // bedDrawn: the cover of DrawBedFirst this frame, or NULL.
  void Draw(std::int32_t retransform, const RowCover* bedDrawn = nullptr);
  void DrawPocketLayer();
  void DrawUnderside();
  void DrawAllRails();
  // keep: the section is drawn again frame after frame; its pixels are kept
  // and put back while nothing the drawing depends on has changed.
  void DrawRailSection(int k, bool keep = false);

  void FitPoint(Vertex* v) const;
  static void NudgePoint(Vertex* v);
  void FillGroup(int i, const ModelFileGroup& g);
  void DecodeFaces(int i, const ModelFileGroup& g);
  void AddRaisedCopy();
  void AddPocketQuads();
  bool WeldGroups();
  // Index of the welded vertex v is taken into; -1 when the array is full.
  std::int32_t WeldVertex(const Vertex& v);
  void BuildRailSections();

  void DrawGroup(const TableGroup& g);
  void FreeAll();
  int TakeModel(const ModelFile& file);

  GraphicsDevice* device;
  Texture* clothTexture;
  Texture* altTexture;
  Vertex markerVertices[72];
  LineRecord markerLines[kRailMarkers];
  std::uint16_t markerIndices[kRailMarkers][8];
  char name[128];
  std::int32_t tableClass;
  std::uint32_t groupCount;
  std::uint16_t railRecordCounts[6];
  TableGroup* groups;
  TableGroup railSections[6][3];
  Vertex* weldedVertices;
  std::int32_t weldedCount;
  bool markersBuilt;

  // Spatial index of the welded array (cells of the weld tolerance), so that
  // the first vertex within tolerance is found without scanning the whole array.
  struct WeldIndex;
  WeldIndex* weldIndex;

  // The kept drawing of one rail section.
  DrawRecord sectionRecord;
};

// A pocket target's quad corner distance (2.75) and the marker half size.
constexpr std::int32_t kPocketQuadHalf = 0x2C000;
constexpr std::int32_t kMarkerSize = 10922;
