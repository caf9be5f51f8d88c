#pragma once
// MobileRotateScreen: the touch look. Every touch slot whose finger last lay right of the
// screen's middle turns the view by its motion, with the same step as the mouse look.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/OnScreenStick.h"

class PlayerController;

class MobileRotateScreen : public fd::Component {
 public:
  fd::Handle<fd::SceneObject> GearTransform;
  float gearDelayRot = 0;
  fd::Handle<fd::OnScreenStick> onScreenStick;
  fd::Handle<PlayerController> playerController;

  void Start() override;
  void Update() override;

  static void Describe(fd::TypeBuilder<MobileRotateScreen>& t) {
    t.Field("GearTransform", &MobileRotateScreen::GearTransform);
    t.Field("gearDelayRot", &MobileRotateScreen::gearDelayRot);
  }
};
