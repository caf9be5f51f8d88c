#pragma once
// ActionMap: a named group of actions with their bindings, owned by an ActionSet.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/ActionBinding.h"
#include "platform/input/InputAction.h"

namespace fd {

class ActionSet;

class ActionMap {
 public:
  ActionMap(const ActionMap&) = delete;
  ActionMap& operator=(const ActionMap&) = delete;

  const std::string& name() const { return name_; }
  const std::string& id() const { return id_; }
  ActionSet& asset() const { return *set_; }
  const std::vector<std::unique_ptr<InputAction>>& actions() const { return actions_; }
  /// Every binding of the map, in document order.
  const std::vector<ActionBinding>& bindings() const { return bindings_; }

  /// By name (case-insensitive) or id (with or without braces); null when none.
  InputAction* FindAction(std::string_view nameOrId) const;

  void Enable();
  void Disable();
  /// True while any of its actions is enabled.
  bool enabled() const;

 private:
  friend class ActionSet;
  ActionMap(ActionSet& set, std::string name, std::string id) : set_(&set), name_(std::move(name)), id_(std::move(id)) {}

  ActionSet* set_;
  std::string name_, id_;
  std::vector<std::unique_ptr<InputAction>> actions_;
  std::vector<ActionBinding> bindings_;
};

}  // namespace fd
