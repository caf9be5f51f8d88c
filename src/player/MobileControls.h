#pragma once
// MobileControls: the one owner of the on-screen controls that disappear while the player
// hides (stick, crouch and drop-item buttons), and of the stick knob's reset.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/RectTransform.h"

class MobileControls : public fd::Component {
 public:
  /// The first live MobileControls; a later one leaves it alone.
  static inline fd::Handle<MobileControls> instance;

  fd::Handle<fd::SceneObject> analogicObject;
  fd::Handle<fd::RectTransform> rectTransformAnalogic;
  fd::Handle<fd::SceneObject> crouchBtn;
  fd::Handle<fd::SceneObject> dropItemObj;
  bool inUse = false;

  void Awake() override;

  /// Hides the stick and crouch button, and the drop button if it shows (remembered in inUse).
  void DisableControles();
  /// Shows the stick and crouch button, and the drop button again if it was hidden by us.
  void EnableControles();
  /// Puts the knob back at the stick's centre, shown or not.
  void ResetAnalogic();

  static void Describe(fd::TypeBuilder<MobileControls>& t) {
    t.Field("analogicObject", &MobileControls::analogicObject);
    t.Field("rectTransformAnalogic", &MobileControls::rectTransformAnalogic);
    t.Field("crouchBtn", &MobileControls::crouchBtn);
    t.Field("dropItemObj", &MobileControls::dropItemObj);
  }
};
