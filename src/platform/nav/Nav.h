#pragma once
// Navigation for game code: registration and the installer.
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavMeshSource.h"
#include "platform/nav/NavMeshSystem.h"
#include "platform/nav/NavObstacle.h"

namespace fd {

class Engine;
class TypeRegistry;

/// Registers NavMeshSource, NavObstacle and NavAgent.
void RegisterNavComponents(TypeRegistry& registry);
/// Adds a NavMeshSystem to every new scene.
void InstallNav(Engine& engine);

}  // namespace fd
