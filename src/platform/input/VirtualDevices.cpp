/*
 * Stores device state set from code until the next sample. Buttons are latched, mouse motion adds
 * up, and touches are queued as ordered events. Each setter also marks its device present, while
 * fingersDown_ filters the touch calls so that every queued Move or Up follows a Down.
 */
#include "platform/input/VirtualDevices.h"

#include <algorithm>

namespace fd {

namespace {
Vec2 ClampStick(Vec2 v) { return {Clamp(v.x, -1.0f, 1.0f), Clamp(v.y, -1.0f, 1.0f)}; }
}  // namespace

void VirtualDevices::SetKey(Key k, bool down) {
  keyboardPresent_ = true;
  keys_.Set(static_cast<std::size_t>(k), down);
}

void VirtualDevices::MoveMouse(Vec2 delta) {
  mousePresent_ = true;
  // Position and delta grow together, so two moves of 3 and 4 pixels between samples read as 7.
  mousePosition_ += delta;
  mouseDelta_ += delta;
}

void VirtualDevices::SetMouseButton(MouseButton b, bool down) {
  mousePresent_ = true;
  mouseButtons_.Set(static_cast<std::size_t>(b), down);
}

void VirtualDevices::SetLeftStick(Vec2 v) {
  gamepadPresent_ = true;
  leftStick_ = ClampStick(v);
}

void VirtualDevices::SetRightStick(Vec2 v) {
  gamepadPresent_ = true;
  rightStick_ = ClampStick(v);
}

void VirtualDevices::SetTriggers(float left, float right) {
  gamepadPresent_ = true;
  leftTrigger_ = Clamp01(left);
  rightTrigger_ = Clamp01(right);
}

void VirtualDevices::SetButton(GamepadButton b, bool down) {
  gamepadPresent_ = true;
  gamepadButtons_.Set(static_cast<std::size_t>(b), down);
}

void VirtualDevices::TouchDown(std::int64_t fingerId, Vec2 position) {
  touchPresent_ = true;
  // A repeated Down for a finger already down queues nothing, not even a move to the new position.
  if (std::find(fingersDown_.begin(), fingersDown_.end(), fingerId) != fingersDown_.end()) return;
  fingersDown_.push_back(fingerId);
  touchEvents_.push_back({TouchEvent::Kind::Down, fingerId, position});
}

void VirtualDevices::TouchMove(std::int64_t fingerId, Vec2 position) {
  if (std::find(fingersDown_.begin(), fingersDown_.end(), fingerId) == fingersDown_.end()) return;
  touchEvents_.push_back({TouchEvent::Kind::Move, fingerId, position});
}

void VirtualDevices::TouchUp(std::int64_t fingerId) {
  auto it = std::find(fingersDown_.begin(), fingersDown_.end(), fingerId);
  if (it == fingersDown_.end()) return;
  fingersDown_.erase(it);
  // The empty position is only a filler; the false flag makes TouchTracker keep the finger's last
  // one.
  touchEvents_.push_back({TouchEvent::Kind::Up, fingerId, {}, false});
}

void VirtualDevices::ReleaseAll() {
  // Only held is cleared. A press made since the last sample stays in wentDown and still shows for
  // one frame.
  keys_.held.reset();
  mouseButtons_.held.reset();
  gamepadButtons_.held.reset();
  leftStick_ = rightStick_ = {};
  leftTrigger_ = rightTrigger_ = 0;
  while (!fingersDown_.empty()) TouchUp(fingersDown_.back());
}

}  // namespace fd
