#pragma once
// Static batching's plan, apart from GL so it can be checked headless. Renderers that keep
// still (their object and its ancestors carry only components that say so, see
// TypeBuilder::Still), are opaque, and share a look (texture, or the array it is a layer of, and
// material settings other than colour, or only whether highlights are on) and the rooms of the floor plan they touch are merged into
// one draw; the renderer bakes their world poses, colours and layers into one vertex buffer per batch. A batch is drawn when
// the visibility pass (frustum and rooms) sees one of its members, so it is never hidden while
// its rooms are seen and a member is in view. Anything that changes after the plan was made
// (switched off, moved, another mesh or material, a material edited) leaves its batch for good
// and is drawn on its own again.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

namespace fd {

class RenderWorld;

class StaticBatches {
 public:
  /// A material as the plan saw it.
  struct MaterialState {
    std::shared_ptr<Material> material;
    Rgba color;
    std::string texture;
    MaterialFloats floats;
    std::vector<std::string> keywords;
    bool enableInstancing = false;
    bool Changed() const;
  };
  /// A renderer as the plan saw it.
  struct Member {
    MeshRenderer* renderer;
    Handle<MeshRenderer> handle;
    std::shared_ptr<const MeshData> mesh;
    std::uint64_t transformVersion;
    std::size_t material;  // into materials()
    Bounds bounds;
  };
  struct Batch {
    std::vector<Member> members;
    std::uint64_t rooms = 0;  // the floor plan's rooms its members touch, one bit each
    Bounds bounds;            // of its members
  };

  /// Plans from the renderers now in the world. Members of one batch share the lights that
  /// reach them, or are reached by at most maxPoints point and maxSpots spot lights in all,
  /// so one light list serves each as its own would. Groups of one stay unbatched, and so do
  /// instanced meshes that stand in several rooms (instancing draws them in one call already).
  /// Textures that textureGroup names alike may share a batch (the renderer's arrays: each
  /// vertex says its layer); without it only one texture does. With resting, renderers that
  /// may move (items, drawers, puzzles) join too while they stand as planned; the first move
  /// takes one out like any changed member. With looks, materials that differ in highlight,
  /// emission or uv settings share a batch too (the renderer puts them per vertex); without,
  /// each look has batches of its own.
  void Build(RenderWorld& world, int maxPoints, int maxSpots,
             const std::function<std::string(const std::string&)>& textureGroup = {}, bool resting = false,
             bool looks = false);
  void Clear();
  /// Drops members that changed since Build; returns the batches that lost members.
  std::vector<std::size_t> Refresh();
  /// By batch: whether one of its members is among the visible renderers.
  std::vector<char> Seen(const std::vector<MeshRenderer*>& visible) const;
  /// The batch that draws r, or -1.
  int BatchOf(const MeshRenderer* r) const;
  const std::vector<Batch>& batches() const { return batches_; }
  const std::vector<MaterialState>& materials() const { return materials_; }
  /// Whether a renderer's object and its ancestors carry only components that keep still.
  static bool KeepsStill(const MeshRenderer& r);

 private:
  std::vector<Batch> batches_;
  std::vector<MaterialState> materials_;
  std::unordered_map<const MeshRenderer*, int> index_;
};

}  // namespace fd
