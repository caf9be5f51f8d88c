#pragma once
// Selectable: the base of the controls a pointer operates (Button, Slider, Toggle). It owns
// the interactable flag and tints its target graphic while pressed or not interactable.
#include <cstdint>
#include <optional>

#include "platform/core/Component.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerHandler.h"

namespace fd {

class Selectable : public Component, public PointerHandler {
 public:
  bool interactable = true;
  /// The graphic that shows the state; empty: the graphic on this object.
  Handle<Graphic> targetGraphic;
  Rgba normalColor{1.0f, 1.0f, 1.0f, 1.0f};
  Rgba pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  Rgba disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  static void Describe(TypeBuilder<Selectable>& t);

  /// Interactable itself, enabled on an active object, and allowed by every canvas group above.
  bool IsInteractable() const { return interactable && groupsAllow_ && isActiveAndEnabled(); }
  bool isPressed() const { return pressedBy_.has_value(); }

  /// The UI system passes down what the canvas groups above allow, once per frame, and lets
  /// the control refresh what it shows before its children are laid out.
  void SetGroupsAllow(bool allow) { groupsAllow_ = allow; }
  virtual void RefreshVisuals();

  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;
  void OnDisable() override;

 protected:
  Graphic* TintTarget() const;

 private:
  bool groupsAllow_ = true;
  std::optional<std::int64_t> pressedBy_;
};

}  // namespace fd
