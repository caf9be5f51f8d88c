#pragma once
// CharacterCapsule: an upright capsule moved by code, not by forces. Move() sweeps it through
// the world with collide-and-slide, climbs steps up to stepOffset, refuses slopes steeper than
// slopeLimit and keeps skinWidth away from what it touches. It is also a collider: rigid
// bodies bump into it, trigger volumes see it and rays hit it (rays that start inside it do
// not). Disabled, it neither moves nor blocks anything.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/physics/Collider.h"

namespace fd {

/// Which sides of the capsule touched something during the last Move.
enum class CollisionFlags : std::uint32_t { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
  return static_cast<CollisionFlags>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr bool Has(CollisionFlags set, CollisionFlags flag) {
  return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(flag)) != 0;
}

/// One collider the capsule touched while moving.
struct CapsuleHit {
  Collider* collider = nullptr;
  SceneObject* gameObject = nullptr;
  Vec3 point;          ///< contact point in world space
  Vec3 normal;         ///< surface normal at the contact, towards the capsule
  Vec3 moveDirection;  ///< direction of the Move that touched it
  float moveLength = 0;
};

class CharacterCapsule : public Collider {
 public:
  float slopeLimit = 45.0f;  ///< degrees; steeper surfaces act as walls
  float stepOffset = 0.3f;   ///< highest step climbed without jumping
  float skinWidth = 0.02f;   ///< gap kept between the capsule and what it touches
  Vec3 center{0, 1, 0};      ///< capsule centre in object space
  float radius = 0.4f;
  float height = 2.0f;       ///< full height, caps included

  /// Moves by displacement (world units) and reports every collider touched on the way.
  CollisionFlags Move(Vec3 displacement);
  /// The last Move ended standing on a walkable surface.
  bool isGrounded() const { return grounded_; }
  CollisionFlags collisionFlags() const { return flags_; }
  /// Colliders touched during the last Move, each once.
  const std::vector<CapsuleHit>& hits() const { return hits_; }
  /// Calls fn for each collider touched after every Move, for as long as owner lives.
  void AddHitListener(Component& owner, std::function<void(const CapsuleHit&)> fn);
  void RemoveHitListeners(const Component& owner);

  ColliderShape shape() const override;
  ColliderProblem Check() const override;
  void OnEnable() override;

  static void Describe(TypeBuilder<CharacterCapsule>& t) {
    t.Inherit<Collider>();
    t.Field("slopeLimit", &CharacterCapsule::slopeLimit);
    t.Field("stepOffset", &CharacterCapsule::stepOffset);
    t.Field("skinWidth", &CharacterCapsule::skinWidth);
    t.Field("center", &CharacterCapsule::center);
    t.Field("radius", &CharacterCapsule::radius);
    t.Field("height", &CharacterCapsule::height);
  }

 private:
  friend class PhysicsWorld;
  struct Listener {
    Handle<Component> owner;
    std::function<void(const CapsuleHit&)> fn;
  };
  std::vector<CapsuleHit> hits_;
  std::vector<Listener> listeners_;
  CollisionFlags flags_ = CollisionFlags::None;
  bool grounded_ = false;
};

}  // namespace fd
