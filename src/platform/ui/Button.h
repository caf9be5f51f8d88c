#pragma once
// Button: a click (down and up on the button) calls its listeners in order while interactable.
#include "platform/core/SceneEvent.h"
#include "platform/ui/Selectable.h"

namespace fd {

class Button : public Selectable {
 public:
  SceneEvent onClick;

  static void Describe(TypeBuilder<Button>& t) {
    t.Inherit<Selectable>();
    t.Field("onClick", &Button::onClick);
  }

  void OnPointerClick(const PointerEvent&) override {
    if (IsInteractable()) onClick.Invoke();
  }
  void OnSubmit() override {
    if (!IsInteractable()) return;
    FlashPressed();
    onClick.Invoke();
  }
};

}  // namespace fd
