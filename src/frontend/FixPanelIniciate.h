#pragma once
// FixPanelIniciate: the start panel; it removes itself 2.5 s of game time after its first frame.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class FixPanelIniciate : public fd::Component {
 public:
  void Start() override { Destroy(&gameObject(), 2.5f); }
  static void Describe(fd::TypeBuilder<FixPanelIniciate>&) {}
};
