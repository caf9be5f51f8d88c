#include "platform/ui/Focus.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/input/InputDevices.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Shortcut.h"

namespace fd {
namespace {

// A held direction repeats after a short wait, like a key held in a text field.
constexpr float kRepeatDelay = 0.45f;
constexpr float kRepeatEvery = 0.12f;
constexpr float kStickThreshold = 0.5f;

// A locked control can hold the focus (the menu's Play button waits there while locked), but
// moving skips it.
bool Present(const Selectable* s) { return s && s->isActiveAndEnabled(); }
bool Usable(const Selectable* s) { return s && s->IsInteractable(); }

}  // namespace

void FocusNavigator::Add(Selectable& control, FocusGroup& group, const std::array<Vec2, 4>& corners) {
  // The box starts as a point at the first corner and grows over all four, so a rotated control
  // gets its upright bounding box. The order is the position in next_, which later settles ties
  // between groups.
  Target t{Handle<Selectable>(&control), Handle<FocusGroup>(&group), corners[0], corners[0],
           static_cast<int>(next_.size())};
  for (const Vec2& c : corners) {
    t.min = {std::min(t.min.x, c.x), std::min(t.min.y, c.y)};
    t.max = {std::max(t.max.x, c.x), std::max(t.max.y, c.y)};
  }
  next_.push_back(t);
}

Selectable* FocusNavigator::focused() const { return focused_.Get(); }

void FocusNavigator::Focus(Selectable* control) {
  // The old control is told before the new one, so two are not marked focused together. Passing
  // null just clears the focus.
  if (Selectable* old = focused_.Get(); old && old != control) old->SetFocused(false);
  focused_.Reset(control);
  if (control) control->SetFocused(true);
}

const FocusNavigator::Target* FocusNavigator::Find(const Selectable* s) const {
  for (const Target& t : targets_)
    if (s && t.control.Get() == s) return &t;
  return nullptr;
}

// The highest priority wins, and among equals the group with the control added last. A group
// counts only while it has an enabled control, even a locked one.
FocusGroup* FocusNavigator::activeGroup() const {
  const Target* best = nullptr;
  for (const Target& t : targets_) {
    FocusGroup* g = t.group.Get();
    if (!g || !g->isActiveAndEnabled() || !Present(t.control.Get())) continue;
    if (!best || g->priority > best->group->priority ||
        (g->priority == best->group->priority && t.order > best->order))
      best = &t;
  }
  return best ? best->group.Get() : nullptr;
}

// The result points into targets_, so it must not be kept once that list changes.
std::vector<const FocusNavigator::Target*> FocusNavigator::Candidates(const FocusGroup* group) const {
  std::vector<const Target*> out;
  for (const Target& t : targets_)
    if (t.group.Get() == group && Present(t.control.Get())) out.push_back(&t);
  // Reading order: rows from the top (a few pixels make a row), then left to right.
  std::stable_sort(out.begin(), out.end(), [](const Target* a, const Target* b) {
    float ay = (a->min.y + a->max.y) * 0.5f, by = (b->min.y + b->max.y) * 0.5f;
    if (std::abs(ay - by) > 8.0f) return ay < by;
    return a->min.x < b->min.x;
  });
  return out;
}

bool FocusNavigator::FocusedBox(Vec2& min, Vec2& max) const {
  const Target* t = Find(focused_.Get());
  if (!t) return false;
  min = t->min;
  max = t->max;
  return true;
}

void FocusNavigator::Move(Dir d, const std::vector<const Target*>& candidates) {
  const Target* from = Find(focused_.Get());
  if (!from) return;
  // Screen y grows downwards here, so up is -1.
  Vec2 dir = d == Dir::Up ? Vec2{0, -1} : d == Dir::Down ? Vec2{0, 1} : d == Dir::Left ? Vec2{-1, 0} : Vec2{1, 0};
  Vec2 c0 = (from->min + from->max) * 0.5f;
  const Target* best = nullptr;
  float bestScore = 1e30f;
  bool horizontal = dir.x != 0;
  for (const Target* t : candidates) {
    if (t == from || !Usable(t->control.Get())) continue;
    Vec2 c = (t->min + t->max) * 0.5f;
    Vec2 v = c - c0;
    float along = v.x * dir.x + v.y * dir.y;
    // Drops what lies behind or level with the focused control.
    if (along <= 1.0f) continue;
    float across = std::abs(v.x * dir.y - v.y * dir.x);
    // What shares the row (or the column) comes first, the nearest of it; then what lies
    // within a wide cone ahead, straight ahead favoured over near but off to the side.
    bool inBeam = horizontal ? (t->min.y < from->max.y && t->max.y > from->min.y)
                             : (t->min.x < from->max.x && t->max.x > from->min.x);
    // The 1e6 ranks controls off the row behind those on it. Moving right, one on the row 300 away
    // scores 300, while one 100 ahead and 150 aside scores 1000400 and loses. At 250 aside it
    // would be outside the cone and skipped.
    float score;
    if (inBeam) score = along;
    else if (across <= along * 2.0f) score = 1e6f + along + across * 2.0f;
    else continue;
    if (score < bestScore) {
      bestScore = score;
      best = t;
    }
  }
  if (best) Focus(best->control.Get());
}

void FocusNavigator::Tab(bool back, const std::vector<const Target*>& candidates) {
  std::size_t n = candidates.size();
  auto it = std::find_if(candidates.begin(), candidates.end(),
                         [&](const Target* t) { return t->control.Get() == focused_.Get(); });
  // Without a focused candidate the start is chosen so the first step lands on an end of the list:
  // of three controls, forward goes from 2 to 0 and back from 0 to 2.
  std::size_t start = it == candidates.end() ? (back ? 0 : n - 1) : static_cast<std::size_t>(it - candidates.begin());
  for (std::size_t step = 1; step <= n; ++step) {
    // Adding n * 2 keeps the unsigned subtraction from going below zero. An empty list does not
    // enter the loop, so there is no division by zero.
    std::size_t i = back ? (start + n * 2 - step) % n : (start + step) % n;
    if (Usable(candidates[i]->control.Get())) {
      Focus(candidates[i]->control.Get());
      return;
    }
  }
}

void FocusNavigator::Update(const InputDevices* input, Selectable* hovered, float dt) {
  if (hovered_.Get() != hovered) {
    if (Selectable* old = hovered_.Get()) old->SetHovered(false);
    hovered_.Reset(hovered);
  }
  if (hovered) hovered->SetHovered(true);

  FocusGroup* group = activeGroup();
  std::vector<const Target*> candidates = Candidates(group);
  Selectable* now = focused_.Get();
  bool inGroup = std::any_of(candidates.begin(), candidates.end(), [&](const Target* t) { return t->control.Get() == now; });
  if (!inGroup) Focus(nullptr);
  // A group that newly holds the focus starts at its first control, unless the focus was put
  // on one of its controls already (a screen closing hands it back to what opened it).
  if (group != lastGroup_.Get() && inGroup) {
    lastGroup_.Reset(group);
  } else if (group != lastGroup_.Get()) {
    lastGroup_.Reset(group);
    Selectable* first = group ? group->firstSelected.Get() : nullptr;
    bool firstOk = std::any_of(candidates.begin(), candidates.end(), [&](const Target* t) { return t->control.Get() == first; });
    if (firstOk) Focus(first);
    else if (!candidates.empty()) Focus(candidates.front()->control.Get());
  }
  if (!input || !group) {
    held_ = Dir::None;
    return;
  }

  const KeyboardState& k = input->keyboard();
  const MouseState& m = input->mouse();
  const GamepadState& p = input->gamepad();
  if (m.present && (m.delta.x != 0 || m.delta.y != 0 || m.WasPressedThisFrame(MouseButton::Left))) markVisible_ = false;
  // A click moves the focus too, so keys carry on from what the mouse last used.
  if (hovered && m.WasPressedThisFrame(MouseButton::Left) &&
      std::any_of(candidates.begin(), candidates.end(), [&](const Target* t) { return t->control.Get() == hovered; }))
    Focus(hovered);

  Dir d = Dir::None;
  if (k.IsDown(Key::UpArrow) || p.IsDown(GamepadButton::DpadUp) || p.leftStick.y > kStickThreshold) d = Dir::Up;
  else if (k.IsDown(Key::DownArrow) || p.IsDown(GamepadButton::DpadDown) || p.leftStick.y < -kStickThreshold) d = Dir::Down;
  else if (k.IsDown(Key::LeftArrow) || p.IsDown(GamepadButton::DpadLeft) || p.leftStick.x < -kStickThreshold) d = Dir::Left;
  else if (k.IsDown(Key::RightArrow) || p.IsDown(GamepadButton::DpadRight) || p.leftStick.x > kStickThreshold) d = Dir::Right;
  bool act = false;
  if (d != held_) {
    act = d != Dir::None;
    repeat_ = kRepeatDelay;
  } else if (d != Dir::None) {
    repeat_ -= dt;
    if (repeat_ <= 0) {
      act = true;
      repeat_ += kRepeatEvery;
    }
  }
  held_ = d;
  bool tab = k.IsDown(Key::Tab);
  bool tabPressed = tab && !tabHeld_;
  tabHeld_ = tab;

  if ((act || tabPressed) && !markVisible_) {
    // The first key press only shows where the focus is.
    markVisible_ = true;
    if (!focused_ && !candidates.empty()) Focus(candidates.front()->control.Get());
  } else if (act) {
    Selectable* f = focused_.Get();
    int dx = d == Dir::Left ? -1 : d == Dir::Right ? 1 : 0, dy = d == Dir::Up ? 1 : d == Dir::Down ? -1 : 0;
    // The focused control went away (a page switched under it): start again at the top.
    if (!f) Tab(false, candidates);
    else if (!f->OnMoveStep(dx, dy)) Move(d, candidates);
  } else if (tabPressed) {
    Tab(k.IsDown(Key::LeftShift) || k.IsDown(Key::RightShift), candidates);
  }

  bool submit = k.WasPressedThisFrame(Key::Enter) || p.WasPressedThisFrame(GamepadButton::South);
  if (submit) {
    if (!focused_ && !candidates.empty()) Focus(candidates.front()->control.Get());
    if (Selectable* f = focused_.Get()) {
      Shortcut* own = f->gameObject().GetComponent<Shortcut>();
      // A shortcut on the same control clicks it already.
      if (!own || !own->AnyDown()) {
        markVisible_ = markVisible_ || !m.WasPressedThisFrame(MouseButton::Left);
        f->OnSubmit();
      }
    }
  }
  bool cancel = k.WasPressedThisFrame(Key::Escape) || p.WasPressedThisFrame(GamepadButton::East);
  if (cancel && group->isActiveAndEnabled()) group->onCancel.Invoke();
}

}  // namespace fd
