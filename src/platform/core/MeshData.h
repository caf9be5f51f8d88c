#pragma once
// Triangle meshes shared by the renderer, physics (mesh colliders) and navigation (the static
// geometry the navigation mesh is built from). Procedural shapes are made on request and cached.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"

namespace fd {

struct MeshData {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Vec2> uvs;
  std::vector<std::uint32_t> indices;  ///< triangles, clockwise seen from the front (left-handed)
  Vec3 boundsMin, boundsMax;
  void ComputeBounds();
};

/// Procedural unit shapes, centred on the origin: "box" (1 x 1 x 1), "plane" (1 x 1 in XZ,
/// facing +Y), "quad" (1 x 1 in XY, facing -Z), "cylinder" (diameter 1, height 2, as a capsule's
/// size), "sphere" (diameter 1), "capsule" (diameter 1, height 2). Any other name is an asset
/// path to a mesh file (JSON: {"positions": [...], "normals": [...], "uvs": [...], "indices": [...]}),
/// or one primitive of a glTF model, "models/Bed.glb#2".
/// Returns null, with a message in error, when the mesh cannot be had.
std::shared_ptr<const MeshData> GetMesh(const std::string& nameOrPath, std::string* error = nullptr);
/// Reads mesh file text (the JSON above, flat number lists); checks counts, index ranges and
/// that every number is finite. Missing normals are computed, missing uvs are zero.
std::shared_ptr<const MeshData> ParseMeshJson(std::string_view text, std::string* error = nullptr);

/// One of the procedural shape names above.
bool IsProceduralMesh(std::string_view name);
/// Checks a mesh setting (key) as the scene loader reads it: a procedural shape, or a clean
/// asset path (of a mesh file or a model's primitive) that loads when assets are checked.
void CheckMeshSetting(const SettingsCheck& check, std::string_view key, const std::string& name);

/// Sets smooth vertex normals from the triangles (area-weighted).
void ComputeMeshNormals(MeshData& m);

/// Which mesh an object shows; the renderer draws it, physics and navigation may read it.
class MeshFilter : public Component {
 public:
  std::string mesh = "box";
  /// The mesh, loaded on first use; null when the name is unknown.
  std::shared_ptr<const MeshData> data() const;
  /// The same without a shared pointer copy, for per-frame callers.
  const MeshData* get() const { return cached_ && cachedName_ == mesh ? cached_.get() : data().get(); }
  static void Describe(TypeBuilder<MeshFilter>& t) {
    t.Still().Field("mesh", &MeshFilter::mesh);
    t.Check([](const MeshFilter& f, const SettingsCheck& c) { CheckMeshSetting(c, "mesh", f.mesh); });
  }

 private:
  mutable std::shared_ptr<const MeshData> cached_;
  mutable std::string cachedName_;
};

}  // namespace fd
