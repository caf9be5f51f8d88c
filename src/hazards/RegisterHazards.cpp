/*
 * Enters the difficulty and trap components in the registry it is given, each under a string equal
 * to its class name; it keeps no state.
 */
#include "hazards/RegisterHazards.h"

#include "hazards/LevelController.h"
#include "hazards/LevelManager.h"
#include "hazards/SpawnerObject.h"
#include "hazards/SpawnerTraps.h"
#include "hazards/TrapScript.h"

void RegisterHazardsComponents(fd::TypeRegistry& registry) {
  registry.Register<LevelController>("LevelController");
  registry.Register<LevelManager>("LevelManager");
  registry.Register<SpawnerTraps>("SpawnerTraps");
  registry.Register<TrapScript>("TrapScript");
  registry.Register<SpawnerObject>("SpawnerObject");
}
