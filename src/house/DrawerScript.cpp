#include "house/DrawerScript.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Clock.h"
#include "platform/core/SceneObject.h"

void DrawerScript::Describe(fd::TypeBuilder<DrawerScript>& t) {
  t.Inherit<ObjectInteractive>();
  t.Field("targetPos", &DrawerScript::targetPos);
  t.Field("speed", &DrawerScript::speed);
}

void DrawerScript::Start() {
  defaultPos = gameObject().localPosition().z;
  audioSource = gameObject().GetComponent<fd::SoundSource>();
  if (fd::SoundSource* s = audioSource.Get()) {
    s->spatialBlend = 1.0f;
    s->minDistance = 1.1f;
    s->maxDistance = 1.59f;
  }
}

void DrawerScript::Update() {
  fd::Vec3 p = gameObject().localPosition();
  float goal = isOpen ? targetPos : defaultPos;
  // A drawer at rest leaves its transform alone, so its body, bounds and children stay put.
  if (p.z == goal) return;
  float t = std::clamp(speed * fd::GameClock().deltaTime(), 0.0f, 1.0f);
  // std::lerp stays between z and goal and lands exactly on goal at t = 1, so rounding can
  // never push the drawer past its stop.
  float z = std::lerp(p.z, goal, t);
  // A drawer at rest is left alone, so its collider and what lies in it can sleep.
  if (z == p.z) return;
  p.z = z;
  gameObject().SetLocalPosition(p);
}

void DrawerScript::Action() {
  if (canUse) StartSequence(ActionDrawer());
}

fd::Sequence DrawerScript::ActionDrawer() {
  canUse = false;
  isOpen = !isOpen;
  if (fd::SoundSource* s = audioSource.Get()) s->Play();
  co_await fd::Wait{0.5f};
  canUse = true;
}
