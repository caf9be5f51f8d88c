#pragma once
// Draws its object's MeshFilter mesh with a material, and tells the object's components when
// it comes into or leaves the active camera's view.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/MeshData.h"
#include "platform/render/Material.h"

namespace fd {

/// World-space axis-aligned box.
struct Bounds {
  Vec3 min, max;
  Vec3 center() const { return (min + max) * 0.5f; }
  Vec3 extents() const { return (max - min) * 0.5f; }
  /// Grows the box to take o in too.
  void Grow(const Bounds& o) {
    min = {std::min(min.x, o.min.x), std::min(min.y, o.min.y), std::min(min.z, o.min.z)};
    max = {std::max(max.x, o.max.x), std::max(max.y, o.max.y), std::max(max.z, o.max.z)};
  }
};

class RenderWorld;

class MeshRenderer : public Component {
 public:
  // Scene settings. With material set, the renderer shares that named material and the
  // settings below are not used; otherwise they make a material shared by every renderer
  // with equal settings. Both are read once, at first use: later changes go through the material.
  std::string material;
  Rgba color;
  std::string texture;
  MaterialFloats floats;
  std::vector<std::string> keywords;
  bool enableInstancing = false;
  bool castShadows = true;

  static void Describe(TypeBuilder<MeshRenderer>& t);

  void OnEnable() override;
  void OnDisable() override;

  /// The shared material: changes show on every renderer that shares it.
  std::shared_ptr<Material> sharedMaterial();
  void SetSharedMaterial(std::shared_ptr<Material> m);
  /// This renderer's own material, copied from the shared one on first use.
  Material& ownMaterial();
  /// The material drawn: the own copy once made, else the shared one.
  Material& drawnMaterial() { return *sharedMaterial(); }

  /// The mesh of the object's MeshFilter, or null.
  const MeshData* mesh() const;
  std::shared_ptr<const MeshData> meshShared() const;
  /// The object's MeshFilter, or null (cached while it lives).
  MeshFilter* filter() const;
  /// World bounds of the mesh (recomputed when the object moved).
  const Bounds& bounds() const;
  /// Inside the active camera's view at the last visibility pass.
  bool isVisible() const { return visible_; }

 private:
  friend class RenderWorld;
  std::shared_ptr<Material> shared_;
  bool ownCopy_ = false;
  mutable Bounds bounds_;
  mutable std::uint64_t boundsVersion_ = 0;
  mutable const MeshData* boundsMesh_ = nullptr;
  bool visible_ = false;
  RenderWorld* world_ = nullptr;
  std::size_t worldIndex_ = 0;
  std::size_t listenerCheckCount_ = ~std::size_t{0};  // components when hasListener_ was worked out
  bool hasListener_ = true;
  mutable Handle<MeshFilter> filter_;
};

}  // namespace fd
