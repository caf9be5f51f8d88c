#pragma once
// WayPoints: the Wife's patrol points, the direct children of its object in child order.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"

class WayPoints : public fd::Component {
 public:
  /// Index of the last point chosen.
  int currentIndex = 0;
  /// The newest patrol set.
  static inline fd::Handle<WayPoints> instance;
  /// Authoring only: each point is marked by a wire sphere of this radius and colour.
  float radius = 0.3f;
  fd::Rgba color{1.0f, 0.2f, 0.2f, 1.0f};

  void Awake() override;
  /// A random point other than the last one; with one point that point, with none null.
  fd::SceneObject* RandomWayPoint();

  static void Describe(fd::TypeBuilder<WayPoints>& t) {
    t.Field("radius", &WayPoints::radius);
    t.Field("color", &WayPoints::color);
  }
};
