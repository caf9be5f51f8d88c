#pragma once
// AnimationSystem: evaluates every enabled animation controller of the scene in the frame's
// animation phase, with its inverse-kinematics pass.
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

namespace fd {

class AnimationController;

class AnimationSystem : public SceneSystem {
 public:
  void Animate(float dt) override;
  void Add(AnimationController* c);
  void Remove(AnimationController* c);

 private:
  std::vector<AnimationController*> controllers_;
};

/// Adds an AnimationSystem to every new scene.
void InstallAnimation(Engine& engine);
/// Registers AnimationController.
void RegisterAnimComponents(TypeRegistry& r);

}  // namespace fd
