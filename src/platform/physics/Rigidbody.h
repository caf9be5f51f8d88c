#pragma once
// Rigidbody: makes the colliders of its object a simulated body. Dynamic bodies write their
// pose back to the object after each physics step; moving the object from code teleports the
// body. A kinematic body follows its object's transform and pushes dynamic bodies.
// The settings are public and take effect at the next physics step or query.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace fd {

class PhysicsWorld;

/// Per-axis freezes, in world axes.
enum class RigidbodyConstraints : std::uint32_t {
  None = 0,
  FreezePositionX = 1u << 1,
  FreezePositionY = 1u << 2,
  FreezePositionZ = 1u << 3,
  FreezeRotationX = 1u << 4,
  FreezeRotationY = 1u << 5,
  FreezeRotationZ = 1u << 6,
  FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
  FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
  FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
  return static_cast<RigidbodyConstraints>(~static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(RigidbodyConstraints::FreezeAll));
}
constexpr bool Has(RigidbodyConstraints set, RigidbodyConstraints flag) {
  return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(flag)) != 0;
}

enum class ForceMode {
  Force,           ///< newtons, over the next step
  Acceleration,    ///< units per second squared, over the next step, mass ignored
  Impulse,         ///< an instant change of momentum
  VelocityChange,  ///< an instant change of velocity, mass ignored
};

class Rigidbody : public Component {
 public:
  float mass = 1.0f;
  float drag = 0.0f;
  float angularDrag = 0.05f;
  bool useGravity = true;
  bool isKinematic = false;
  RigidbodyConstraints constraints = RigidbodyConstraints::None;

  ~Rigidbody() override;

  /// Linear velocity in units per second.
  Vec3 velocity() const;
  void SetVelocity(Vec3 v);
  /// Angular velocity in radians per second.
  Vec3 angularVelocity() const;
  void SetAngularVelocity(Vec3 w);
  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
  /// Puts the body to sleep until something touches it or code wakes it.
  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  void OnEnable() override;
  void OnDisable() override;

  static void Describe(TypeBuilder<Rigidbody>& t) {
    t.Field("mass", &Rigidbody::mass);
    t.Field("drag", &Rigidbody::drag);
    t.Field("angularDrag", &Rigidbody::angularDrag);
    t.Field("useGravity", &Rigidbody::useGravity);
    t.Field("isKinematic", &Rigidbody::isKinematic);
    t.Field("constraints", &Rigidbody::constraints);
    t.Op("Sleep", &Rigidbody::Sleep);
    t.Op("WakeUp", &Rigidbody::WakeUp);
  }

 private:
  friend class PhysicsWorld;
  PhysicsWorld* world_ = nullptr;
  // Kept while the body has no Bullet counterpart (no enabled collider yet).
  Vec3 velocity_, angularVelocity_;
  Vec3 pendingForce_, pendingTorque_;          // applied over the next step
  Vec3 pendingImpulse_, pendingAngularImpulse_;  // applied before the next step
  bool sleepRequested_ = false;
};

}  // namespace fd
