#pragma once
// InputDevices: the engine module that samples every input device once per frame, before any
// component runs, so every query answers the same within a frame. It merges the physical
// devices (SDL: keyboard, mouse, game controllers with hot-plug, touch) with the virtual ones,
// then updates every enabled input action.
//
// The app's one event pump hands each SDL event to HandleEvent; BeginFrame turns what came in
// since the previous frame into this frame's states.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/core/Engine.h"
#include "platform/input/DeviceStates.h"
#include "platform/input/TouchTracker.h"
#include "platform/input/VirtualDevices.h"

union SDL_Event;

namespace fd {

class InputDevices : public EngineModule {
 public:
  /// With physical devices, SDL's game-controller and event subsystems are started (and a
  /// user gamecontrollerdb.txt in the config folder is loaded); without, only the virtual
  /// devices exist, which is what headless runs and tests use.
  explicit InputDevices(bool physicalDevices);
  ~InputDevices() override;
  InputDevices(const InputDevices&) = delete;
  InputDevices& operator=(const InputDevices&) = delete;

  /// The live instance (the last one made), or null.
  static InputDevices* Get();

  /// Samples the devices into this frame's states and updates the enabled actions.
  void BeginFrame() override;
  /// Takes one SDL event from the app's pump; events that are not input are ignored.
  void HandleEvent(const SDL_Event& event);

  const KeyboardState& keyboard() const { return keyboard_; }
  const MouseState& mouse() const { return mouse_; }
  const GamepadState& gamepad() const { return gamepad_; }
  const TouchState& touch() const { return touch_; }
  VirtualDevices& virtualDevices() { return virtual_; }

  /// Frames sampled so far; "pressed this frame" means pressed in the sample of this number.
  std::uint64_t frame() const { return frame_; }
  /// Stick lengths up to this read 0 on physical pads (virtual sticks have none).
  float stickDeadZone() const { return deadZone_; }
  void SetStickDeadZone(float lower) { deadZone_ = Clamp(lower, 0.0f, 0.9f); }
  /// Physical game controllers open now.
  int physicalGamepadCount() const;

  /// Every device's state in one frame, as game code reads it.
  struct FrameStates {
    KeyboardState keyboard;
    MouseState mouse;
    GamepadState gamepad;
    TouchState touch;
  };
  /// Called with each frame's states once they are sampled (a recording keeps them).
  std::function<void(const FrameStates&)> onSampled;
  /// When set, each frame's states come from it instead of the devices (a replay); the
  /// devices are still drained, so nothing piles up.
  std::function<void(FrameStates&)> playback;

 private:
  struct Physical;  // SDL state, kept out of this header so game code never sees SDL

  std::unique_ptr<Physical> physical_;
  VirtualDevices virtual_;
  KeyboardState keyboard_;
  MouseState mouse_;
  GamepadState gamepad_;
  TouchState touch_;
  TouchTracker touches_;
  bool mouseVirtualLast_ = false;
  std::uint64_t frame_ = 0;
  float deadZone_ = 0.2f;
};

}  // namespace fd
