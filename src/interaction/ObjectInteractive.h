#pragma once
// ObjectInteractive: what the interaction ray operates. Doors, drawers, hiding places and
// puzzle stations derive from it; the ray calls Action() in a frame of the use press.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class ObjectInteractive : public fd::Component {
 public:
  /// Operates the object; called at most once per frame.
  virtual void Action() = 0;

  static void Describe(fd::TypeBuilder<ObjectInteractive>& t) { t.Op("Action", &ObjectInteractive::Action); }
};
