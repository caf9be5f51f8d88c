#include "player/InputController.h"

#include "platform/input/InputDevices.h"
#include "player/PlayerOptions.h"

namespace {

bool PressedThisFrame(const fd::InputAction* action) { return action && action->WasPressedThisFrame(); }

}  // namespace

void InputController::Awake() { inputSytem = std::make_unique<InputSystem>(); }

void InputController::OnEnable() {
  // A fresh set every time: no press state survives from before. "Move" has the initial-state
  // check, so a key held now counts at once; the buttons wait for a new press.
  inputSytem = std::make_unique<InputSystem>();
  inputSytem->Enable();
  // A rebinding in the options screen takes effect at once.
  std::vector<std::string> keys;
  for (const BindSlot& s : BindSlots()) keys.push_back(s.key);
  fd::GameOptions::Get().Watch(this, std::move(keys), [this] {
    if (inputSytem && inputSytem->asset) ApplyBindingOptions(*inputSytem->asset);
  });
}

void InputController::OnDisable() {
  fd::GameOptions::Get().Unwatch(this);
  if (inputSytem) inputSytem->Disable();
}

fd::Vec2 InputController::GetAxis() const {
  return inputSytem && inputSytem->m_Player_Move ? inputSytem->m_Player_Move->ReadValue<fd::Vec2>() : fd::Vec2{};
}

std::optional<fd::Vec2> InputController::GetMouseAxis() const {
  const fd::InputDevices* d = fd::InputDevices::Get();
  if (!d || !d->mouse().present) return std::nullopt;
  // Screen motion grows downwards; the look turns up for positive y.
  fd::Vec2 delta = d->mouse().delta;
  return fd::Vec2(delta.x, -delta.y);
}

bool InputController::GetRun() const {
  const fd::InputDevices* d = fd::InputDevices::Get();
  return d && d->keyboard().IsDown(fd::Key::LeftShift);
}

bool InputController::Interact() const { return inputSytem && PressedThisFrame(inputSytem->m_Player_Interact); }

bool InputController::DropItem() const { return inputSytem && PressedThisFrame(inputSytem->m_Player_DropObject); }

bool InputController::GetCrouch() const { return inputSytem && PressedThisFrame(inputSytem->m_Player_Crouch); }

bool InputController::UseItem() const {
  const fd::InputDevices* d = fd::InputDevices::Get();
  if (!d) return false;
  if (d->touch().present) return Interact();
  return BoundPressedThisFrame("key_use", *d);
}

bool InputController::Exit() const {
  const fd::InputDevices* d = fd::InputDevices::Get();
  return d && BoundPressedThisFrame("key_leave", *d);
}
