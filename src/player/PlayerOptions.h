#pragma once
// The game's options (the keys of options.txt and --option) and the player's key and button
// bindings among them. Every default is the game as it ships.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/GameOptions.h"
#include "platform/input/ControlPath.h"

namespace fd {
class ActionSet;
class InputDevices;
}  // namespace fd

namespace opt {
inline constexpr const char* kFov = "fov";
inline constexpr const char* kInvertY = "invert_y";
inline constexpr const char* kPadLookSpeed = "pad_look_speed";
inline constexpr const char* kPadDeadZone = "pad_dead_zone";
inline constexpr const char* kMasterVolume = "master_volume";
inline constexpr const char* kMusicVolume = "music_volume";
inline constexpr const char* kEffectsVolume = "effects_volume";
inline constexpr const char* kBrightness = "brightness";
inline constexpr const char* kRenderScale = "render_scale";
inline constexpr const char* kCaptions = "captions";
inline constexpr const char* kCaptionSize = "caption_size";
inline constexpr const char* kVsync = "vsync";
inline constexpr const char* kFullscreen = "fullscreen";
// The frame-rate label and the pause screen read these two under their own names.
inline constexpr const char* kShowFps = "ShowFPS";
inline constexpr const char* kPauseOnFocusLoss = "PauseOnFocusLoss";
inline constexpr const char* kTouchButtonSize = "touch_button_size";
/// The player camera's own field of view in the house.
inline constexpr float kDefaultFov = 65.0f;
}  // namespace opt

/// One rebindable control: an option key, what it does, and where it feeds. An action slot
/// overrides a binding of the player's action map (part: a composite's part, "" for a plain
/// binding); a direct slot (no action) is read by the game itself (doors, leaving a hiding place).
struct BindSlot {
  const char* key;
  const char* label;
  fd::DeviceKind device;
  const char* action;
  const char* part;
  const char* defaultPath;
};

/// Every rebindable control, keyboard first.
const std::vector<BindSlot>& BindSlots();
const BindSlot* FindBindSlot(std::string_view key);

/// Defines every option of the game in options (the engine's and the game's alike).
void DefineGameOptions(fd::GameOptions& options);

/// Applies the bindings in the options to the action set built from the player's map.
void ApplyBindingOptions(fd::ActionSet& set);
/// The control path a slot reads now ("<Keyboard>/f").
std::string BoundPath(std::string_view key);
/// The control a slot reads now.
std::optional<fd::Control> BoundControl(std::string_view key);
/// The slot's control went down in this frame's sample.
bool BoundPressedThisFrame(std::string_view key, const fd::InputDevices& devices);
/// What a prompt shows for a slot: "E", "Space", "Left Ctrl", "A".
std::string BoundLabel(std::string_view key);
/// A control path's name for a prompt.
std::string ControlLabel(std::string_view path);
/// The other slots of the same device bound to the same control as key.
std::vector<const BindSlot*> BindingConflicts(std::string_view key);
