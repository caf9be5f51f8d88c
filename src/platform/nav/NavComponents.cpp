/*
 * Connects the navigation components to the NavMeshSystem of their scene. Enabling a component
 * hands it to that system, and disabling or destroying it takes it out again. Between those
 * moments the calls are forwarded through system_, which the system itself clears when it is
 * destroyed first. While system_ is null, queries answer false or zero and nothing is carved or
 * moved.
 */
#include <typeindex>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/nav/Nav.h"

namespace fd {

namespace {
NavMeshSystem* SystemOf(const Component& c) { return c.scene().System<NavMeshSystem>(); }
}  // namespace

NavObstacle::~NavObstacle() {
  if (system_) system_->RemoveObstacle(*this);
}
void NavObstacle::OnEnable() {
  if (NavMeshSystem* s = SystemOf(*this)) s->AddObstacle(*this);
}
void NavObstacle::OnDisable() {
  if (system_) system_->RemoveObstacle(*this);
}
bool NavObstacle::isCarved() const { return system_ && system_->ObstacleCarved(*this); }

NavAgent::~NavAgent() {
  if (system_) system_->RemoveAgent(*this);
}
void NavAgent::OnEnable() {
  if (NavMeshSystem* s = SystemOf(*this)) s->AddAgent(*this);
}
void NavAgent::OnDisable() {
  if (system_) system_->RemoveAgent(*this);
}

// With no system attached, a finite target is still stored in destination_, yet the result is
// false because no path was requested. A non-finite target leaves the old destination in place.
bool NavAgent::SetDestination(Vec3 target) {
  if (!system_) {
    if (!target.IsFinite()) return false;
    destination_ = target;
    hasDestination_ = true;
    return false;
  }
  return system_->AgentSetDestination(*this, target);
}

void NavAgent::ResetPath() {
  if (system_) {
    system_->AgentResetPath(*this);
  } else {
    hasDestination_ = false;
  }
}

bool NavAgent::Warp(Vec3 position) { return system_ && system_->AgentWarp(*this, position); }
float NavAgent::remainingDistance() const { return system_ ? system_->AgentRemainingDistance(*this) : 0.0f; }
bool NavAgent::hasPath() const { return system_ && system_->AgentHasPath(*this); }
bool NavAgent::pathPending() const { return system_ && system_->AgentPathPending(*this); }
bool NavAgent::isOnNavMesh() const { return system_ && system_->AgentOnMesh(*this); }
Vec3 NavAgent::velocity() const { return system_ ? system_->AgentVelocity(*this) : Vec3{}; }

void RegisterNavComponents(TypeRegistry& r) {
  r.Register<NavMeshSource>("NavMeshSource");
  r.Register<NavObstacle>("NavObstacle");
  r.Register<NavAgent>("NavAgent");
}

// Adds a factory, not a system, so a NavMeshSystem is created for the scene passed in, under the
// type SystemOf asks for.
void InstallNav(Engine& engine) {
  engine.AddSystemFactory(
      [](Scene& s) { s.AddSystem(std::type_index(typeid(NavMeshSystem)), std::make_unique<NavMeshSystem>(s)); });
}

}  // namespace fd
