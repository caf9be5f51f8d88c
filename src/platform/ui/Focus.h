#pragma once
// Keyboard and pad focus. A FocusGroup marks a panel (a menu, the pause screen, an options
// page) whose buttons, toggles and sliders keys and a pad can reach. The UI system keeps one
// FocusNavigator: each frame it takes the controls of the topmost group on screen and moves
// the focus with the arrows, Tab, the d-pad or the left stick; Enter or the pad's south button
// submits the focused control (a button clicks, a toggle flips); left and right step a slider;
// Escape or the pad's east button fires the group's onCancel. The focus mark is drawn only
// once keys or a pad are used, and the mouse hides it again. Time here is real time, so the
// pause screen (time scale 0) navigates like any other.
#include <array>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneEvent.h"
#include "platform/ui/Selectable.h"

namespace fd {

class InputDevices;

class FocusGroup : public Component {
 public:
  /// With several groups on screen, the highest wins (equal: the one drawn last, on top).
  int priority = 0;
  /// Where the focus starts when the group appears; empty: the first control in reading order.
  Handle<Selectable> firstSelected;
  /// Escape or the pad's east button while this group holds the focus.
  SceneEvent onCancel;

  static void Describe(TypeBuilder<FocusGroup>& t) {
    t.Field("priority", &FocusGroup::priority);
    t.Field("firstSelected", &FocusGroup::firstSelected);
    t.Field("onCancel", &FocusGroup::onCancel);
  }
};

class FocusNavigator {
 public:
  /// A control laid out this frame inside a group: its screen box in pixels, origin top-left.
  struct Target {
    Handle<Selectable> control;
    Handle<FocusGroup> group;
    Vec2 min, max;
    int order = 0;  ///< layout order, which is also draw order
  };

  /// Layout: the UI system lists every interactable control under a group as it draws it.
  void BeginLayout() { next_.clear(); }
  void Add(Selectable& control, FocusGroup& group, const std::array<Vec2, 4>& corners);
  void EndLayout() { std::swap(targets_, next_); }

  /// Input, against the last layout. hovered: the control under the mouse, or null.
  void Update(const InputDevices* input, Selectable* hovered, float unscaledSeconds);

  /// The control holding the focus (null: none).
  Selectable* focused() const;
  /// Moves the focus (null clears it); the mark stays as it was.
  void Focus(Selectable* control);
  /// The group that keys and the pad act on now, or null.
  FocusGroup* activeGroup() const;
  /// True while the focus mark is drawn: keys or a pad were used since the mouse last moved.
  bool markVisible() const { return markVisible_ && focused(); }
  /// The focused control's screen box at the last layout.
  bool FocusedBox(Vec2& min, Vec2& max) const;

 private:
  enum class Dir { None, Up, Down, Left, Right };
  const Target* Find(const Selectable* s) const;
  std::vector<const Target*> Candidates(const FocusGroup* group) const;
  void Move(Dir d, const std::vector<const Target*>& candidates);
  void Tab(bool back, const std::vector<const Target*>& candidates);

  std::vector<Target> targets_, next_;
  Handle<Selectable> focused_;
  Handle<Selectable> hovered_;
  Handle<FocusGroup> lastGroup_;
  bool markVisible_ = false;
  Dir held_ = Dir::None;
  float repeat_ = 0;
  bool tabHeld_ = false;
};

}  // namespace fd
