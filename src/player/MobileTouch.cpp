#include "player/MobileTouch.h"

void MobileTouch::DisableClick() { clickDown = false; }

void MobileTouch::OnPointerDown(const fd::PointerEvent&) {
  if (!canUseAgain) return;
  clickDown = true;
  canUseAgain = false;
  // Each accepted press clears itself, even when a later press has latched again meanwhile.
  Invoke(&MobileTouch::DisableClick, 0.5f);
}

void MobileTouch::OnPointerUp(const fd::PointerEvent&) { canUseAgain = true; }
