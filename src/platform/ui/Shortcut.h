#pragma once
// Shortcut: keys or pad buttons that click the Button on the same object, so a menu works
// without a pointer ("<Keyboard>/enter", "<Gamepad>/buttonSouth"). A control path that names
// no control is refused when the scene loads.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/input/ControlPath.h"

namespace fd {

/// A control path as scene data writes it.
struct ControlPathSetting {
  std::string path;
  Control control;
  bool operator==(const ControlPathSetting& o) const { return path == o.path; }
};

template <>
struct Codec<ControlPathSetting> {
  static void Read(const Json& v, ControlPathSetting& out, LoadContext& ctx, const std::string& path);
  static Json Write(const ControlPathSetting& v) { return v.path; }
  static void Copy(ControlPathSetting& d, const ControlPathSetting& s, const CopyContext&) { d = s; }
  static bool Equal(const ControlPathSetting& a, const ControlPathSetting& b) { return a == b; }
};

class Shortcut : public Component {
 public:
  std::vector<ControlPathSetting> controls;
  /// Any key of the keyboard or any pad button clicks too ("press any key").
  bool anyInput = false;

  static void Describe(TypeBuilder<Shortcut>& t) {
    t.Field("controls", &Shortcut::controls);
    t.Field("anyInput", &Shortcut::anyInput);
  }
  void Update() override;
  /// True while one of its controls is held: the focus engine leaves that press to it.
  bool AnyDown() const;

 private:
  std::vector<bool> wasDown_;
};

}  // namespace fd
