#pragma once
// GamepadLook: the pad's right stick turns the view. The look reads the mouse device itself, and
// the input map binds no stick to it, so a pad player could not look around; this turns the
// stick into virtual mouse motion (pixels per second at full tilt), which the look then uses
// with its own sensitivity like any mouse.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class GamepadLook : public fd::Component {
 public:
  /// Virtual mouse pixels per second at full tilt.
  float pixelsPerSecond = 700.0f;
  bool invertY = false;

  static void Describe(fd::TypeBuilder<GamepadLook>& t) {
    t.Field("pixelsPerSecond", &GamepadLook::pixelsPerSecond);
    t.Field("invertY", &GamepadLook::invertY);
  }
  void Update() override;
};
