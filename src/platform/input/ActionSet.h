#pragma once
// ActionSet: the run-time form of an action map document (JSON): maps, actions and bindings,
// with lookups and the optional binding mask and device list that narrow which bindings live.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/ActionBinding.h"
#include "platform/input/ActionMap.h"
#include "platform/input/DeviceStates.h"
#include "platform/input/InputAction.h"

namespace fd {

/// A document that cannot be built, or a lookup that was told to fail; the message says what.
class ActionSetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ActionSet {
 public:
  /// Builds every map, action and binding of the document; throws ActionSetError naming the
  /// JSON path and the problem. Every action starts disabled.
  static std::unique_ptr<ActionSet> FromJson(std::string_view json);
  ~ActionSet();
  ActionSet(const ActionSet&) = delete;
  ActionSet& operator=(const ActionSet&) = delete;

  const std::string& name() const { return name_; }
  int version() const { return version_; }
  const std::vector<std::unique_ptr<ActionMap>>& maps() const { return maps_; }

  ActionMap* FindActionMap(std::string_view nameOrId, bool throwIfNotFound = false) const;
  /// "Action", "Map/Action" or an action id; null (or ActionSetError) when none.
  InputAction* FindAction(std::string_view actionNameOrId, bool throwIfNotFound = false) const;
  /// The first binding, over every action in map order, that bindingMask matches: its index
  /// in that action's bindings, with action set to it; -1 and null when none.
  int FindBinding(const ActionBinding& bindingMask, InputAction*& action) const;
  bool Contains(const InputAction* action) const;
  /// Every action of every map, in document order.
  const std::vector<InputAction*>& actions() const { return actions_; }
  std::vector<InputAction*>::const_iterator begin() const { return actions_.begin(); }
  std::vector<InputAction*>::const_iterator end() const { return actions_.end(); }
  /// Every binding of every map, in document order.
  const std::vector<ActionBinding>& bindings() const { return bindings_; }

  /// When set, only bindings the mask matches feed their actions.
  const std::optional<ActionBinding>& bindingMask() const { return bindingMask_; }
  void SetBindingMask(std::optional<ActionBinding> mask);
  /// When set, only bindings to these kinds of device feed their actions.
  const std::optional<std::vector<DeviceKind>>& devices() const { return devices_; }
  void SetDevices(std::optional<std::vector<DeviceKind>> devices);
  const std::vector<ControlScheme>& controlSchemes() const { return controlSchemes_; }

  void Enable();
  void Disable();

 private:
  ActionSet() = default;
  void RefreshLiveBindings();

  std::string name_;
  int version_ = 0;
  std::vector<std::unique_ptr<ActionMap>> maps_;
  std::vector<InputAction*> actions_;
  std::vector<ActionBinding> bindings_;
  std::vector<ControlScheme> controlSchemes_;
  std::optional<ActionBinding> bindingMask_;
  std::optional<std::vector<DeviceKind>> devices_;
};

}  // namespace fd
