/*
 * Drags a knob with one pointer and feeds its offset, scaled to a length of at most 1, to the
 * virtual gamepad's left stick. A press stores the pointer id and the press point, drags measure
 * from that point, and release or disabling puts the knob back at rest and sends a zero stick.
 */
#include "platform/ui/OnScreenStick.h"

#include "platform/core/SceneObject.h"
#include "platform/input/InputDevices.h"
#include "platform/ui/RectTransform.h"

namespace fd {

void OnScreenStick::Start() {
  if (auto* rt = gameObject().GetComponent<RectTransform>()) rest_ = rt->anchoredPosition;
  started_ = true;
}

void OnScreenStick::Write(Vec2 v) {
  value_ = v;
  if (InputDevices* in = InputDevices::Get()) in->virtualDevices().SetLeftStick(v);
}

void OnScreenStick::Release() {
  if (!pointer_) return;
  pointer_.reset();
  if (auto* rt = gameObject().GetComponent<RectTransform>()) rt->anchoredPosition = rest_;
  Write({});
}

void OnScreenStick::OnDisable() { Release(); }

void OnScreenStick::OnPointerDown(const PointerEvent& e) {
  if (pointer_) return;
  // The rest position has to be known before the first drag places the knob relative to it.
  if (!started_) Start();
  pointer_ = e.pointerId;
  press_ = e.position;
}

void OnScreenStick::OnDrag(const PointerEvent& e) {
  if (pointer_ != e.pointerId) return;
  auto* rt = gameObject().GetComponent<RectTransform>();
  float ppu = rt && rt->pixelsPerUnit() > 0 ? rt->pixelsPerUnit() : 1.0f;
  // Screen y grows downwards, canvas and stick y upwards.
  Vec2 d{(e.position.x - press_.x) / ppu, -(e.position.y - press_.y) / ppu};
  float range = movementRange > 0 ? movementRange : 1.0f;
  float len = d.Length();
  // Shortens the offset but keeps its direction: with a range of 50, a drag of (60, 80) has length
  // 100 and becomes (30, 40), which Write receives as (0.6, 0.8).
  if (len > range) d = d * (range / len);
  if (rt) rt->anchoredPosition = rest_ + d;
  Write(d / range);
}

void OnScreenStick::OnPointerUp(const PointerEvent& e) {
  if (pointer_ == e.pointerId) Release();
}

}  // namespace fd
