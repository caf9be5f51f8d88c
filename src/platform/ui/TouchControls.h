#pragma once
// TouchControls: draws its object's canvas only while a touch screen is present, so a desktop
// player does not see the on-screen stick and buttons. Game code still switches the controls'
// object on and off as it likes; this only decides whether an active canvas is drawn.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace fd {

class TouchControls : public Component {
 public:
  /// Draw the controls even without a touch screen (for trying the layout with a mouse).
  bool alwaysShow = false;

  static void Describe(TypeBuilder<TouchControls>& t) { t.Field("alwaysShow", &TouchControls::alwaysShow); }
  void Start() override { Apply(); }
  void Update() override { Apply(); }

 private:
  void Apply();
};

}  // namespace fd
