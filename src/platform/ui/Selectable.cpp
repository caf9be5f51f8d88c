/*
 * Tracks whether a control is pressed, hovered, focused or disabled and shows it by tinting one
 * graphic. Pointer events only change the stored state; the tint follows when RefreshVisuals runs,
 * except in OnDisable, which restores the normal colour itself.
 */
#include "platform/ui/Selectable.h"

#include "platform/core/SceneObject.h"

namespace fd {

void Selectable::Describe(TypeBuilder<Selectable>& t) {
  t.Field("interactable", &Selectable::interactable);
  t.Field("targetGraphic", &Selectable::targetGraphic);
  t.Field("normalColor", &Selectable::normalColor);
  t.Field("highlightedColor", &Selectable::highlightedColor);
  t.Field("pressedColor", &Selectable::pressedColor);
  t.Field("disabledColor", &Selectable::disabledColor);
}

Graphic* Selectable::TintTarget() const {
  if (Graphic* g = targetGraphic.Get()) return g;
  return gameObject().GetComponent<Graphic>();
}

void Selectable::RefreshVisuals() {
  Graphic* g = TintTarget();
  if (!g) return;
  // The order is the priority: a control that stops being interactable while pressed shows the
  // disabled colour, and a press hides the highlight.
  if (!IsInteractable()) g->SetTint(disabledColor);
  else if (isPressed()) g->SetTint(pressedColor);
  else if (hovered_ || focused_) g->SetTint(highlightedColor);
  else g->SetTint(normalColor);
}

void Selectable::OnPointerDown(const PointerEvent& e) {
  if (IsInteractable() && !pressedBy_) pressedBy_ = e.pointerId;
}

void Selectable::OnPointerUp(const PointerEvent& e) {
  // Interactability is not checked here, so a control that was switched off during the press does
  // not stay pressed.
  if (pressedBy_ == e.pointerId) pressedBy_.reset();
}

void Selectable::OnDisable() {
  pressedBy_.reset();
  pressFlash_ = 0;
  hovered_ = focused_ = false;
  if (Graphic* g = TintTarget()) g->SetTint(normalColor);
}

}  // namespace fd
