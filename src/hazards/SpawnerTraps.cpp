/*
 * Walks the trap points in child order, renames each by its index and, on a matching draw,
 * replaces it with a copy of the template at the same position, turned by a random yaw. Reaching
 * the wanted count ends the walk and discards the template and the spawner; DontHasTraps is the
 * way to have none.
 */
#include "hazards/SpawnerTraps.h"

#include <string>

#include "names/Names.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"

namespace {
std::string TrapPointName(int i) {
  std::string name(fd::names::object::kTrapPointFormat);
  // The format must contain "{0}": without it find returns npos and replace throws
  // std::out_of_range.
  name.replace(name.find("{0}"), 3, std::to_string(i));
  return name;
}
}  // namespace

void SpawnerTraps::SpawnerTrapsOnScene(int countTrap) {
  fd::SceneObject& self = gameObject();
  int placed = 0;
  for (int i = 0; i < self.childCount(); ++i) {
    fd::SceneObject* point = self.GetChild(i);
    point->name = TrapPointName(i);
    const int draw = fd::Random::Range(0, 10);
    if (draw >= 3 && draw <= 6) {
      if (fd::SceneObject* original = TrapObject.Get()) {
        fd::SceneObject* trap = scene().Instantiate(*original);
        trap->SetPosition(point->position());
        trap->SetRotation(fd::Quat::Euler({0, 360.0f * fd::Random::Value(), 0}));
        // At the end of the frame, so the child count this loop reads stays put.
        Destroy(point);
        trap->SetParent(containerTraps.Get(), true);
        ++placed;
      }
    }
    // If the children run out first, this branch is not taken, and the template and the spawner
    // stay.
    if (placed >= countTrap) {
      Destroy(TrapObject.Get());
      Destroy(&self, 1.0f);
      return;
    }
  }
}

void SpawnerTraps::DontHasTraps() {
  if (fd::SceneObject* parent = gameObject().parent()) Destroy(parent);
}
