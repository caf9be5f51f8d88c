/*
 * Extracts six clipping planes from a matrix and tests boxes and spheres against them, and
 * computes the world box of a transformed box. Plane normals point inwards, so a shape is rejected
 * once it lies wholly behind one plane. A shape near a corner may pass although it is outside.
 */
#include "platform/render/Frustum.h"

#include <array>
#include <cmath>

#include "platform/render/MeshRenderer.h"

namespace fd {

Frustum Frustum::FromMatrix(const Mat4& m) {
  // Gribb-Hartmann: each plane is the fourth row plus or minus one of the first three.
  Frustum f;
  auto row = [&](int r) { return std::array<float, 4>{m.At(r, 0), m.At(r, 1), m.At(r, 2), m.At(r, 3)}; };
  auto r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  const std::array<float, 4>* rows[3] = {&r0, &r1, &r2};
  for (int i = 0; i < 3; ++i) {
    for (int s = 0; s < 2; ++s) {
      float sign = s == 0 ? 1.0f : -1.0f;
      const auto& r = *rows[i];
      Vec3 n{r3[0] + sign * r[0], r3[1] + sign * r[1], r3[2] + sign * r[2]};
      float d = r3[3] + sign * r[3];
      float len = n.Length();
      // Unit normals make the plane values true distances, which the radius tests rely on. A zero
      // normal is left as it is to avoid dividing by zero.
      if (len > 0) {
        n = n / len;
        d /= len;
      }
      f.normal[i * 2 + s] = n;
      f.d[i * 2 + s] = d;
    }
  }
  return f;
}

bool Frustum::Intersects(const Bounds& box) const {
  Vec3 c = box.center(), e = box.extents();
  for (int i = 0; i < 6; ++i) {
    const Vec3& n = normal[i];
    // The box's reach along the normal: extents (1, 2, 3) and normal (0, 1, 0) give 2.
    float r = e.x * std::fabs(n.x) + e.y * std::fabs(n.y) + e.z * std::fabs(n.z);
    if (Dot(n, c) + d[i] < -r) return false;
  }
  return true;
}

bool Frustum::Intersects(Vec3 center, float radius) const {
  for (int i = 0; i < 6; ++i)
    if (Dot(normal[i], center) + d[i] < -radius) return false;
  return true;
}

Bounds TransformBounds(const Mat4& m, Vec3 lo, Vec3 hi) {
  // Arvo: the world box of a transformed box from its centre and the absolute matrix.
  Vec3 c = (lo + hi) * 0.5f, e = (hi - lo) * 0.5f;
  Vec3 wc = m.TransformPoint(c);
  // A quarter turn about y turns extents (1, 2, 3) into (3, 2, 1); absolute values stop negative
  // terms from shrinking the box.
  Vec3 we{std::fabs(m.At(0, 0)) * e.x + std::fabs(m.At(0, 1)) * e.y + std::fabs(m.At(0, 2)) * e.z,
          std::fabs(m.At(1, 0)) * e.x + std::fabs(m.At(1, 1)) * e.y + std::fabs(m.At(1, 2)) * e.z,
          std::fabs(m.At(2, 0)) * e.x + std::fabs(m.At(2, 1)) * e.y + std::fabs(m.At(2, 2)) * e.z};
  return {wc - we, wc + we};
}

}  // namespace fd
