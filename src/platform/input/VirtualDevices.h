#pragma once
// Virtual devices: keyboard, mouse, gamepad and touch screen driven from code. Tests drive
// them, and so do the on-screen stick and buttons. InputDevices merges them with the
// physical devices once per frame; what is set here shows in the next sampled frame.
//
// A virtual device becomes present when it is first used; Set...Present changes that.
#include <bitset>
#include <cstdint>
#include <vector>

#include "platform/input/DeviceStates.h"

namespace fd {

/// A set of buttons whose presses survive until the next sample, so a press and a release
/// between two frames still counts once.
template <std::size_t N>
struct LatchedButtons {
  std::bitset<N> held;
  std::bitset<N> wentDown;

  void Set(std::size_t i, bool down) {
    if (down && !held.test(i)) wentDown.set(i);
    held.set(i, down);
  }
  /// What the frame reads: held now, or pressed at some point since the last sample.
  std::bitset<N> Take() {
    std::bitset<N> frame = held | wentDown;
    wentDown.reset();
    return frame;
  }
};

/// One finger event, in the order it happened.
struct TouchEvent {
  enum class Kind : std::uint8_t { Down, Move, Up };
  Kind kind;
  std::int64_t fingerId;
  Vec2 position;  ///< pixels, origin top left
  bool hasPosition = true;  ///< false: a lift that keeps the last position
};

class VirtualDevices {
 public:
  // ---- Keyboard ----------------------------------------------------------------------
  void PressKey(Key k) { SetKey(k, true); }
  void ReleaseKey(Key k) { SetKey(k, false); }
  void SetKey(Key k, bool down);
  void SetKeyboardPresent(bool on) { keyboardPresent_ = on; }

  // ---- Mouse -------------------------------------------------------------------------
  /// Moves the pointer by delta pixels (y down).
  void MoveMouse(Vec2 delta);
  /// Puts the pointer at a position; the move counts as motion.
  void SetMousePosition(Vec2 position) { MoveMouse(position - mousePosition_); }
  void PressMouseButton(MouseButton b) { SetMouseButton(b, true); }
  void ReleaseMouseButton(MouseButton b) { SetMouseButton(b, false); }
  void SetMouseButton(MouseButton b, bool down);
  void SetMousePresent(bool on) { mousePresent_ = on; }

  // ---- Gamepad -----------------------------------------------------------------------
  /// Each component is clamped to [-1, 1]; y up. No dead zone: the on-screen stick has its own.
  void SetLeftStick(Vec2 v);
  void SetRightStick(Vec2 v);
  void SetTriggers(float left, float right);
  void PressButton(GamepadButton b) { SetButton(b, true); }
  void ReleaseButton(GamepadButton b) { SetButton(b, false); }
  void SetButton(GamepadButton b, bool down);
  void SetGamepadPresent(bool on) { gamepadPresent_ = on; }

  // ---- Touch screen ------------------------------------------------------------------
  void TouchDown(std::int64_t fingerId, Vec2 position);
  void TouchMove(std::int64_t fingerId, Vec2 position);
  void TouchUp(std::int64_t fingerId);
  void SetTouchscreenPresent(bool on) { touchPresent_ = on; }

  /// Releases every key, button, stick and finger (devices stay present).
  void ReleaseAll();

 private:
  friend class InputDevices;

  bool keyboardPresent_ = false, mousePresent_ = false, gamepadPresent_ = false, touchPresent_ = false;
  LatchedButtons<kKeyCount> keys_;
  Vec2 mousePosition_, mouseDelta_;
  LatchedButtons<kMouseButtonCount> mouseButtons_;
  Vec2 leftStick_, rightStick_;
  float leftTrigger_ = 0, rightTrigger_ = 0;
  LatchedButtons<kGamepadButtonCount> gamepadButtons_;
  std::vector<TouchEvent> touchEvents_;       // since the last sample
  std::vector<std::int64_t> fingersDown_;     // for ReleaseAll
};

}  // namespace fd
