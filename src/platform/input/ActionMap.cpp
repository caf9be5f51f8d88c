/*
 * Finds an action of the map by name or id, and passes enabling and disabling on to its actions,
 * so the map holds no enabled state of its own.
 */
#include "platform/input/ActionMap.h"

#include "platform/input/ActionSet.h"

namespace fd {

InputAction* ActionMap::FindAction(std::string_view nameOrId) const {
  // An empty mask field matches anything, so an empty string would return the first action.
  if (nameOrId.empty()) return nullptr;
  ActionBinding byName, byId;
  byName.name = std::string(nameOrId);
  byId.id = std::string(nameOrId);
  for (const auto& a : actions_) {
    ActionBinding self;
    self.name = a->name();
    self.id = a->id();
    if (byName.Matches(self) || byId.Matches(self)) return a.get();
  }
  return nullptr;
}

void ActionMap::Enable() {
  for (const auto& a : actions_) a->Enable();
}

void ActionMap::Disable() {
  for (const auto& a : actions_) a->Disable();
}

bool ActionMap::enabled() const {
  for (const auto& a : actions_)
    if (a->enabled()) return true;
  return false;
}

}  // namespace fd
