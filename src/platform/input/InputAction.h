#pragma once
// InputAction: one named action of an action map. Enabled actions are updated once per frame
// by InputDevices, right after the devices are sampled.
//
// Choices where several answers are possible, made for how players expect a game to feel:
// - Several bound controls active at once (keys and a stick, E and the pad's south button):
//   the one actuated the most drives the action; on a tie, the earlier binding. So a stick
//   pushed halfway does not add to W, and holding E while pressing south is one press.
// - "2DVector" composites give (right - left, up - down) and are scaled back to length 1 when
//   longer, so W with D walks as fast as W alone (about 0.707 on each axis). Opposite keys
//   cancel: W with S gives y 0.
// - Button actions press at actuation 0.5 and release below 0.375, so a trigger resting near
//   the threshold does not chatter.
// - Without the initial-state check, a control already actuated when the action is enabled is
//   ignored until it returns to rest; with it, it counts at once, inside Enable().
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/input/ActionBinding.h"
#include "platform/input/ControlPath.h"

namespace fd {

class ActionMap;
class InputAction;

enum class ActionType { Value, Button, PassThrough };
enum class ActionPhase { Disabled, Waiting, Started, Performed, Canceled };

/// What a callback receives: the action, the phase it just entered and its value then.
class ActionContext {
 public:
  ActionContext(InputAction& action, ActionPhase phase, Vec2 value) : action_(&action), phase_(phase), value_(value) {}
  InputAction& action() const { return *action_; }
  ActionPhase phase() const { return phase_; }
  bool started() const { return phase_ == ActionPhase::Started; }
  bool performed() const { return phase_ == ActionPhase::Performed; }
  bool canceled() const { return phase_ == ActionPhase::Canceled; }
  /// The value as Vec2 or float (x of a one-number action).
  template <class T>
  T ReadValue() const;
  bool ReadValueAsButton() const;

 private:
  InputAction* action_;
  ActionPhase phase_;
  Vec2 value_;
};

/// A list of callbacks of one action phase. Each subscription carries a key (the receiver)
/// so it can be dropped again.
class ActionEvent {
 public:
  using Callback = std::function<void(const ActionContext&)>;
  void Add(const void* key, Callback callback);
  /// Drops the newest subscription of key; false when key had none.
  bool Remove(const void* key);
  std::size_t size() const { return subs_.size(); }
  bool empty() const { return subs_.empty(); }
  /// Calls every subscriber in the order added; subscribers may add or remove meanwhile.
  void Fire(const ActionContext& context);

 private:
  struct Sub {
    const void* key;
    std::shared_ptr<Callback> fn;
  };
  std::vector<Sub> subs_;
};

class InputAction {
 public:
  InputAction(const InputAction&) = delete;
  InputAction& operator=(const InputAction&) = delete;
  ~InputAction();

  const std::string& name() const { return name_; }
  const std::string& id() const { return id_; }
  ActionType type() const { return type_; }
  const std::string& expectedControlType() const { return expectedControlType_; }
  const std::string& processors() const { return processors_; }
  const std::string& interactions() const { return interactions_; }
  bool initialStateCheck() const { return initialStateCheck_; }
  ActionMap& actionMap() const { return *map_; }
  /// This action's bindings, in map order.
  const std::vector<ActionBinding>& bindings() const { return bindings_; }
  /// Makes binding (an index into bindings()) read another control; an empty path removes the
  /// override. False (nothing changes) for a composite's head, a bad index or an unknown path.
  bool ApplyBindingOverride(std::size_t binding, const std::string& path);
  bool RemoveBindingOverride(std::size_t binding) { return ApplyBindingOverride(binding, {}); }
  /// The index of the first binding that mask matches (see ActionBinding::Matches), or -1.
  int FindBinding(const ActionBinding& mask) const;

  void Enable();
  /// Reads neutral and reports no press from now on; an action in progress is canceled.
  void Disable();
  bool enabled() const { return enabled_; }
  ActionPhase phase() const { return phase_; }

  /// The current value: Vec2, or float for one-number actions; zero while disabled.
  template <class T>
  T ReadValue() const;
  /// How far the driving control is actuated (length for two-axis values).
  float magnitude() const { return magnitude_; }
  /// A button action is held past its press point (any actuation for value actions).
  bool IsPressed() const;
  /// Went from released to pressed in this frame's sample; exactly one frame per press.
  bool WasPressedThisFrame() const;
  bool WasReleasedThisFrame() const;
  /// Performed in this frame's sample.
  bool WasPerformedThisFrame() const;

  ActionEvent started;
  ActionEvent performed;
  ActionEvent canceled;

  /// Updates every enabled action from this frame's device states (InputDevices calls this).
  static void UpdateEnabled();
  /// Enabled actions in the process, for tests and benchmarks.
  static std::size_t EnabledCount();

 private:
  friend class ActionSet;
  friend class ActionMap;

  // A source is a plain binding or a composite; its parts are the controls it reads.
  struct Part {
    Control control;
    std::uint8_t role = 4;   // 0 up, 1 down, 2 left, 3 right, 4 a plain control
    std::size_t binding = 0; // into bindings_
    bool live = true;        // false: left out by the set's binding mask or device list
  };
  struct Source {
    std::size_t binding = 0;   // into bindings_
    std::uint32_t firstPart = 0, partCount = 0;
    bool live = true;          // some part is live
    bool holdOff = false;      // actuated at Enable without the initial-state check
  };

  InputAction(ActionMap& map, std::string name, std::string id, ActionType type);
  Vec2 SourceValue(const Source& s) const;
  void Evaluate();
  /// Fires ev; false when a callback destroyed this action.
  bool Fire(ActionEvent& ev, ActionPhase phase);

  ActionMap* map_;
  std::string name_, id_, expectedControlType_, processors_, interactions_;
  ActionType type_;
  bool initialStateCheck_ = false;
  std::vector<ActionBinding> bindings_;
  std::vector<Part> parts_;
  std::vector<Source> sources_;

  bool enabled_ = false;
  bool pressed_ = false;
  ActionPhase phase_ = ActionPhase::Disabled;
  Vec2 value_;
  float magnitude_ = 0;
  std::uint64_t pressedFrame_ = 0, releasedFrame_ = 0, performedFrame_ = 0;  // 0: never
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

template <>
inline Vec2 InputAction::ReadValue<Vec2>() const { return enabled_ ? value_ : Vec2{}; }
template <>
inline float InputAction::ReadValue<float>() const { return enabled_ ? value_.x : 0.0f; }
template <>
inline Vec2 ActionContext::ReadValue<Vec2>() const { return value_; }
template <>
inline float ActionContext::ReadValue<float>() const { return value_.x; }

}  // namespace fd
