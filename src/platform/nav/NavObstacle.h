#pragma once
// NavObstacle: an oriented box that cuts a hole in the navigation mesh while carving is on,
// grown by the agents' radius. Turning about the vertical axis is exact; any other tilt carves
// the box's upright bounds.
// With carveOnlyStationary the hole is lifted while the box moves and cut again once it has
// stood still for carvingTimeToStationary seconds; without it the hole follows the box,
// re-cut whenever it has moved carvingMoveThreshold or turned 5 degrees.
// Changes take effect before the next path query, and at the latest in the same frame.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace fd {

class NavMeshSystem;

class NavObstacle : public Component {
 public:
  Vec3 center;
  Vec3 size{1, 1, 1};
  bool carving = false;
  bool carveOnlyStationary = true;
  float carvingMoveThreshold = 0.1f;
  float carvingTimeToStationary = 0.5f;

  ~NavObstacle() override;
  /// True while the mesh has this obstacle's hole in it.
  bool isCarved() const;

  void OnEnable() override;
  void OnDisable() override;

  static void Describe(TypeBuilder<NavObstacle>& t) {
    t.Field("center", &NavObstacle::center);
    t.Field("size", &NavObstacle::size);
    t.Field("carving", &NavObstacle::carving);
    t.Field("carveOnlyStationary", &NavObstacle::carveOnlyStationary);
    t.Field("carvingMoveThreshold", &NavObstacle::carvingMoveThreshold);
    t.Field("carvingTimeToStationary", &NavObstacle::carvingTimeToStationary);
  }

 private:
  friend class NavMeshSystem;
  NavMeshSystem* system_ = nullptr;
};

}  // namespace fd
