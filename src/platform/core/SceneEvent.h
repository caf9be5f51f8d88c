#pragma once
// SceneEvent: a list of listeners bound in scene data (target object, component type,
// operation, optional constant argument), plus listeners added by code. Firing calls them in
// list order.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/SceneObject.h"

namespace fd {

struct SceneEventListener {
  Handle<SceneObject> target;
  std::string component;  ///< registered type name of the component on target
  std::string op;         ///< operation name in that type's Describe table
  Arg arg;                ///< constant argument; monostate when the op takes none
  bool dynamic = false;   ///< pass the firing argument instead of arg
};

class SceneEvent {
 public:
  std::vector<SceneEventListener> listeners;

  /// Adds a listener from code; it is called after the data listeners added before it.
  void AddListener(std::function<void(const Arg&)> fn);
  void AddListener(std::function<void()> fn);
  void RemoveAllListeners() { code_.clear(); }
  /// Calls every listener in order. A listener whose target is gone is skipped.
  void Invoke(const Arg& dynamicArg = {}) const;
  std::size_t size() const { return listeners.size() + code_.size(); }

 private:
  std::vector<std::function<void(const Arg&)>> code_;
};

/// Scene events are a list of {"target", "component", "op", "arg"?, "dynamic"?} records.
/// The component type and operation are checked at load; so is the argument's kind.
template <>
struct Codec<SceneEvent> {
  static void Read(const Json& v, SceneEvent& out, LoadContext& ctx, const std::string& path);
  static Json Write(const SceneEvent& v);
  static void Copy(SceneEvent& d, const SceneEvent& s, const CopyContext& ctx);
  static bool Equal(const SceneEvent& a, const SceneEvent& b) { return a.listeners.empty() && b.listeners.empty(); }
};

}  // namespace fd
