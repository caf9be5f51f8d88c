/*
 * Keeps the scene's list of controllers, which add and remove themselves in Awake and OnDestroy,
 * and evaluates the enabled ones in the order they joined.
 */
#include "platform/anim/AnimationSystem.h"

#include <algorithm>

#include "platform/anim/AnimationController.h"

namespace fd {

void AnimationSystem::Animate(float dt) {
  // Index loop: an event may add a controller; removals only happen when destroys take effect.
  for (std::size_t i = 0; i < controllers_.size(); ++i) {
    AnimationController* c = controllers_[i];
    // A disabled controller stays listed, so its states stand still and resume where they stopped.
    if (c && c->isActiveAndEnabled()) c->Evaluate(dt);
  }
}

// Adding the same controller twice would advance it twice per frame.
void AnimationSystem::Add(AnimationController* c) {
  if (std::find(controllers_.begin(), controllers_.end(), c) == controllers_.end()) controllers_.push_back(c);
}

void AnimationSystem::Remove(AnimationController* c) {
  controllers_.erase(std::remove(controllers_.begin(), controllers_.end(), c), controllers_.end());
}

void InstallAnimation(Engine& engine) {
  engine.AddSystemFactory([](Scene& s) { s.AddSystem(typeid(AnimationSystem), std::make_unique<AnimationSystem>()); });
}

void RegisterAnimComponents(TypeRegistry& r) { r.Register<AnimationController>("AnimationController"); }

}  // namespace fd
