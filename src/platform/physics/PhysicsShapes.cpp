// Bullet shapes from collider settings, with the object's scale baked in.
#include <algorithm>

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include "platform/physics/PhysicsInternal.h"

namespace fd {

// Builds the triangle tree once per mesh, unscaled, so that colliders with different scales share
// it. Returns null for a missing mesh, fewer than three indices, a count that is not a multiple of
// three, or an index past the last vertex.
btBvhTriangleMeshShape* PhysicsWorld::Impl::MeshShape(const std::shared_ptr<const MeshData>& mesh) {
  if (!mesh) return nullptr;
  auto it = meshes.find(mesh.get());
  if (it != meshes.end()) return it->second.shape.get();
  const auto& idx = mesh->indices;
  const std::size_t nv = mesh->positions.size();
  if (idx.size() < 3 || idx.size() % 3 != 0 ||
      std::any_of(idx.begin(), idx.end(), [nv](std::uint32_t i) { return i >= nv; }))
    return nullptr;
  MeshShapeCache c;
  // Bullet reads the index and vertex arrays in place, so the cache entry must keep the mesh
  // alive. That also stops its address, the map key, from being reused.
  c.mesh = mesh;
  btIndexedMesh im;
  im.m_numTriangles = static_cast<int>(idx.size() / 3);
  im.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(idx.data());
  im.m_triangleIndexStride = 3 * static_cast<int>(sizeof(std::uint32_t));
  im.m_numVertices = static_cast<int>(nv);
  im.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh->positions.data());
  im.m_vertexStride = static_cast<int>(sizeof(Vec3));
  im.m_indexType = PHY_INTEGER;
  im.m_vertexType = PHY_FLOAT;
  c.array = std::make_unique<btTriangleIndexVertexArray>();
  c.array->addIndexedMesh(im, PHY_INTEGER);
  c.shape = std::make_unique<btBvhTriangleMeshShape>(c.array.get(), true);
  btBvhTriangleMeshShape* raw = c.shape.get();
  meshes.emplace(mesh.get(), std::move(c));
  return raw;
}

// Expects a scale without negative parts, which Rebuild ensures with Abs. The shape's centre is
// not applied here; the caller places it.
std::unique_ptr<btCollisionShape> PhysicsWorld::Impl::MakeShape(const ColliderShape& s, Vec3 scale, bool dynamic) {
  switch (s.kind) {
    case ColliderShape::Kind::Box:
      return std::make_unique<btBoxShape>(ToBt(Scale(s.size, scale) * 0.5f));
    case ColliderShape::Kind::Sphere:
      return std::make_unique<btSphereShape>(s.radius * std::max({scale.x, scale.y, scale.z}));
    case ColliderShape::Kind::Capsule: {
      int d = std::clamp(s.direction, 0, 2);
      float axis = d == 0 ? scale.x : d == 1 ? scale.y : scale.z;
      float radial = d == 0 ? std::max(scale.y, scale.z) : d == 1 ? std::max(scale.x, scale.z) : std::max(scale.x, scale.y);
      float r = s.radius * radial;
      // Height includes both caps: height 2 and radius 0.5 leave a cylinder of 1, and a height
      // below the diameter leaves 0, a sphere.
      float cylinder = std::max(0.0f, s.height * axis - 2.0f * r);
      if (d == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
      if (d == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
      return std::make_unique<btCapsuleShape>(r, cylinder);
    }
    case ColliderShape::Kind::Mesh: {
      if (dynamic) {
        // Bullet's triangle trees are meant for bodies that do not move dynamically, so a dynamic
        // mesh becomes its convex hull. The bounds are computed once, after the last point.
        auto hull = std::make_unique<btConvexHullShape>();
        for (const Vec3& p : s.mesh->positions) hull->addPoint(ToBt(Scale(p, scale)), false);
        hull->recalcLocalAabb();
        return hull;
      }
      btBvhTriangleMeshShape* bvh = MeshShape(s.mesh);
      if (!bvh) return std::make_unique<btEmptyShape>();
      return std::make_unique<btScaledBvhTriangleMeshShape>(bvh, ToBt(scale));
    }
  }
  return std::make_unique<btEmptyShape>();
}

}  // namespace fd
