#pragma once
// NavAgent: moves its object over the navigation mesh towards a destination, turning towards
// where it goes. It writes its object's position (feet on the mesh, plus baseOffset) after the
// frame's per-frame steps and sequences. A destination off the mesh is taken to the nearest
// point on it. Disabled, the agent leaves its object alone; enabled again, it is placed on the
// mesh where the object then stands. Code that moves the object of an enabled agent warps it.
// An agent that leaves the mesh or stops making progress is put back on the nearest polygon.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace fd {

class NavMeshSystem;

class NavAgent : public Component {
 public:
  float speed = 3.5f;
  float angularSpeed = 120.0f;  ///< degrees per second
  float acceleration = 8.0f;
  float stoppingDistance = 0.0f;
  float radius = 0.3f;
  float height = 1.8f;
  float baseOffset = 0.0f;
  /// Stopped agents brake and keep their destination; clearing the flag walks on.
  bool isStopped = false;

  ~NavAgent() override;

  /// Heads for target (snapped onto the mesh); false when no mesh point is near it.
  bool SetDestination(Vec3 target);
  /// The destination on the mesh.
  Vec3 destination() const { return destination_; }
  /// Forgets the destination; the agent brakes to a stop.
  void ResetPath();
  /// Puts the agent (and its object) at the mesh point nearest to position.
  bool Warp(Vec3 position);
  /// Length of the path still to walk; 0 without a destination or once arrived.
  float remainingDistance() const;
  /// A destination is set and not yet reached.
  bool hasPath() const;
  /// The path to the destination is still being planned.
  bool pathPending() const;
  /// The agent stands on the mesh.
  bool isOnNavMesh() const;
  Vec3 velocity() const;

  void OnEnable() override;
  void OnDisable() override;

  static void Describe(TypeBuilder<NavAgent>& t) {
    t.Field("speed", &NavAgent::speed);
    t.Field("angularSpeed", &NavAgent::angularSpeed);
    t.Field("acceleration", &NavAgent::acceleration);
    t.Field("stoppingDistance", &NavAgent::stoppingDistance);
    t.Field("radius", &NavAgent::radius);
    t.Field("height", &NavAgent::height);
    t.Field("baseOffset", &NavAgent::baseOffset);
    t.Field("isStopped", &NavAgent::isStopped);
    t.Op("ResetPath", &NavAgent::ResetPath);
  }

 private:
  friend class NavMeshSystem;
  NavMeshSystem* system_ = nullptr;
  Vec3 destination_;
  bool hasDestination_ = false;
};

}  // namespace fd
