#pragma once
// PhysicsWorld: the physics of one scene, over Bullet. The scene calls FixedStep(0.02) for
// each fixed step; after Bullet steps, dynamic bodies write their pose back and trigger enter,
// stay and exit and collision enter reach every live component of both objects (disabled
// components too). Stay is reported on every step of an overlap, the first included.
// A collider disabled or destroyed inside a volume gets its exit at once.
//
// Scene data, all optional:
//   "settings": { "physics": { "gravity": [0, -9.81, 0], "queriesHitTriggers": true,
//                              "ignoreLayerCollisions": [["Player", "Interactive"], [8, 9]] } }
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "platform/core/Layers.h"
#include "platform/core/Scene.h"

namespace fd {

class Collider;
class Rigidbody;
class CharacterCapsule;
struct CapsuleHit;
enum class CollisionFlags : std::uint32_t;

/// What a ray or line cast hit first.
struct RaycastHit {
  Vec3 point;
  Vec3 normal;
  float distance = 0;
  Collider* collider = nullptr;
  SceneObject* gameObject = nullptr;
  Rigidbody* rigidbody = nullptr;
};

/// Whether a query hits trigger volumes.
enum class QueryTriggers { UseGlobal, Ignore, Collide };

class PhysicsWorld : public SceneSystem {
 public:
  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld() override;

  /// Reads "physics" from the scene settings and checks every physics component's settings.
  void Configure(const nlohmann::json& settings, const std::string& jsonPath) override;
  void FixedStep(float dt) override;

  /// Whether queries hit trigger volumes unless told otherwise.
  bool queriesHitTriggers = true;

  Vec3 gravity() const;
  void SetGravity(Vec3 g);
  /// The symmetric layer collision matrix; changes take effect at once.
  void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  bool GetIgnoreLayerCollision(int layerA, int layerB) const;
  /// Layers that objects on layer collide with.
  std::uint32_t LayerCollisionMask(int layer) const;

  /// First hit along a ray within maxDistance against layerMask; false when nothing is hit.
  /// A ray that starts inside a convex collider does not hit it.
  bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, std::uint32_t layerMask, RaycastHit& hit,
               QueryTriggers triggers = QueryTriggers::UseGlobal);
  bool Raycast(Vec3 origin, Vec3 direction, float maxDistance = std::numeric_limits<float>::infinity(),
               std::uint32_t layerMask = Layers::kDefaultRaycastMask, QueryTriggers triggers = QueryTriggers::UseGlobal);
  /// First hit on the segment from start to end.
  bool Linecast(Vec3 start, Vec3 end, std::uint32_t layerMask, RaycastHit& hit,
                QueryTriggers triggers = QueryTriggers::UseGlobal);
  bool Linecast(Vec3 start, Vec3 end, std::uint32_t layerMask = Layers::kDefaultRaycastMask,
                QueryTriggers triggers = QueryTriggers::UseGlobal);

  /// Fixed steps run so far.
  int stepCount() const;
  /// Bullet collision objects in the world (tests and benchmarks).
  int bulletObjectCount() const;
  /// The scene is being torn down: stops delivering reports (BeginTeardown does the work).
  void OnSceneTeardown() override { BeginTeardown(); }
  /// Stops delivering reports.
  void BeginTeardown();

  struct Impl;

 private:
  friend class Collider;
  friend class Rigidbody;
  friend class CharacterCapsule;
  void AddCollider(Collider& c);
  void RemoveCollider(Collider& c);
  void RefreshCollider(Collider& c);
  void AddRigidbody(Rigidbody& r);
  void RemoveRigidbody(Rigidbody& r);
  CollisionFlags MoveCapsule(CharacterCapsule& capsule, Vec3 displacement);

  Scene& scene_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace fd
