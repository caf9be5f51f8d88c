/*
 * Registers the physics component types, installs a PhysicsWorld factory on the engine and
 * forwards ray and line queries to the active scene's world. A query answers false when there is
 * no engine, active scene or world.
 */
#include "platform/physics/Physics.h"

#include <typeindex>

#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"

namespace fd {

void RegisterPhysicsComponents(TypeRegistry& r) {
  r.Register<BoxCollider>("BoxCollider");
  r.Register<SphereCollider>("SphereCollider");
  r.Register<CapsuleCollider>("CapsuleCollider");
  r.Register<MeshCollider>("MeshCollider");
  r.Register<Rigidbody>("Rigidbody");
  r.Register<CharacterCapsule>("CharacterCapsule");
}

void InstallPhysics(Engine& engine) {
  // The factory builds a separate world for each scene it is given.
  engine.AddSystemFactory(
      [](Scene& s) { s.AddSystem(std::type_index(typeid(PhysicsWorld)), std::make_unique<PhysicsWorld>(s)); });
}

namespace Physics {

PhysicsWorld* World() {
  Engine* e = Engine::Current();
  Scene* s = e ? e->activeScene() : nullptr;
  return s ? s->System<PhysicsWorld>() : nullptr;
}

// Uses the component's own scene, which need not be the active one.
PhysicsWorld* WorldOf(const Component& component) { return component.scene().System<PhysicsWorld>(); }

bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, std::uint32_t layerMask, RaycastHit& hit,
             QueryTriggers triggers) {
  PhysicsWorld* w = World();
  // Without a world the call is skipped and hit keeps what the caller had in it.
  return w && w->Raycast(origin, direction, maxDistance, layerMask, hit, triggers);
}

bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, std::uint32_t layerMask) {
  // For callers who only need yes or no; the details are thrown away.
  RaycastHit hit;
  return Raycast(origin, direction, maxDistance, layerMask, hit);
}

bool Linecast(Vec3 start, Vec3 end, std::uint32_t layerMask, RaycastHit& hit, QueryTriggers triggers) {
  PhysicsWorld* w = World();
  return w && w->Linecast(start, end, layerMask, hit, triggers);
}

bool Linecast(Vec3 start, Vec3 end, std::uint32_t layerMask) {
  RaycastHit hit;
  return Linecast(start, end, layerMask, hit);
}

}  // namespace Physics

}  // namespace fd
