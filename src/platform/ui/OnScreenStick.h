#pragma once
// OnScreenStick: a knob a finger (or the mouse) drags; it drives the virtual gamepad's left
// stick, which the "Move" action reads like a real pad. It follows only the pointer that
// pressed it, so a second finger elsewhere (looking around) never moves it.
#include <cstdint>
#include <optional>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/ui/PointerHandler.h"

namespace fd {

class OnScreenStick : public Component, public PointerHandler {
 public:
  /// How far the knob travels from its rest position, canvas units; that distance reads 1.
  float movementRange = 50.0f;

  static void Describe(TypeBuilder<OnScreenStick>& t) { t.Field("movementRange", &OnScreenStick::movementRange); }

  /// The stick value now, each component in [-1, 1], y up.
  Vec2 value() const { return value_; }
  bool held() const { return pointer_.has_value(); }

  void Start() override;
  void OnDisable() override;
  void OnPointerDown(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;

 private:
  void Release();
  void Write(Vec2 v);

  std::optional<std::int64_t> pointer_;
  Vec2 rest_;   // the knob's anchored position at rest
  Vec2 press_;  // where the pointer went down, pixels
  Vec2 value_;
  bool started_ = false;
};

}  // namespace fd
