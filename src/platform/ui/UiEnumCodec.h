#pragma once
// Scene data names UI enumerations by word ("Horizontal", "ScaleWithScreenSize"), not by number.
#include <string>
#include <utility>

#include "platform/core/Reflection.h"

namespace fd {

/// A Codec for an enum from a table of {value, name} pairs.
template <class E, auto& Names>
struct EnumCodec {
  static void Read(const Json& v, E& out, LoadContext&, const std::string& path) {
    if (v.is_string()) {
      const std::string s = v.get<std::string>();
      for (const auto& [value, name] : Names)
        if (s == name) {
          out = value;
          return;
        }
    }
    std::string list;
    for (const auto& [value, name] : Names) list += (list.empty() ? "\"" : ", \"") + std::string(name) + "\"";
    detail::Fail(path, "expected one of " + list + ", found " + detail::Describe(v));
  }
  static Json Write(const E& v) {
    for (const auto& [value, name] : Names)
      if (value == v) return name;
    return static_cast<int>(v);
  }
  static void Copy(E& d, const E& s, const CopyContext&) { d = s; }
  static bool Equal(const E& a, const E& b) { return a == b; }
};

}  // namespace fd
