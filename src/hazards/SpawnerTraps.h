#pragma once
// SpawnerTraps: puts copies of the trap template at some of its children (the trap points),
// each visited point with a 4-in-10 chance, until the count asked for is reached.
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"

class SpawnerTraps : public fd::Component {
 public:
  /// The trap template; discarded once the count is reached.
  fd::Handle<fd::SceneObject> TrapObject;
  /// Placed traps go under this object.
  fd::Handle<fd::SceneObject> containerTraps;

  /// Places up to countTrap traps over the first points in child order.
  void SpawnerTrapsOnScene(int countTrap);
  /// No traps at all: removes the spawner's parent, with everything under it.
  void DontHasTraps();

  static void Describe(fd::TypeBuilder<SpawnerTraps>& t) {
    t.Field("TrapObject", &SpawnerTraps::TrapObject);
    t.Field("containerTraps", &SpawnerTraps::containerTraps);
    t.Op("DontHasTraps", &SpawnerTraps::DontHasTraps);
  }
};
