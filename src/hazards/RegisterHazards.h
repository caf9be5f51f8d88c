#pragma once
// Registers the difficulty and trap components with the type registry.
#include "platform/core/Reflection.h"

/// LevelController, LevelManager, SpawnerTraps, TrapScript, SpawnerObject.
void RegisterHazardsComponents(fd::TypeRegistry& registry);
