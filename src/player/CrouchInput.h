#pragma once
// CrouchInput: the keyboard and gamepad crouch. The player controller crouches only through
// Crouch(), which the touch button calls; this gives Left Ctrl and the pad's west button the
// same toggle, so desktop and gamepad players can crouch too.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class CrouchInput : public fd::Component {
 public:
  static void Describe(fd::TypeBuilder<CrouchInput>&) {}
  void Update() override;
};
