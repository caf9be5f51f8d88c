/*
 * Keeps a switch's state, its check graphic and its group in step. Code changes the state only in
 * Toggle::Set, which may refuse, stores the state, has the group switch the others off, and then
 * refreshes and reports. The group does that by calling back into each other toggle's setter; the
 * recursion ends there because those calls only switch off.
 */
#include "platform/ui/Toggle.h"

#include <algorithm>

namespace fd {

void Toggle::Describe(TypeBuilder<Toggle>& t) {
  t.Inherit<Selectable>();
  t.Field("isOn", &Toggle::isOn_);
  t.Field("group", &Toggle::group_);
  t.Field("graphic", &Toggle::graphic);
  t.Field("onValueChanged", &Toggle::onValueChanged);
  t.Op("SetIsOn", &Toggle::SetIsOn);
}

void Toggle::Awake() {
  if (ToggleGroup* g = group_.Get()) {
    g->RegisterToggle(*this);
    // Scene data may switch several on; the last one created wins, silently.
    if (isOn_) g->NotifyToggleOn(*this, false);
  }
  RefreshVisuals();
}

void Toggle::OnDestroy() {
  if (ToggleGroup* g = group_.Get()) g->UnregisterToggle(*this);
}

// Leaves the old group before joining the new one. Passing the current group again therefore moves
// the toggle to the end of its list, which matters to Start, where the first entry is preferred.
void Toggle::SetGroup(ToggleGroup* group) {
  if (ToggleGroup* old = group_.Get()) old->UnregisterToggle(*this);
  group_.Reset(group);
  if (!group) return;
  group->RegisterToggle(*this);
  if (isOn_) group->NotifyToggleOn(*this, true);
}

void Toggle::Set(bool on, bool notify) {
  if (on == isOn_) return;
  ToggleGroup* g = group_.Get();
  // The last toggle on in an exclusive group refuses to go off. Switching over still works because
  // the new toggle sets isOn_ before it notifies the group, so AnyOtherOn finds it when the
  // previous one is told to go off. Storing the state later would make the previous one refuse.
  if (!on && g && !g->allowSwitchOff && !g->AnyOtherOn(*this)) return;
  isOn_ = on;
  // The group switches the previous toggle off (and it reports) before this one reports on.
  if (on && g) g->NotifyToggleOn(*this, notify);
  RefreshVisuals();
  if (notify) onValueChanged.Invoke(Arg(on));
}

void Toggle::RefreshVisuals() {
  Selectable::RefreshVisuals();
  if (Graphic* check = graphic.Get()) check->CrossFadeAlpha(isOn_ ? 1.0f : 0.0f, 0.0f);
}

void Toggle::OnPointerClick(const PointerEvent&) {
  if (IsInteractable()) SetIsOn(!isOn_);
}

void Toggle::OnSubmit() {
  if (!IsInteractable()) return;
  FlashPressed();
  SetIsOn(!isOn_);
}

void ToggleGroup::RegisterToggle(Toggle& t) {
  for (const auto& h : toggles_)
    if (h.Get() == &t) return;
  toggles_.emplace_back(&t);
}

// Also drops the handles of toggles that no longer exist.
void ToggleGroup::UnregisterToggle(Toggle& t) {
  toggles_.erase(std::remove_if(toggles_.begin(), toggles_.end(),
                                [&](const Handle<Toggle>& h) { return !h || h.Get() == &t; }),
                 toggles_.end());
}

void ToggleGroup::NotifyToggleOn(Toggle& on, bool sendCallback) {
  // A copy: a listener may move toggles between groups.
  std::vector<Handle<Toggle>> list = toggles_;
  for (const auto& h : list) {
    Toggle* t = h.Get();
    if (!t || t == &on || !t->isOn()) continue;
    if (sendCallback) t->SetIsOn(false);
    else t->SetIsOnWithoutNotify(false);
  }
}

bool ToggleGroup::AnyTogglesOn() const {
  return std::any_of(toggles_.begin(), toggles_.end(), [](const Handle<Toggle>& h) { return h && h->isOn(); });
}

bool ToggleGroup::AnyOtherOn(const Toggle& except) const {
  return std::any_of(toggles_.begin(), toggles_.end(),
                     [&](const Handle<Toggle>& h) { return h && h.Get() != &except && h->isOn(); });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out;
  for (const auto& h : toggles_)
    if (h && h->isOn()) out.push_back(h.Get());
  return out;
}

// The flag is raised for the duration of the loop, since Set would otherwise refuse the last
// toggle on. Listeners called meanwhile see allowSwitchOff as true. The list is copied because
// they may also change the group's membership.
void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
  bool keep = allowSwitchOff;
  allowSwitchOff = true;
  std::vector<Handle<Toggle>> list = toggles_;
  for (const auto& h : list)
    if (Toggle* t = h.Get()) {
      if (sendCallback) t->SetIsOn(false);
      else t->SetIsOnWithoutNotify(false);
    }
  allowSwitchOff = keep;
}

void ToggleGroup::Start() {
  if (allowSwitchOff) return;
  std::vector<Toggle*> on = ActiveToggles();
  if (on.empty()) {
    for (const auto& h : toggles_)
      if (Toggle* t = h.Get()) {
        t->SetIsOn(true);
        break;
      }
  } else if (on.size() > 1) {
    // The earliest registered toggle that is on stays on, and the others report false.
    NotifyToggleOn(*on.front(), true);
  }
}

}  // namespace fd
