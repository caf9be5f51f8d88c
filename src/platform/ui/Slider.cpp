/*
 * Keeps a value within a range and moves the anchors of a fill and a handle rectangle to match it.
 * Drags and range changes end in Set, which clamps, ignores an unchanged value, refreshes the
 * visuals and reports the change. Dragging works in screen pixels from the corners of the last
 * layout, so it does nothing until the track has been laid out. The pointer that started a drag
 * owns it until it goes up or the slider is disabled.
 */
#include "platform/ui/Slider.h"

#include <cmath>

#include "platform/core/SceneObject.h"

namespace fd {

void Slider::Describe(TypeBuilder<Slider>& t) {
  t.Inherit<Selectable>();
  t.Field("fillRect", &Slider::fillRect);
  t.Field("handleRect", &Slider::handleRect);
  t.Field("direction", &Slider::direction);
  t.Field("minValue", &Slider::minValue_);
  t.Field("maxValue", &Slider::maxValue_);
  t.Field("wholeNumbers", &Slider::wholeNumbers_);
  t.Field("value", &Slider::value_);
  t.Field("onValueChanged", &Slider::onValueChanged);
  t.Op("SetValue", &Slider::SetValue);
}

float Slider::Clamped(float v) const {
  // An inverted range collapses to its minimum: with minimum 5 and maximum 3 the result is 5.
  float lo = minValue_, hi = maxValue_ < minValue_ ? minValue_ : maxValue_;
  // Positive infinity also becomes the minimum, not the maximum.
  if (!std::isfinite(v)) v = lo;
  v = Clamp(v, lo, hi);
  if (wholeNumbers_) v = std::round(v);
  return v;
}

float Slider::normalizedValue() const {
  // Prevents a division by zero when the range is empty, and shows an inverted range as 0.
  if (maxValue_ <= minValue_) return 0.0f;
  return Clamp01((value_ - minValue_) / (maxValue_ - minValue_));
}

void Slider::Set(float v, bool notify) {
  v = Clamped(v);
  // The comparison comes after clamping, so dragging on past the end reports nothing more. The
  // value is stored before the callback runs, so a listener that sets the same value again stops
  // here instead of recursing.
  if (v == value_) return;
  value_ = v;
  RefreshVisuals();
  if (notify) onValueChanged.Invoke(Arg(v));
}

void Slider::SetMinValue(float v) {
  if (v == minValue_ || !std::isfinite(v)) return;
  minValue_ = v;
  // The old value is clamped to the new range and reported if it moves: value 2 becomes 4 when the
  // minimum rises to 4.
  Set(value_, true);
  // Set returns early when the value still fits, but its fraction of the range has changed, so the
  // fill and handle need this refresh. SetMaxValue does the same.
  RefreshVisuals();
}

void Slider::SetMaxValue(float v) {
  if (v == maxValue_ || !std::isfinite(v)) return;
  maxValue_ = v;
  Set(value_, true);
  RefreshVisuals();
}

void Slider::SetWholeNumbers(bool on) {
  if (on == wholeNumbers_) return;
  wholeNumbers_ = on;
  Set(value_, true);
}

void Slider::SetNormalizedValue(float n) { Set(minValue_ + (maxValue_ - minValue_) * Clamp01(n), true); }

void Slider::Awake() {
  // Scene data may hold a value outside its range; bring it in without reporting.
  value_ = Clamped(value_);
}

void Slider::RefreshVisuals() {
  Selectable::RefreshVisuals();
  float n = normalizedValue();
  bool horizontal = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
  bool reverse = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  int axis = horizontal ? 0 : 1;
  auto set = [](Vec2& v, int a, float x) { (a == 0 ? v.x : v.y) = x; };
  // With n = 0.25 the fill spans anchors 0 to 0.25, or 0.75 to 1 when reversed. The size itself
  // changes at the next Layout.
  if (RectTransform* fill = fillRect.Get()) {
    Vec2 lo = fill->anchorMin, hi = fill->anchorMax;
    set(lo, axis, reverse ? 1.0f - n : 0.0f);
    set(hi, axis, reverse ? 1.0f : n);
    // The cross axis spans the whole track.
    set(lo, 1 - axis, 0.0f);
    set(hi, 1 - axis, 1.0f);
    fill->anchorMin = lo;
    fill->anchorMax = hi;
  }
  if (RectTransform* handle = handleRect.Get()) {
    // Both anchors get the same point, so along the slider's axis the handle's size is just its
    // sizeDelta.
    float at = reverse ? 1.0f - n : n;
    Vec2 lo = handle->anchorMin, hi = handle->anchorMax;
    set(lo, axis, at);
    set(hi, axis, at);
    set(lo, 1 - axis, 0.0f);
    set(hi, 1 - axis, 1.0f);
    handle->anchorMin = lo;
    handle->anchorMax = hi;
  }
}

const RectTransform* Slider::Track() const {
  // The handle's parent is preferred because the handle's anchors are fractions of that rectangle.
  // The fill's parent comes next, then the slider's own rectangle.
  for (const RectTransform* r : {handleRect.Get(), fillRect.Get()})
    if (r && r->gameObject().parent())
      if (auto* t = r->gameObject().parent()->GetComponent<RectTransform>()) return t;
  return gameObject().GetComponent<RectTransform>();
}

void Slider::DragTo(Vec2 p) {
  const RectTransform* track = Track();
  if (!track || !track->laidOut()) return;
  const auto& c = track->screenCorners();  // bottom-left, top-left, top-right, bottom-right
  bool horizontal = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
  // The points a and b are the middles of the track's two ends, left to right or bottom to top.
  // Measuring along the line between them also works for a rotated track.
  Vec2 a = horizontal ? (c[0] + c[1]) * 0.5f : (c[0] + c[3]) * 0.5f;
  Vec2 b = horizontal ? (c[2] + c[3]) * 0.5f : (c[1] + c[2]) * 0.5f;
  Vec2 ab = b - a;
  float len2 = ab.SqrLength();
  if (len2 <= 1e-6f) return;
  Vec2 q = p - grabOffset_ - a;
  // Projects the pointer onto the track as a fraction: 50 pixels along a track of 200 gives 50 *
  // 200 / 40000 = 0.25. Movement across the track has no effect.
  float n = Clamp01((q.x * ab.x + q.y * ab.y) / len2);
  if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) n = 1.0f - n;
  SetNormalizedValue(n);
}

void Slider::OnPointerDown(const PointerEvent& e) {
  Selectable::OnPointerDown(e);
  // A second pointer cannot take over a drag that is under way.
  if (!IsInteractable() || dragging_) return;
  dragging_ = e.pointerId;
  grabOffset_ = {};
  // A press on the handle keeps the handle where it is under the finger; a press on the
  // track jumps the value there.
  if (const RectTransform* h = handleRect.Get(); h && h->laidOut()) {
    const auto& c = h->screenCorners();
    // Corners 0 and 2 are diagonal. Screen y grows downwards, so the bottom-left corner normally
    // has the larger y and the pair has to be sorted.
    float x0 = std::fmin(c[0].x, c[2].x), x1 = std::fmax(c[0].x, c[2].x);
    float y0 = std::fmin(c[0].y, c[2].y), y1 = std::fmax(c[0].y, c[2].y);
    if (e.position.x >= x0 && e.position.x <= x1 && e.position.y >= y0 && e.position.y <= y1)
      grabOffset_ = e.position - (c[0] + c[2]) * 0.5f;
  }
  // Needs grabOffset_ set first: a press 6 pixels right of the handle's centre has those 6
  // subtracted in DragTo, so the value does not jump.
  DragTo(e.position);
}

void Slider::OnDrag(const PointerEvent& e) {
  if (dragging_ != e.pointerId || !IsInteractable()) return;
  DragTo(e.position);
}

void Slider::OnPointerUp(const PointerEvent& e) {
  Selectable::OnPointerUp(e);
  if (dragging_ == e.pointerId) dragging_.reset();
}

void Slider::OnDisable() {
  Selectable::OnDisable();
  dragging_.reset();
}

bool Slider::OnMoveStep(int dx, int dy) {
  int along = 0;
  switch (direction) {
    case SliderDirection::LeftToRight: along = dx; break;
    case SliderDirection::RightToLeft: along = -dx; break;
    case SliderDirection::BottomToTop: along = dy; break;
    case SliderDirection::TopToBottom: along = -dy; break;
  }
  // A press across the axis returns false and leaves the focus free to move. A press along it
  // counts as used even at the end of the range or when the slider is not interactable.
  if (along == 0) return false;
  if (IsInteractable()) {
    // A tenth of the range per press, so 0.5 for a range of 0 to 5.
    float step = wholeNumbers_ ? 1.0f : (maxValue_ - minValue_) * 0.1f;
    SetValue(value_ + static_cast<float>(along) * step);
  }
  return true;
}

}  // namespace fd
