#pragma once
// What each input device reads in the current frame. InputDevices fills these once per frame,
// merging the physical devices with the virtual ones.
//
// Screen coordinates are pixels with the origin at the top left and y growing downwards, the
// same as Screen::WorldToScreenPoint. Mouse and touch deltas use that frame too (moving up is
// a negative y); stick values use y up.
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>

#include "platform/core/Math.h"

namespace fd {

/// The kinds of device a binding can name.
enum class DeviceKind { Keyboard, Mouse, Gamepad, Touchscreen };

enum class Key : std::uint8_t {
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
  Space, Enter, Escape, Tab, Backspace,
  LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
  UpArrow, DownArrow, LeftArrow, RightArrow,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Count
};
constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::Count);

struct KeyboardState {
  bool present = false;
  std::bitset<kKeyCount> down;     ///< held this frame (a tap shorter than a frame counts once)
  std::bitset<kKeyCount> pressed;  ///< went down this frame

  bool IsDown(Key k) const { return present && down.test(static_cast<std::size_t>(k)); }
  bool WasPressedThisFrame(Key k) const { return present && pressed.test(static_cast<std::size_t>(k)); }
};

enum class MouseButton : std::uint8_t { Left, Right, Middle, Count };
constexpr std::size_t kMouseButtonCount = static_cast<std::size_t>(MouseButton::Count);

struct MouseState {
  bool present = false;
  Vec2 position;  ///< pixels, origin top left
  Vec2 delta;     ///< motion since the previous frame, pixels, y down
  std::bitset<kMouseButtonCount> down;
  std::bitset<kMouseButtonCount> pressed;

  bool IsDown(MouseButton b) const { return present && down.test(static_cast<std::size_t>(b)); }
  bool WasPressedThisFrame(MouseButton b) const { return present && pressed.test(static_cast<std::size_t>(b)); }
};

enum class GamepadButton : std::uint8_t {
  South, East, West, North, Start, Select, LeftShoulder, RightShoulder, LeftStickPress,
  RightStickPress, DpadUp, DpadDown, DpadLeft, DpadRight, Count
};
constexpr std::size_t kGamepadButtonCount = static_cast<std::size_t>(GamepadButton::Count);

struct GamepadState {
  bool present = false;
  Vec2 leftStick;   ///< each component in [-1, 1], y up, dead zone applied
  Vec2 rightStick;
  float leftTrigger = 0, rightTrigger = 0;  ///< [0, 1]
  std::bitset<kGamepadButtonCount> down;
  std::bitset<kGamepadButtonCount> pressed;

  bool IsDown(GamepadButton b) const { return present && down.test(static_cast<std::size_t>(b)); }
  bool WasPressedThisFrame(GamepadButton b) const { return present && pressed.test(static_cast<std::size_t>(b)); }
};

enum class TouchPhase : std::uint8_t { None, Began, Moved, Stationary, Ended, Canceled };

/// One entry of the touch screen's fixed slot list. A slot keeps its last position after its
/// finger lifts, with zero delta, until another finger takes it.
struct TouchSlot {
  std::int64_t fingerId = -1;  ///< -1 when no finger has used the slot yet
  bool active = false;         ///< a finger uses it this frame (Began up to and including Ended)
  Vec2 position;               ///< pixels, origin top left
  Vec2 delta;                  ///< motion since the previous frame, pixels, y down
  TouchPhase phase = TouchPhase::None;
};

constexpr std::size_t kTouchSlotCount = 10;

struct TouchState {
  bool present = false;  ///< a touch screen exists
  std::array<TouchSlot, kTouchSlotCount> slots;

  int activeCount() const {
    int n = 0;
    for (const TouchSlot& s : slots) n += s.active ? 1 : 0;
    return n;
  }
};

/// Radial dead zone: lengths up to lower read 0, lengths from upper read 1, linear between;
/// the direction is kept.
Vec2 ApplyRadialDeadZone(Vec2 v, float lower = 0.2f, float upper = 0.95f);

}  // namespace fd
