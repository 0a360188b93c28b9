// Fuzz target for the model-file readers: the input is loaded as a mesh model
// (scaled and drawn on no device) and as a table model for both table sizes
// (with its markers built).
#include <cstddef>
#include <cstdint>

#include "scene/mesh_model.h"
#include "scene/table_model.h"
#include "simulation/table_geometry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MeshModel mesh;
  if (mesh.LoadBytes(data, size)) {
    mesh.Scale(81918, 81918, 65535);
    mesh.Draw(1);
  }
  const std::int32_t sizes[2][2] = {{16 << 16, 32 << 16}, {1259520, 2519040}};
  for (int c = 0; c < 2; ++c) {
    tableHalfWidth = sizes[c][0];
    tableHalfLength = sizes[c][1];
    TableModel table;
    table.tableClass = c;
    if (table.LoadBytes(data, size)) table.BuildRailMarkers();
  }
  return 0;
}
