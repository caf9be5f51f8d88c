#pragma once
// LookTo: while canLook is on, turns its object towards targetLook about the vertical axis
// only, easing from the main camera's current rotation.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"

class PlayerController;

class LookTo : public fd::Component {
 public:
  fd::Handle<fd::SceneObject> targetLook;
  float speedLook = 0;
  bool canLook = false;
  fd::Handle<fd::SceneObject> playerCameraTransform;
  fd::Handle<PlayerController> playerController;

  void Start() override;
  void Update() override;
  /// From the camera's world position to targetLook's.
  fd::Vec3 GetDirection() const;

  static void Describe(fd::TypeBuilder<LookTo>& t) {
    t.Field("targetLook", &LookTo::targetLook);
    t.Field("speedLook", &LookTo::speedLook);
    t.Field("canLook", &LookTo::canLook);
  }
};
