#include "platform/anim/AnimationSystem.h"

#include <algorithm>

#include "platform/anim/AnimationController.h"
#include "platform/anim/ControllerAsset.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"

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
  // The controllers (and their clips) are read on the pool while the build makes the objects
  // before them; the build takes them from there or waits for the read in flight.
  engine.AddScenePrefetch([](const SceneStrings& names) {
    ForEachString(names, [](const std::string&, const std::string& value) {
      if (value.ends_with(".controller.json") && CheckAssetPath(value).empty()) PrefetchControllerAsset(value);
    });
  });
}

void RegisterAnimComponents(TypeRegistry& r) { r.Register<AnimationController>("AnimationController"); }

}  // namespace fd
