#pragma once
// GamepadUse: the pad's north button (Y) as the use press. Without a touch screen the use press
// is the Space key, read from the keyboard directly, and no pad button reaches it; so a pad
// player could pick items up but never open a door. This presses the virtual Space key for one
// frame when the north button goes down, through the same path a keyboard press takes.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class GamepadUse : public fd::Component {
 public:
  static void Describe(fd::TypeBuilder<GamepadUse>&) {}
  void Update() override;
  void OnDisable() override;

 private:
  bool holding_ = false;
};
