#pragma once
// Toggle: an on/off switch. In a ToggleGroup, switching one on first switches the others
// off (each reports false), then the new one reports true.
#include "platform/core/SceneEvent.h"
#include "platform/ui/Selectable.h"

namespace fd {

class ToggleGroup;

class Toggle : public Selectable {
 public:
  /// Shown while the toggle is on (a checkmark).
  Handle<Graphic> graphic;
  /// Called with the new state (a bool) after every change.
  SceneEvent onValueChanged;

  static void Describe(TypeBuilder<Toggle>& t);

  bool isOn() const { return isOn_; }
  /// Reports only a real change. In an exclusive group the last toggle on cannot go off.
  void SetIsOn(bool on) { Set(on, true); }
  void SetIsOnWithoutNotify(bool on) { Set(on, false); }
  ToggleGroup* group() const { return group_.Get(); }
  /// Joins a group (null: none); a toggle that is on switches the group's others off.
  void SetGroup(ToggleGroup* group);

  void Awake() override;
  void OnDestroy() override;
  void RefreshVisuals() override;
  void OnPointerClick(const PointerEvent& e) override;
  void OnSubmit() override;

 private:
  void Set(bool on, bool notify);

  bool isOn_ = false;
  Handle<ToggleGroup> group_;
};

/// ToggleGroup: keeps at most one of its toggles on (exactly one unless allowSwitchOff).
class ToggleGroup : public Component {
 public:
  bool allowSwitchOff = false;

  static void Describe(TypeBuilder<ToggleGroup>& t) { t.Field("allowSwitchOff", &ToggleGroup::allowSwitchOff); }

  void RegisterToggle(Toggle& t);
  void UnregisterToggle(Toggle& t);
  /// Switches every other toggle off, reporting each change when sendCallback.
  void NotifyToggleOn(Toggle& on, bool sendCallback = true);
  bool AnyTogglesOn() const;
  /// True when a toggle other than except is on.
  bool AnyOtherOn(const Toggle& except) const;
  std::vector<Toggle*> ActiveToggles() const;
  void SetAllTogglesOff(bool sendCallback = true);
  /// First frame: without allowSwitchOff exactly one toggle is on (the first, when none was).
  void Start() override;

 private:
  std::vector<Handle<Toggle>> toggles_;
};

}  // namespace fd
