#pragma once
// MobileTouch: a press latch for a touch button. An accepted press reads true for 0.5 s of
// game time; the next press is accepted only after the finger has been lifted.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/ui/PointerHandler.h"

class MobileTouch : public fd::Component, public fd::PointerHandler {
 public:
  bool clickDown = false;
  bool canUseAgain = true;

  /// True for 0.5 s of game time after an accepted press.
  bool ClickDown() const { return clickDown; }
  /// Clears the latch; the delayed call "DisableClick".
  void DisableClick();

  void OnPointerDown(const fd::PointerEvent& e) override;
  void OnPointerUp(const fd::PointerEvent& e) override;

  static void Describe(fd::TypeBuilder<MobileTouch>& t) {
    t.Field("canUseAgain", &MobileTouch::canUseAgain);
    t.Op("DisableClick", &MobileTouch::DisableClick);
  }
};
