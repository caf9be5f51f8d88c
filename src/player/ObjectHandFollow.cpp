#include "player/ObjectHandFollow.h"

#include "platform/core/Clock.h"

void ObjectHandFollow::Update() {
  fd::SceneObject* t = target.Get();
  if (!t) return;
  // Lerp clamps the factor, so speed x frame time >= 1 lands on the target in one frame.
  gameObject().SetPosition(fd::Lerp(gameObject().position(), t->position(), fd::GameClock().deltaTime() * speed));
}
