/*
 * Builds an action set from JSON, looks up one map and five of its actions once, and keeps raw
 * pointers to them that are valid only while the set lives. The PlayerActions methods share one
 * list in the wrapper: a receiver on it holds its subscriptions, so membership prevents
 * subscribing twice and decides whether a removal does anything. The receiver's address is also
 * the key under which its callbacks are taken off again.
 */
#include "player/InputSystem.h"

#include <algorithm>

#include "player/PlayerInputActions.h"
#include "player/PlayerOptions.h"

InputSystem::InputSystem() : asset(fd::ActionSet::FromJson(kPlayerInputActions)) {
  m_Player = asset->FindActionMap("Player", true);
  // A missing action throws here, so the pointers stored below are non-null once the constructor
  // has finished.
  auto find = [this](std::string_view name) {
    fd::InputAction* a = m_Player->FindAction(name);
    if (!a) throw fd::ActionSetError("the map \"Player\" has no action \"" + std::string(name) + "\"");
    return a;
  };
  m_Player_Move = find("Move");
  m_Player_MouseAxis = find("MouseAxis");
  m_Player_Interact = find("Interact");
  m_Player_Crouch = find("Crouch");
  m_Player_DropObject = find("DropObject");
  // The player's own bindings, from the options.
  ApplyBindingOptions(*asset);
}

InputSystem::~InputSystem() { Dispose(); }

// The map and action pointers lead into the set, so they are cleared along with it. A second call
// changes nothing, which lets the destructor follow an explicit Dispose.
void InputSystem::Dispose() {
  asset.reset();
  m_Player = nullptr;
  m_PlayerActionsCallbackInterfaces.clear();
  m_Player_Move = m_Player_MouseAxis = m_Player_Interact = m_Player_Crouch = m_Player_DropObject = nullptr;
}

namespace {

using Handler = void (InputSystem::IPlayerActions::*)(const fd::ActionContext&);

void Subscribe(fd::InputAction* action, InputSystem::IPlayerActions* receiver, Handler handler) {
  // The closure keeps the bare pointer, so a receiver must outlive its subscriptions.
  auto call = [receiver, handler](const fd::ActionContext& ctx) { (receiver->*handler)(ctx); };
  action->started.Add(receiver, call);
  action->performed.Add(receiver, call);
  action->canceled.Add(receiver, call);
}

void Unsubscribe(fd::InputAction* action, InputSystem::IPlayerActions* receiver) {
  action->started.Remove(receiver);
  action->performed.Remove(receiver);
  action->canceled.Remove(receiver);
}

}  // namespace

void InputSystem::PlayerActions::AddCallbacks(IPlayerActions* instance) const {
  auto& list = m_Wrapper->m_PlayerActionsCallbackInterfaces;
  if (!instance || std::find(list.begin(), list.end(), instance) != list.end()) return;
  list.push_back(instance);
  Subscribe(Move(), instance, &IPlayerActions::OnMove);
  Subscribe(MouseAxis(), instance, &IPlayerActions::OnMouseAxis);
  Subscribe(Interact(), instance, &IPlayerActions::OnInteract);
  Subscribe(Crouch(), instance, &IPlayerActions::OnCrouch);
  Subscribe(DropObject(), instance, &IPlayerActions::OnDropObject);
}

void InputSystem::PlayerActions::UnregisterCallbacks(IPlayerActions* instance) const {
  for (fd::InputAction* a : {Move(), MouseAxis(), Interact(), Crouch(), DropObject()}) Unsubscribe(a, instance);
}

void InputSystem::PlayerActions::RemoveCallbacks(IPlayerActions* instance) const {
  auto& list = m_Wrapper->m_PlayerActionsCallbackInterfaces;
  auto it = std::find(list.begin(), list.end(), instance);
  if (it == list.end()) return;
  list.erase(it);
  UnregisterCallbacks(instance);
}

void InputSystem::PlayerActions::SetCallbacks(IPlayerActions* instance) const {
  auto& list = m_Wrapper->m_PlayerActionsCallbackInterfaces;
  // UnregisterCallbacks leaves the list alone, so the loop can walk it. Passing null ends with no
  // receivers, because AddCallbacks ignores null.
  for (IPlayerActions* registered : list) UnregisterCallbacks(registered);
  list.clear();
  AddCallbacks(instance);
}
