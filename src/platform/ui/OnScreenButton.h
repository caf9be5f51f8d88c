#pragma once
// OnScreenButton: holds a virtual gamepad button down while a pointer presses the element,
// so touch controls raise the same actions as a pad ("Interact" on the south button).
#include <cstdint>
#include <optional>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/input/DeviceStates.h"
#include "platform/ui/PointerHandler.h"

namespace fd {

/// A gamepad button as scene data names it: "South", "buttonSouth" or "<Gamepad>/buttonSouth".
struct GamepadControl {
  GamepadButton button = GamepadButton::South;
  bool operator==(const GamepadControl&) const = default;
};

template <>
struct Codec<GamepadControl> {
  static void Read(const Json& v, GamepadControl& out, LoadContext& ctx, const std::string& path);
  static Json Write(const GamepadControl& v);
  static void Copy(GamepadControl& d, const GamepadControl& s, const CopyContext&) { d = s; }
  static bool Equal(const GamepadControl& a, const GamepadControl& b) { return a == b; }
};

class OnScreenButton : public Component, public PointerHandler {
 public:
  GamepadControl control;

  static void Describe(TypeBuilder<OnScreenButton>& t) { t.Field("control", &OnScreenButton::control); }

  bool held() const { return pointer_.has_value(); }

  void OnDisable() override;
  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;

 private:
  void Release();
  std::optional<std::int64_t> pointer_;
};

}  // namespace fd
