/*
 * Translates between control path text and Control values, and reads a control from the device
 * states. ParseControlPath lowercases the path, splits it into device and control name, and
 * resolves the name through KeyFromName, the tables or direct comparisons; the resulting Control
 * holds no text, so ReadControl needs only a switch when it is called. KeyPath and
 * GamepadButtonPath search the same tables in the other direction, so a new entry serves both.
 */
#include "platform/input/ControlPath.h"

#include <array>
#include <cctype>
#include <string>

#include "platform/input/InputDevices.h"

namespace fd {

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

struct Named {
  std::string_view name;  // lower case
  std::uint8_t value;
};

constexpr std::uint8_t K(Key k) { return static_cast<std::uint8_t>(k); }
constexpr std::uint8_t G(GamepadButton b) { return static_cast<std::uint8_t>(b); }

// Letters, digits and F1 to F12 are left out here because KeyFromName and KeyPath compute them
// from the enum order. Names must be lower case, since lookups compare exactly against a
// lowercased path.
constexpr std::array kKeyNames = {
    Named{"space", K(Key::Space)},         Named{"enter", K(Key::Enter)},
    Named{"escape", K(Key::Escape)},       Named{"tab", K(Key::Tab)},
    Named{"backspace", K(Key::Backspace)}, Named{"leftshift", K(Key::LeftShift)},
    Named{"rightshift", K(Key::RightShift)}, Named{"leftctrl", K(Key::LeftCtrl)},
    Named{"rightctrl", K(Key::RightCtrl)}, Named{"leftalt", K(Key::LeftAlt)},
    Named{"rightalt", K(Key::RightAlt)},   Named{"uparrow", K(Key::UpArrow)},
    Named{"downarrow", K(Key::DownArrow)}, Named{"leftarrow", K(Key::LeftArrow)},
    Named{"rightarrow", K(Key::RightArrow)},
};

// The D-pad names keep their slash, because ParseControlPath splits only at the first one.
constexpr std::array kGamepadButtons = {
    Named{"buttonsouth", G(GamepadButton::South)},      Named{"buttoneast", G(GamepadButton::East)},
    Named{"buttonwest", G(GamepadButton::West)},        Named{"buttonnorth", G(GamepadButton::North)},
    Named{"start", G(GamepadButton::Start)},            Named{"select", G(GamepadButton::Select)},
    Named{"leftshoulder", G(GamepadButton::LeftShoulder)}, Named{"rightshoulder", G(GamepadButton::RightShoulder)},
    Named{"leftstickpress", G(GamepadButton::LeftStickPress)},
    Named{"rightstickpress", G(GamepadButton::RightStickPress)},
    Named{"dpad/up", G(GamepadButton::DpadUp)},         Named{"dpad/down", G(GamepadButton::DpadDown)},
    Named{"dpad/left", G(GamepadButton::DpadLeft)},     Named{"dpad/right", G(GamepadButton::DpadRight)},
};

template <std::size_t N>
std::optional<std::uint8_t> Lookup(const std::array<Named, N>& table, std::string_view name) {
  for (const Named& n : table)
    if (n.name == name) return n.value;
  return std::nullopt;
}

std::optional<Key> KeyFromName(std::string_view n) {
  // Relies on Key listing A to Z without gaps: "d" is 3 past A. The digits below depend on the
  // same.
  if (n.size() == 1 && n[0] >= 'a' && n[0] <= 'z') return static_cast<Key>(K(Key::A) + (n[0] - 'a'));
  if (n.size() == 1 && n[0] >= '0' && n[0] <= '9') return static_cast<Key>(K(Key::Digit0) + (n[0] - '0'));
  // Two or three characters mean one or two digits after the f, so stoi cannot fail or overflow.
  // "f12" gives F1 + 11; "f13" passes the digit test but not the range, and ends as unknown.
  if ((n.size() == 2 || n.size() == 3) && n[0] == 'f' && n.find_first_not_of("0123456789", 1) == std::string_view::npos) {
    int f = std::stoi(std::string(n.substr(1)));
    if (f >= 1 && f <= 12) return static_cast<Key>(K(Key::F1) + (f - 1));
  }
  if (auto v = Lookup(kKeyNames, n)) return static_cast<Key>(*v);
  return std::nullopt;
}

float Button(bool down) { return down ? 1.0f : 0.0f; }

}  // namespace

// The ranges mirror KeyFromName's, so the two must change together: F3 lies 2 past F1 and becomes
// "<Keyboard>/f3".
std::string KeyPath(Key k) {
  auto i = K(k);
  if (i >= K(Key::A) && i <= K(Key::Z)) return "<Keyboard>/" + std::string(1, char('a' + (i - K(Key::A))));
  if (i >= K(Key::Digit0) && i <= K(Key::Digit9)) return "<Keyboard>/" + std::string(1, char('0' + (i - K(Key::Digit0))));
  if (i >= K(Key::F1) && i <= K(Key::F12)) return "<Keyboard>/f" + std::to_string(i - K(Key::F1) + 1);
  for (const Named& n : kKeyNames)
    if (n.value == i) return "<Keyboard>/" + std::string(n.name);
  return {};
}

std::string GamepadButtonPath(GamepadButton b) {
  for (const Named& n : kGamepadButtons)
    if (n.value == G(b)) return "<Gamepad>/" + std::string(n.name);
  return {};
}

std::optional<Control> ParseControlPath(std::string_view path) {
  std::string p = Lower(path);
  auto slash = p.find('/');
  // The slash must come right after '>', and slash < 2 guards the subtraction below. In
  // "<gamepad>/dpad/up" the first slash is at 9, so the device is the 7 characters from 1 and the
  // name is "dpad/up".
  if (p.empty() || p[0] != '<' || slash == std::string::npos || slash < 2 || p[slash - 1] != '>') return std::nullopt;
  std::string device = p.substr(1, slash - 2);
  std::string name = p.substr(slash + 1);
  using Id = Control::Id;
  using Kind = Control::Kind;
  if (device == "keyboard") {
    if (auto k = KeyFromName(name)) return Control{DeviceKind::Keyboard, Kind::Button, Id::Key, K(*k)};
  } else if (device == "mouse") {
    if (name == "delta") return Control{DeviceKind::Mouse, Kind::Vector2, Id::MouseDelta, 0};
    // The index is the MouseButton value: Left 0, Right 1, Middle 2.
    if (name == "leftbutton") return Control{DeviceKind::Mouse, Kind::Button, Id::MouseButton, 0};
    if (name == "rightbutton") return Control{DeviceKind::Mouse, Kind::Button, Id::MouseButton, 1};
    if (name == "middlebutton") return Control{DeviceKind::Mouse, Kind::Button, Id::MouseButton, 2};
  } else if (device == "gamepad") {
    if (name == "leftstick") return Control{DeviceKind::Gamepad, Kind::Vector2, Id::LeftStick, 0};
    if (name == "rightstick") return Control{DeviceKind::Gamepad, Kind::Vector2, Id::RightStick, 0};
    if (name == "dpad") return Control{DeviceKind::Gamepad, Kind::Vector2, Id::Dpad, 0};
    if (name == "lefttrigger") return Control{DeviceKind::Gamepad, Kind::Axis, Id::LeftTrigger, 0};
    if (name == "righttrigger") return Control{DeviceKind::Gamepad, Kind::Axis, Id::RightTrigger, 0};
    if (auto b = Lookup(kGamepadButtons, name)) return Control{DeviceKind::Gamepad, Kind::Button, Id::GamepadButton, *b};
  } else if (device == "touchscreen") {
    if (name == "press") return Control{DeviceKind::Touchscreen, Kind::Button, Id::TouchPress, 0};
  }
  return std::nullopt;
}

// Absent devices read as zero: IsDown checks present itself, while the touch, trigger, stick and
// mouse delta cases test it here.
Vec2 ReadControl(const Control& c, const InputDevices& d) {
  switch (c.id) {
    case Control::Id::Key: return {Button(d.keyboard().IsDown(static_cast<Key>(c.index))), 0};
    case Control::Id::MouseButton: return {Button(d.mouse().IsDown(static_cast<MouseButton>(c.index))), 0};
    case Control::Id::GamepadButton: return {Button(d.gamepad().IsDown(static_cast<GamepadButton>(c.index))), 0};
    case Control::Id::TouchPress: return {Button(d.touch().present && d.touch().activeCount() > 0), 0};
    case Control::Id::LeftTrigger: return {d.gamepad().present ? d.gamepad().leftTrigger : 0.0f, 0};
    case Control::Id::RightTrigger: return {d.gamepad().present ? d.gamepad().rightTrigger : 0.0f, 0};
    case Control::Id::MouseDelta: {
      if (!d.mouse().present) return {};
      Vec2 m = d.mouse().delta;
      // Mouse deltas grow downwards and sticks upwards, so y is negated: a move of (3, -5) pixels
      // reads (3, 5).
      return {m.x, -m.y};
    }
    case Control::Id::LeftStick: return d.gamepad().present ? d.gamepad().leftStick : Vec2{};
    case Control::Id::RightStick: return d.gamepad().present ? d.gamepad().rightStick : Vec2{};
    case Control::Id::Dpad: {
      const GamepadState& g = d.gamepad();
      // Opposite directions cancel to 0, and a diagonal gives (1, 1), which is longer than 1.
      return {Button(g.IsDown(GamepadButton::DpadRight)) - Button(g.IsDown(GamepadButton::DpadLeft)),
              Button(g.IsDown(GamepadButton::DpadUp)) - Button(g.IsDown(GamepadButton::DpadDown))};
    }
  }
  return {};
}

}  // namespace fd
