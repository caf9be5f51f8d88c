#pragma once
// Colliders: the shapes physics sees on a scene object. A collider moves with a Rigidbody on
// its own object; any other collider is static until code moves its object, from then on it
// follows the object as a kinematic body. A disabled collider blocks nothing and is hit by
// nothing. Shape settings are read when the collider is enabled; call Refresh() after
// changing them at run time.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/MeshData.h"
#include "platform/core/Reflection.h"

namespace fd {

class PhysicsWorld;
class Rigidbody;

/// A collider's shape in its object's space, before the object's scale.
struct ColliderShape {
  enum class Kind { Box, Sphere, Capsule, Mesh };
  Kind kind = Kind::Box;
  Vec3 center;
  Vec3 size{1, 1, 1};  ///< box: full size
  float radius = 0.5f;
  float height = 2.0f;  ///< capsule: full height, caps included
  int direction = 1;    ///< capsule axis: 0 X, 1 Y, 2 Z
  std::shared_ptr<const MeshData> mesh;
};

/// A setting that cannot make a shape, found when the scene loads.
struct ColliderProblem {
  std::string field;  ///< the setting's key, or empty for the object as a whole
  std::string problem;
};

class Collider : public Component {
 public:
  bool isTrigger = false;

  ~Collider() override;
  /// The Rigidbody this collider moves with (on the same object), or null.
  Rigidbody* attachedRigidbody() const;
  /// Re-reads the shape settings (after code changed them).
  void Refresh();

  /// The shape this collider describes now.
  virtual ColliderShape shape() const = 0;
  /// The first setting that makes no usable shape, or an empty problem.
  virtual ColliderProblem Check() const = 0;

  void OnEnable() override;
  void OnDisable() override;

  static void Describe(TypeBuilder<Collider>& t) { t.Field("isTrigger", &Collider::isTrigger); }

 protected:
  /// The physics this collider is registered with, or null.
  PhysicsWorld* physicsWorld() const { return world_; }

 private:
  friend class PhysicsWorld;
  PhysicsWorld* world_ = nullptr;  // set while registered
  std::uint32_t id_ = 0;           // unique per registration, for contact pairs
};

class BoxCollider : public Collider {
 public:
  Vec3 center;
  Vec3 size{1, 1, 1};

  ColliderShape shape() const override;
  ColliderProblem Check() const override;
  static void Describe(TypeBuilder<BoxCollider>& t) {
    t.Still().Inherit<Collider>();
    t.Field("center", &BoxCollider::center);
    t.Field("size", &BoxCollider::size);
  }
};

class SphereCollider : public Collider {
 public:
  Vec3 center;
  float radius = 0.5f;

  ColliderShape shape() const override;
  ColliderProblem Check() const override;
  static void Describe(TypeBuilder<SphereCollider>& t) {
    t.Still().Inherit<Collider>();
    t.Field("center", &SphereCollider::center);
    t.Field("radius", &SphereCollider::radius);
  }
};

class CapsuleCollider : public Collider {
 public:
  Vec3 center;
  float radius = 0.5f;
  float height = 2.0f;
  int direction = 1;  ///< 0 X, 1 Y, 2 Z

  ColliderShape shape() const override;
  ColliderProblem Check() const override;
  static void Describe(TypeBuilder<CapsuleCollider>& t) {
    t.Still().Inherit<Collider>();
    t.Field("center", &CapsuleCollider::center);
    t.Field("radius", &CapsuleCollider::radius);
    t.Field("height", &CapsuleCollider::height);
    t.Field("direction", &CapsuleCollider::direction);
  }
};

/// Triangles of the object's MeshFilter (or of the mesh named here). On a dynamic Rigidbody
/// the mesh's convex hull is used, since moving concave meshes are not simulated.
class MeshCollider : public Collider {
 public:
  std::string mesh;  ///< empty: the MeshFilter's mesh

  /// The triangles this collider uses, or null when there are none.
  std::shared_ptr<const MeshData> GetMesh() const;
  ColliderShape shape() const override;
  ColliderProblem Check() const override;
  static void Describe(TypeBuilder<MeshCollider>& t) {
    t.Still().Inherit<Collider>();
    t.Field("mesh", &MeshCollider::mesh);
    t.Check([](const MeshCollider& m, const SettingsCheck& c) { CheckMeshSetting(c, "mesh", m.mesh); });
  }
};

}  // namespace fd
