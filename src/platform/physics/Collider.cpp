/*
 * Ties colliders to their scene's physics and turns their settings into shape descriptions.
 * Enabling hands a collider to the PhysicsWorld; refreshing, disabling and destroying go through
 * the stored world pointer and do nothing while it is null. Each concrete type copies its current
 * fields into a ColliderShape, and its Check names the first setting that cannot make one.
 */
#include "platform/physics/Collider.h"

#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/physics/Physics.h"

namespace fd {

namespace {

// The finite test is what turns away infinity, which is larger than 0.
bool Positive(float v) { return std::isfinite(v) && v > 0; }
bool Positive(Vec3 v) { return Positive(v.x) && Positive(v.y) && Positive(v.z); }

}  // namespace

Collider::~Collider() {
  // Leaves the world before the memory goes, even if OnDisable was not called first.
  if (world_) world_->RemoveCollider(*this);
}

Rigidbody* Collider::attachedRigidbody() const { return gameObject().GetComponent<Rigidbody>(); }

void Collider::Refresh() {
  if (world_) world_->RefreshCollider(*this);
}

void Collider::OnEnable() {
  if (PhysicsWorld* w = Physics::WorldOf(*this)) w->AddCollider(*this);
}

void Collider::OnDisable() {
  if (world_) world_->RemoveCollider(*this);
}

ColliderShape BoxCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Box;
  s.center = center;
  s.size = size;
  return s;
}

ColliderProblem BoxCollider::Check() const {
  if (!Positive(size)) return {"size", "every side of a box must be larger than 0"};
  return {};
}

ColliderShape SphereCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Sphere;
  s.center = center;
  s.radius = radius;
  return s;
}

ColliderProblem SphereCollider::Check() const {
  if (!Positive(radius)) return {"radius", "a sphere's radius must be larger than 0"};
  return {};
}

ColliderShape CapsuleCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Capsule;
  s.center = center;
  s.radius = radius;
  s.height = height;
  s.direction = direction;
  return s;
}

ColliderProblem CapsuleCollider::Check() const {
  if (!Positive(radius)) return {"radius", "a capsule's radius must be larger than 0"};
  if (!Positive(height)) return {"height", "a capsule's height must be larger than 0"};
  if (direction < 0 || direction > 2) return {"direction", "a capsule's direction is 0 (X), 1 (Y) or 2 (Z)"};
  return {};
}

std::shared_ptr<const MeshData> MeshCollider::GetMesh() const {
  // A named mesh wins over the MeshFilter. The fd:: is needed because this method hides the free
  // function of the same name.
  if (!mesh.empty()) return fd::GetMesh(mesh);
  const MeshFilter* filter = gameObject().GetComponent<MeshFilter>();
  return filter ? filter->data() : nullptr;
}

ColliderShape MeshCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Mesh;
  s.mesh = GetMesh();
  return s;
}

ColliderProblem MeshCollider::Check() const {
  auto m = GetMesh();
  if (!m) return {"mesh", "no mesh: the object has no MeshFilter with a mesh that loads"};
  if (m->indices.size() < 3 || m->indices.size() % 3 != 0) return {"mesh", "the mesh has no triangles"};
  // With 4 positions the valid indices are 0 to 3; a larger one would point past the vertex list.
  for (std::uint32_t i : m->indices)
    if (i >= m->positions.size()) return {"mesh", "the mesh has a triangle with a vertex out of range"};
  return {};
}

}  // namespace fd
