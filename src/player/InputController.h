#pragma once
// InputController: the player's input questions, polled every frame. It owns an InputSystem
// and enables it while the component is enabled; every enable builds a fresh one, so no press
// carries over. Move, Interact, DropObject and Crouch come from actions and read neutral while
// the component is disabled; the mouse, Left Shift, Escape and (without a touch screen) Space
// are read from the devices directly and keep working, so a hiding player can still leave.
#include <memory>
#include <optional>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "player/InputSystem.h"

class InputController : public fd::Component {
 public:
  std::unique_ptr<InputSystem> inputSytem;

  static void Describe(fd::TypeBuilder<InputController>&) {}

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  /// The action "Move": x right, y forward, each in [-1, 1]; (0, 0) while disabled.
  fd::Vec2 GetAxis() const;
  /// The mouse's motion since the previous frame in pixels, x right and y up; nothing when
  /// no mouse is connected, and the caller skips its mouse look.
  std::optional<fd::Vec2> GetMouseAxis() const;
  /// Left Shift is held now (keyboard).
  bool GetRun() const;
  /// "Interact" was pressed this frame.
  bool Interact() const;
  /// "DropObject" was pressed this frame.
  bool DropItem() const;
  /// "Crouch" was pressed this frame.
  bool GetCrouch() const;
  /// With a touch screen: "Interact" was pressed this frame; otherwise Space was (keyboard).
  bool UseItem() const;
  /// Escape was pressed this frame (keyboard); works while the component is disabled.
  bool Exit() const;
};
