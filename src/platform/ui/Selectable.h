#pragma once
// Selectable: the base of the controls a pointer, keys or a pad operate (Button, Slider,
// Toggle). It owns the interactable flag and tints its target graphic while pressed, hovered
// or focused, or not interactable.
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
  /// Under the mouse, or holding the keyboard and pad focus.
  Rgba highlightedColor{1.0f, 1.0f, 1.0f, 1.0f};
  Rgba pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  Rgba disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  static void Describe(TypeBuilder<Selectable>& t);

  /// Interactable itself, enabled on an active object, and allowed by every canvas group above.
  bool IsInteractable() const { return interactable && groupsAllow_ && isActiveAndEnabled(); }
  bool isPressed() const { return pressedBy_.has_value() || pressFlash_ > 0; }
  bool isHovered() const { return hovered_; }
  bool isFocused() const { return focused_; }
  /// The UI system marks the control under the mouse and the one holding the focus each frame.
  void SetHovered(bool on) { hovered_ = on; }
  void SetFocused(bool on) { focused_ = on; }
  /// Enter or the pad's south button on the focused control (a button clicks, a toggle flips).
  virtual void OnSubmit() {}
  /// A key or pad press along the control's own axis (a slider steps); false: not used, so the
  /// focus moves instead. dx, dy: -1, 0 or 1, y up.
  virtual bool OnMoveStep(int /*dx*/, int /*dy*/) { return false; }
  /// Shows the pressed state for a moment after a press that came from keys or a pad.
  void FlashPressed() { pressFlash_ = 0.12f; }
  void AdvanceFlash(float unscaledSeconds) { pressFlash_ = pressFlash_ > unscaledSeconds ? pressFlash_ - unscaledSeconds : 0.0f; }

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
  bool hovered_ = false, focused_ = false;
  float pressFlash_ = 0;
  std::optional<std::int64_t> pressedBy_;
};

}  // namespace fd
