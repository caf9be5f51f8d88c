#pragma once
// View frustum planes for culling, from a view-projection matrix (GL clip conventions).
#include "platform/core/Math.h"

namespace fd {

struct Bounds;

struct Frustum {
  /// Planes as (normal, d): a point p is inside when Dot(normal, p) + d >= 0 for all six.
  Vec3 normal[6];
  float d[6] = {0, 0, 0, 0, 0, 0};

  static Frustum FromMatrix(const Mat4& viewProjection);
  /// False only when the box is certainly outside.
  bool Intersects(const Bounds& box) const;
  bool Intersects(Vec3 center, float radius) const;
};

/// The world box of a local box under a transform.
Bounds TransformBounds(const Mat4& m, Vec3 localMin, Vec3 localMax);

}  // namespace fd
