#pragma once
// Control paths of bindings ("<Keyboard>/w", "<Gamepad>/leftStick", "<Mouse>/delta") and
// reading the control they name from this frame's device states.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Math.h"
#include "platform/input/DeviceStates.h"

namespace fd {

class InputDevices;

/// A resolved control: a button or axis (one number) or a two-axis control.
struct Control {
  enum class Kind : std::uint8_t { Button, Axis, Vector2 };
  enum class Id : std::uint8_t {
    Key, MouseButton, GamepadButton, TouchPress,                      // Button
    LeftTrigger, RightTrigger,                                        // Axis
    MouseDelta, LeftStick, RightStick, Dpad,                          // Vector2
  };
  DeviceKind device = DeviceKind::Keyboard;
  Kind kind = Kind::Button;
  Id id = Id::Key;
  std::uint8_t index = 0;  ///< which key or button
};

/// Parses a path, case-insensitively; nullopt for a device or control this facility lacks.
/// Keyboard controls: a..z, 0..9, space, enter, escape, tab, backspace, leftShift, rightShift,
/// leftCtrl, rightCtrl, leftAlt, rightAlt, upArrow, downArrow, leftArrow, rightArrow, f1..f12.
/// Mouse: delta, leftButton, rightButton, middleButton. Gamepad: leftStick, rightStick, dpad,
/// buttonSouth, buttonEast, buttonWest, buttonNorth, start, select, leftShoulder,
/// rightShoulder, leftStickPress, rightStickPress, leftTrigger, rightTrigger, dpad/up..right.
/// Touchscreen: press.
std::optional<Control> ParseControlPath(std::string_view path);

/// The path of a key or pad button ("<Keyboard>/f", "<Gamepad>/buttonsouth"); ParseControlPath
/// reads it back. Empty for Count.
std::string KeyPath(Key k);
std::string GamepadButtonPath(GamepadButton b);

/// A Vector2 control's value (mouse delta in pixels with y up, like the sticks); for a button
/// or axis, (value, 0).
Vec2 ReadControl(const Control& c, const InputDevices& devices);

}  // namespace fd
