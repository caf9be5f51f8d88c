#pragma once
// NavMeshSource: marks an object (and, by default, its children) as static geometry the
// navigation mesh is built from. The triangles come from each object's MeshFilter, or from its
// solid BoxCollider when it has no MeshFilter. Objects that carry a NavObstacle, a NavAgent or a
// Rigidbody move, so they and their children are never part of the static geometry.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace fd {

class NavMeshSource : public Component {
 public:
  bool includeChildren = true;

  static void Describe(TypeBuilder<NavMeshSource>& t) {
    t.Still().Field("includeChildren", &NavMeshSource::includeChildren);
  }
};

}  // namespace fd
