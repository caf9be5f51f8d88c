/*
 * Turns the controls bound to an action into a value, a phase and started, performed and canceled
 * callbacks. Enable puts an action in a shared registry, and UpdateEnabled runs Evaluate on those
 * registered; Evaluate takes the strongest live source, updates the pressed state and frame
 * stamps, and fires events by action type. Callbacks may disable or destroy actions, so the
 * registry leaves null slots during an update and Fire reports whether the action can go on.
 */
#include "platform/input/InputAction.h"

#include <algorithm>
#include <cmath>

#include "platform/input/InputDevices.h"

namespace fd {

namespace {

// The gap keeps a trigger resting near the threshold from flickering: 0.55 presses, 0.4 still
// counts as held, and 0.3 releases.
constexpr float kPressPoint = 0.5f;
constexpr float kReleasePoint = 0.375f;

struct Registry {
  std::vector<InputAction*> enabled;
  int updating = 0;
  bool holes = false;  // null slots left by actions disabled during an update
};

Registry& Enabled() {
  static Registry r;
  return r;
}

void Unregister(InputAction* a) {
  Registry& r = Enabled();
  auto it = std::find(r.enabled.begin(), r.enabled.end(), a);
  if (it == r.enabled.end()) return;
  // During an update a slot is only nulled, since moving the last entry into it could make
  // UpdateEnabled's index loop skip an action. Outside one, order is not kept.
  if (r.updating) {
    *it = nullptr;
    r.holes = true;
  } else {
    *it = r.enabled.back();
    r.enabled.pop_back();
  }
}

std::uint64_t CurrentFrame() {
  const InputDevices* d = InputDevices::Get();
  return d ? d->frame() : 0;
}

}  // namespace

// ---- ActionContext / ActionEvent ------------------------------------------------------

bool ActionContext::ReadValueAsButton() const { return value_.Length() >= kPressPoint; }

void ActionEvent::Add(const void* key, Callback callback) {
  subs_.push_back({key, std::make_shared<Callback>(std::move(callback))});
}

// The newest subscription with the key goes first, so a key added twice needs two removals.
bool ActionEvent::Remove(const void* key) {
  for (auto it = subs_.rbegin(); it != subs_.rend(); ++it)
    if (it->key == key) {
      subs_.erase(std::next(it).base());
      return true;
    }
  return false;
}

void ActionEvent::Fire(const ActionContext& context) {
  if (subs_.empty()) return;
  // A copy, so callbacks may subscribe or unsubscribe while this runs.
  std::vector<std::shared_ptr<Callback>> fns;
  // Sharing ownership keeps a callback alive if it is removed midway: it still runs for this
  // event, while one added now waits for the next.
  fns.reserve(subs_.size());
  for (const Sub& s : subs_) fns.push_back(s.fn);
  for (const auto& fn : fns) (*fn)(context);
}

// ---- InputAction ----------------------------------------------------------------------

InputAction::InputAction(ActionMap& map, std::string name, std::string id, ActionType type)
    : map_(&map), name_(std::move(name)), id_(std::move(id)), type_(type) {}

// Clearing alive_ tells a Fire further up the stack that the action is gone; no canceled event is
// sent.
InputAction::~InputAction() {
  *alive_ = false;
  if (enabled_) Unregister(this);
}

void InputAction::UpdateEnabled() {
  Registry& r = Enabled();
  ++r.updating;
  // The size is read again on each turn because a callback may enable an action and grow the list;
  // the newcomer is then reached in the same pass.
  for (std::size_t i = 0; i < r.enabled.size(); ++i)
    if (InputAction* a = r.enabled[i]) a->Evaluate();
  if (--r.updating == 0 && r.holes) {
    r.enabled.erase(std::remove(r.enabled.begin(), r.enabled.end(), nullptr), r.enabled.end());
    r.holes = false;
  }
}

std::size_t InputAction::EnabledCount() {
  const Registry& r = Enabled();
  return static_cast<std::size_t>(std::count_if(r.enabled.begin(), r.enabled.end(), [](auto* a) { return a != nullptr; }));
}

void InputAction::Enable() {
  if (enabled_) return;
  enabled_ = true;
  phase_ = ActionPhase::Waiting;
  pressed_ = false;
  value_ = {};
  magnitude_ = 0;
  pressedFrame_ = releasedFrame_ = performedFrame_ = 0;
  Enabled().enabled.push_back(this);
  const bool sample = InputDevices::Get() != nullptr;
  // A control already held when the action is enabled is ignored until it reads zero, unless
  // initialStateCheck_ is set. SourceValue needs InputDevices to exist, hence sample.
  for (Source& s : sources_) s.holdOff = !initialStateCheck_ && sample && s.live && SourceValue(s) != Vec2{};
  Evaluate();
}

void InputAction::Disable() {
  if (!enabled_) return;
  bool inProgress = phase_ == ActionPhase::Started || phase_ == ActionPhase::Performed;
  enabled_ = false;
  Unregister(this);
  phase_ = ActionPhase::Disabled;
  pressed_ = false;
  Vec2 last = value_;
  value_ = {};
  magnitude_ = 0;
  pressedFrame_ = releasedFrame_ = performedFrame_ = 0;
  if (inProgress && !canceled.empty()) canceled.Fire(ActionContext(*this, ActionPhase::Canceled, last));
}

bool InputAction::IsPressed() const { return enabled_ && pressed_; }

// Stamp 0 means never, and CurrentFrame gives 0 without devices, so both cases answer false.
bool InputAction::WasPressedThisFrame() const {
  return enabled_ && pressedFrame_ != 0 && pressedFrame_ == CurrentFrame();
}

bool InputAction::WasReleasedThisFrame() const {
  return enabled_ && releasedFrame_ != 0 && releasedFrame_ == CurrentFrame();
}

bool InputAction::WasPerformedThisFrame() const {
  return enabled_ && performedFrame_ != 0 && performedFrame_ == CurrentFrame();
}

bool InputAction::ApplyBindingOverride(std::size_t binding, const std::string& path) {
  if (binding >= bindings_.size() || bindings_[binding].isComposite) return false;
  // An empty path goes back to the document's. Parsing comes first, so an unknown path returns
  // false and changes nothing.
  auto control = ParseControlPath(path.empty() ? bindings_[binding].path : path);
  if (!control) return false;
  bindings_[binding].overridePath = path;
  for (Part& p : parts_)
    if (p.binding == binding) p.control = *control;
  // The old control may be held now; the new one counts from its next press.
  for (Source& s : sources_)
    if (enabled_ && s.live && InputDevices::Get()) s.holdOff = SourceValue(s) != Vec2{};
  return true;
}

int InputAction::FindBinding(const ActionBinding& mask) const {
  for (std::size_t i = 0; i < bindings_.size(); ++i)
    if (mask.Matches(bindings_[i])) return static_cast<int>(i);
  return -1;
}

// Requires InputDevices to exist. A plain binding's live flag is not looked at here; callers test
// the source's flag first.
Vec2 InputAction::SourceValue(const Source& s) const {
  const InputDevices& d = *InputDevices::Get();
  if (s.partCount == 1 && parts_[s.firstPart].role == 4) return ReadControl(parts_[s.firstPart].control, d);
  // A "2DVector" composite: each direction as strong as its strongest live part.
  float dir[4] = {0, 0, 0, 0};
  for (std::uint32_t i = s.firstPart; i < s.firstPart + s.partCount; ++i) {
    const Part& p = parts_[i];
    if (p.live && p.role < 4) dir[p.role] = std::max(dir[p.role], ReadControl(p.control, d).Length());
  }
  // Up and right held give (1, 1) of length 1.41, scaled to about (0.71, 0.71); opposite
  // directions cancel.
  Vec2 v(dir[3] - dir[2], dir[0] - dir[1]);
  float len = v.Length();
  return len > 1.0f ? v / len : v;
}

// The copy of alive_ outlives the action, so it can be read after a callback destroyed it, and
// enabled_ is touched only if the action still exists. False means Evaluate must return without
// further steps.
bool InputAction::Fire(ActionEvent& ev, ActionPhase phase) {
  if (ev.empty()) return true;
  std::shared_ptr<bool> alive = alive_;
  ev.Fire(ActionContext(*this, phase, value_));
  return *alive && enabled_;
}

void InputAction::Evaluate() {
  if (!enabled_) return;
  Vec2 best;
  float bestMag = 0;
  if (InputDevices::Get()) {
    for (Source& s : sources_) {
      if (!s.live) continue;
      Vec2 v = SourceValue(s);
      float mag = v.Length();
      if (s.holdOff) {
        if (mag > 0) continue;
        s.holdOff = false;
      }
      if (mag > bestMag) {
        best = v;
        bestMag = mag;
      }
    }
  }
  const bool vector = expectedControlType_ == "Vector2";
  // A one-number action keeps the sign of x when y is 0, so left stays -1; (0.6, 0.8) becomes its
  // length, 1.
  Vec2 value = vector ? best : Vec2(best.y == 0 ? best.x : bestMag, 0);
  Vec2 old = value_;
  value_ = value;
  magnitude_ = bestMag;

  const std::uint64_t frame = CurrentFrame();
  bool wasPressed = pressed_;
  if (type_ == ActionType::Button)
    pressed_ = wasPressed ? bestMag >= kReleasePoint : bestMag >= kPressPoint;
  else
    pressed_ = bestMag > 0;
  if (pressed_ && !wasPressed) pressedFrame_ = frame;
  if (!pressed_ && wasPressed) releasedFrame_ = frame;

  switch (type_) {
    case ActionType::Value:
      if (bestMag > 0) {
        if (phase_ == ActionPhase::Waiting) {
          phase_ = ActionPhase::Started;
          if (!Fire(started, ActionPhase::Started)) return;
        }
        // A held, unchanged value does not perform again; the phase test lets the first one
        // through right after Started.
        if (phase_ != ActionPhase::Performed || old != value_) {
          phase_ = ActionPhase::Performed;
          performedFrame_ = frame;
          if (!Fire(performed, ActionPhase::Performed)) return;
        }
      } else if (phase_ == ActionPhase::Started || phase_ == ActionPhase::Performed) {
        phase_ = ActionPhase::Waiting;
        Fire(canceled, ActionPhase::Canceled);
      }
      break;
    case ActionType::Button:
      // A light pull starts without pressing: 0.3 gives Started, 0.6 then performs, and a fall to
      // 0.3 cancels. If the pull never reaches 0.5, the cancel comes at 0.
      if (pressed_ && !wasPressed) {
        if (phase_ == ActionPhase::Waiting) {
          phase_ = ActionPhase::Started;
          if (!Fire(started, ActionPhase::Started)) return;
        }
        phase_ = ActionPhase::Performed;
        performedFrame_ = frame;
        Fire(performed, ActionPhase::Performed);
      } else if (!pressed_ && (wasPressed || (phase_ == ActionPhase::Started && bestMag == 0))) {
        phase_ = ActionPhase::Waiting;
        Fire(canceled, ActionPhase::Canceled);
      } else if (!pressed_ && bestMag > 0 && phase_ == ActionPhase::Waiting) {
        phase_ = ActionPhase::Started;
        Fire(started, ActionPhase::Started);
      }
      break;
    case ActionType::PassThrough:
      // Every change is performed, a return to rest included; there is no start or cancel.
      if (old != value_) {
        phase_ = bestMag > 0 ? ActionPhase::Performed : ActionPhase::Waiting;
        performedFrame_ = frame;
        Fire(performed, ActionPhase::Performed);
      }
      break;
  }
}

}  // namespace fd
