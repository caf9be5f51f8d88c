/*
 * Turns pointer presses on a UI element into presses of a virtual gamepad button, and converts the
 * button's name to and from scene data with one shared table. The id stored on pointer down marks
 * the button as held. The matching pointer up, or disabling the component, goes through Release,
 * which clears the id and lets the virtual button go.
 */
#include "platform/ui/OnScreenButton.h"

#include <string_view>

#include "platform/input/InputDevices.h"

namespace fd {
namespace {

constexpr std::pair<GamepadButton, const char*> kNames[] = {
    {GamepadButton::South, "South"}, {GamepadButton::East, "East"}, {GamepadButton::West, "West"},
    {GamepadButton::North, "North"}, {GamepadButton::Start, "Start"}, {GamepadButton::Select, "Select"},
    {GamepadButton::LeftShoulder, "LeftShoulder"}, {GamepadButton::RightShoulder, "RightShoulder"},
    {GamepadButton::LeftStickPress, "LeftStickPress"}, {GamepadButton::RightStickPress, "RightStickPress"},
    {GamepadButton::DpadUp, "DpadUp"}, {GamepadButton::DpadDown, "DpadDown"},
    {GamepadButton::DpadLeft, "DpadLeft"}, {GamepadButton::DpadRight, "DpadRight"}};

}  // namespace

void Codec<GamepadControl>::Read(const Json& v, GamepadControl& out, LoadContext&, const std::string& path) {
  if (v.is_string()) {
    std::string_view s = v.get_ref<const std::string&>();
    // Both prefixes are optional and are stripped in this order: "<Gamepad>/buttonEast" becomes
    // "buttonEast" and then "East", while "<Gamepad>/dpadUp" loses only the first.
    if (s.substr(0, 10) == "<Gamepad>/") s.remove_prefix(10);
    if (s.substr(0, 6) == "button") s.remove_prefix(6);
    for (const auto& [button, name] : kNames) {
      std::string_view n = name;
      // "buttonSouth" and "South" name the same control; so do "leftShoulder" and "LeftShoulder".
      if (s.size() == n.size() && !s.empty() && (s[0] == n[0] || s[0] == n[0] - 'A' + 'a') && s.substr(1) == n.substr(1)) {
        out.button = button;
        return;
      }
    }
  }
  detail::Fail(path, "expected a gamepad button such as \"South\" or \"<Gamepad>/buttonEast\", found " +
                         detail::Describe(v));
}

Json Codec<GamepadControl>::Write(const GamepadControl& v) {
  for (const auto& [button, name] : kNames)
    if (button == v.button) return name;
  return "South";
}

void OnScreenButton::Release() {
  // Makes a second call harmless: once OnPointerUp has released, OnDisable finds no id and sends
  // no second ReleaseButton.
  if (!pointer_) return;
  pointer_.reset();
  if (InputDevices* in = InputDevices::Get()) in->virtualDevices().ReleaseButton(control.button);
}

void OnScreenButton::OnDisable() { Release(); }

void OnScreenButton::OnPointerDown(const PointerEvent& e) {
  // The first pointer owns the button until it is released; the up event of another finger does
  // not match in OnPointerUp.
  if (pointer_) return;
  pointer_ = e.pointerId;
  if (InputDevices* in = InputDevices::Get()) in->virtualDevices().PressButton(control.button);
}

void OnScreenButton::OnPointerUp(const PointerEvent& e) {
  if (pointer_ == e.pointerId) Release();
}

}  // namespace fd
