/*
 * Turns a "pad_use" press into a virtual Space tap, with holding_ marking a release still owed.
 */
#include "player/GamepadUse.h"

#include "platform/input/InputDevices.h"
#include "player/PlayerOptions.h"

void GamepadUse::Update() {
  fd::InputDevices* input = fd::InputDevices::Get();
  if (!input) return;
  fd::VirtualDevices& v = input->virtualDevices();
  // Releasing before checking for a new press limits each tap to one update.
  if (holding_) {
    v.ReleaseKey(fd::Key::Space);
    holding_ = false;
  }
  if (BoundPressedThisFrame("pad_use", *input)) {
    v.PressKey(fd::Key::Space);
    holding_ = true;
  }
}

void GamepadUse::OnDisable() {
  if (fd::InputDevices* input = fd::InputDevices::Get(); input && holding_) input->virtualDevices().ReleaseKey(fd::Key::Space);
  holding_ = false;
}
