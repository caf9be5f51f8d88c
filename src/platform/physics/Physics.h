#pragma once
// Physics for game code: registration, the installer, and queries on the active scene.
#include <cstdint>
#include <limits>

#include "platform/core/Layers.h"
#include "platform/physics/CharacterCapsule.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace fd {

class Engine;
class TypeRegistry;

/// Registers the colliders, Rigidbody and CharacterCapsule.
void RegisterPhysicsComponents(TypeRegistry& registry);
/// Adds a PhysicsWorld to every new scene.
void InstallPhysics(Engine& engine);

namespace Physics {
/// The active scene's physics, or null.
PhysicsWorld* World();
/// The physics of a component's own scene, or null.
PhysicsWorld* WorldOf(const Component& component);
/// Queries on the active scene's physics; false when there is none.
bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, std::uint32_t layerMask, RaycastHit& hit,
             QueryTriggers triggers = QueryTriggers::UseGlobal);
bool Raycast(Vec3 origin, Vec3 direction, float maxDistance = std::numeric_limits<float>::infinity(),
             std::uint32_t layerMask = Layers::kDefaultRaycastMask);
bool Linecast(Vec3 start, Vec3 end, std::uint32_t layerMask, RaycastHit& hit,
              QueryTriggers triggers = QueryTriggers::UseGlobal);
bool Linecast(Vec3 start, Vec3 end, std::uint32_t layerMask = Layers::kDefaultRaycastMask);
}  // namespace Physics

}  // namespace fd
