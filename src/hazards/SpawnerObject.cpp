/*
 * Moves the target to a random child's position once, then destroys the component even if nothing
 * was moved.
 */
#include "hazards/SpawnerObject.h"

#include "platform/core/Random.h"

void SpawnerObject::Awake() {
  fd::SceneObject& self = gameObject();
  fd::SceneObject* target = objectTransformSpawner.Get();
  if (target && self.childCount() > 0) {
    const int pick = fd::Random::Range(0, self.childCount());
    target->SetPosition(self.GetChild(pick)->position());
  }
  Destroy(this);
}
