#pragma once
// Models made in Blender and exported as glTF 2.0 binaries (.glb) under assets/models/. A model
// is a list of primitives, each a mesh with one material; the scene names one primitive as a
// mesh "models/Bed.glb#2", so physics, navigation and the renderer all see plain meshes.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/MeshData.h"
#include "platform/core/TaskPool.h"

namespace fd {

struct GltfPrimitive {
  std::shared_ptr<const MeshData> mesh;
  std::string materialName;
  Rgba baseColor{1, 1, 1, 1};  ///< as the picture shows it (the renderer squares it)
  float roughness = 1.0f;
  /// An image under assets/ that the model names (next to the model file), else empty; the
  /// renderer may then use a procedural texture of the material's name.
  std::string texture;
};

struct GltfModel {
  std::vector<GltfPrimitive> primitives;
};

/// Limits a model file must keep.
struct GltfLimits {
  static constexpr std::size_t kMaxFileBytes = 8u << 20;
  static constexpr std::size_t kMaxVertices = 200'000;  ///< over all primitives
  static constexpr std::size_t kMaxIndices = 600'000;
  static constexpr std::size_t kMaxPrimitives = 64;
};

/// Parses a .glb held in memory. assetPath is the file's path under assets/ (textures resolve
/// next to it). Positions, normals and winding are turned into the game's left-handed axes.
/// Returns null with a message naming the file when the model cannot be used.
std::shared_ptr<const GltfModel> ParseGltfModel(std::string_view bytes, const std::string& assetPath,
                                                std::string* error = nullptr);
/// Loads a model under assets/ once per process; null with a message naming the file. Waits
/// for a prefetch of the same file rather than reading it twice.
std::shared_ptr<const GltfModel> GetGltfModel(const std::string& assetPath, std::string* error = nullptr);
/// Starts reading and parsing a model on the pool, for a GetGltfModel that follows; a file
/// already read or asked for is left alone.
void PrefetchGltfModel(const std::string& assetPath, TaskPool& pool = Workers());
/// Splits "models/Bed.glb#2" into the file and the primitive index; false when it is not that form.
bool SplitModelMeshName(std::string_view name, std::string* file, std::size_t* index);

}  // namespace fd
