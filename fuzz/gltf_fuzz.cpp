// Arbitrary bytes as a model file (.glb): the loader must refuse what it cannot use with a
// message naming the file, and whatever it accepts must be a mesh the renderer can draw
// (every index inside its vertices, every number finite).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/core/GltfModel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto model = fd::ParseGltfModel(std::string_view(reinterpret_cast<const char*>(data), size), "models/Fuzz.glb", &error);
  if (!model) {
    if (error.rfind("models/Fuzz.glb: ", 0) != 0) std::abort();
    return 0;
  }
  for (const auto& p : model->primitives) {
    const fd::MeshData& m = *p.mesh;
    if (m.indices.empty() || m.indices.size() % 3 || m.normals.size() != m.positions.size()) std::abort();
    for (std::uint32_t i : m.indices)
      if (i >= m.positions.size()) std::abort();
    for (const fd::Vec3& v : m.positions)
      if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) std::abort();
  }
  return 0;
}
