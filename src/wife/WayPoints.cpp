#include "wife/WayPoints.h"

#include "platform/core/Random.h"
#include "platform/core/Singleton.h"

void WayPoints::Awake() { fd::ClaimInstance(instance, *this, fd::SingletonRule::AlwaysTake); }

fd::SceneObject* WayPoints::RandomWayPoint() {
  const int count = gameObject().childCount();
  if (count == 0) return nullptr;
  // One point can never differ from the last one: it is the only choice.
  if (count == 1) {
    currentIndex = 0;
    return gameObject().GetChild(0);
  }
  int index = fd::Random::Range(0, count);
  while (index == currentIndex) index = fd::Random::Range(0, count);
  currentIndex = index;
  return gameObject().GetChild(index);
}
