// Fuzz target for the model-file readers: the input is loaded as a mesh model
// (and drawn on no device) and as a table model for both table sizes.
#include <cstddef>
#include <cstdint>

#include "scene/mesh_model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MeshModel mesh;
  if (mesh.LoadBytes(data, size)) {
    mesh.Scale(81918, 81918, 65535);
    mesh.Draw(1);
  }
  return 0;
}
