#pragma once
// InputSystem: the typed wrapper around the action set built from the player's action map.
// It owns the set; PlayerActions is a typed view of the map "Player", and receivers of
// IPlayerActions can subscribe to the started, performed and canceled phases of its actions.
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/input/ActionSet.h"

class InputSystem {
 public:
  /// Receives the callbacks of the map "Player"; each gets the context of its action.
  class IPlayerActions {
   public:
    virtual ~IPlayerActions() = default;
    virtual void OnMove(const fd::ActionContext& context) = 0;
    virtual void OnMouseAxis(const fd::ActionContext& context) = 0;
    virtual void OnInteract(const fd::ActionContext& context) = 0;
    virtual void OnCrouch(const fd::ActionContext& context) = 0;
    virtual void OnDropObject(const fd::ActionContext& context) = 0;
  };

  /// A typed view of the map "Player"; cheap to copy.
  struct PlayerActions {
    InputSystem* m_Wrapper;

    explicit PlayerActions(InputSystem& wrapper) : m_Wrapper(&wrapper) {}
    fd::InputAction* Move() const { return m_Wrapper->m_Player_Move; }
    fd::InputAction* MouseAxis() const { return m_Wrapper->m_Player_MouseAxis; }
    fd::InputAction* Interact() const { return m_Wrapper->m_Player_Interact; }
    fd::InputAction* Crouch() const { return m_Wrapper->m_Player_Crouch; }
    fd::InputAction* DropObject() const { return m_Wrapper->m_Player_DropObject; }
    fd::ActionMap* Get() const { return m_Wrapper->m_Player; }
    void Enable() const { Get()->Enable(); }
    void Disable() const { Get()->Disable(); }
    bool enabled() const { return Get()->enabled(); }

    /// Registers a receiver and subscribes it to all fifteen callbacks; nothing for null or
    /// a receiver already registered.
    void AddCallbacks(IPlayerActions* instance) const;
    /// Unregisters a receiver; a registered one loses all fifteen subscriptions.
    void RemoveCallbacks(IPlayerActions* instance) const;
    /// Drops every registered receiver, then adds this one.
    void SetCallbacks(IPlayerActions* instance) const;

   private:
    void UnregisterCallbacks(IPlayerActions* instance) const;
  };

  /// Builds the set from the player's action map; throws fd::ActionSetError if the map or
  /// one of its five actions is missing. Every action starts disabled.
  InputSystem();
  ~InputSystem();
  InputSystem(const InputSystem&) = delete;
  InputSystem& operator=(const InputSystem&) = delete;

  std::unique_ptr<fd::ActionSet> asset;
  fd::ActionMap* m_Player = nullptr;
  std::vector<IPlayerActions*> m_PlayerActionsCallbackInterfaces;
  fd::InputAction* m_Player_Move = nullptr;
  fd::InputAction* m_Player_MouseAxis = nullptr;
  fd::InputAction* m_Player_Interact = nullptr;
  fd::InputAction* m_Player_Crouch = nullptr;
  fd::InputAction* m_Player_DropObject = nullptr;

  PlayerActions Player() { return PlayerActions(*this); }

  /// Destroys the set; the wrapper holds no actions afterwards.
  void Dispose();
  void Enable() { asset->Enable(); }
  void Disable() { asset->Disable(); }

  // Straight through to the set.
  fd::InputAction* FindAction(std::string_view actionNameOrId, bool throwIfNotFound = false) const {
    return asset->FindAction(actionNameOrId, throwIfNotFound);
  }
  int FindBinding(const fd::ActionBinding& bindingMask, fd::InputAction*& action) const {
    return asset->FindBinding(bindingMask, action);
  }
  bool Contains(const fd::InputAction* action) const { return asset->Contains(action); }
  std::vector<fd::InputAction*>::const_iterator begin() const { return asset->begin(); }
  std::vector<fd::InputAction*>::const_iterator end() const { return asset->end(); }
  const std::vector<fd::ActionBinding>& bindings() const { return asset->bindings(); }
  const std::optional<fd::ActionBinding>& bindingMask() const { return asset->bindingMask(); }
  void SetBindingMask(std::optional<fd::ActionBinding> mask) { asset->SetBindingMask(std::move(mask)); }
  const std::optional<std::vector<fd::DeviceKind>>& devices() const { return asset->devices(); }
  void SetDevices(std::optional<std::vector<fd::DeviceKind>> devices) { asset->SetDevices(std::move(devices)); }
  const std::vector<fd::ControlScheme>& controlSchemes() const { return asset->controlSchemes(); }
};
