#pragma once
// Slider: a value in [minValue, maxValue] that a pointer drags. Every change of the value
// (by a pointer, by code, or by a new range) calls onValueChanged with the new value.
#include <optional>

#include "platform/core/SceneEvent.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEnumCodec.h"

namespace fd {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
inline constexpr std::pair<SliderDirection, const char*> kSliderDirectionNames[] = {
    {SliderDirection::LeftToRight, "LeftToRight"}, {SliderDirection::RightToLeft, "RightToLeft"},
    {SliderDirection::BottomToTop, "BottomToTop"}, {SliderDirection::TopToBottom, "TopToBottom"}};
template <>
struct Codec<SliderDirection> : EnumCodec<SliderDirection, kSliderDirectionNames> {};

class Slider : public Selectable {
 public:
  /// Stretched from the start of the track to the value.
  Handle<RectTransform> fillRect;
  /// Placed at the value; its parent's rectangle is the track a pointer drags along.
  Handle<RectTransform> handleRect;
  SliderDirection direction = SliderDirection::LeftToRight;
  /// Called with the new value (a float) after every change.
  SceneEvent onValueChanged;

  static void Describe(TypeBuilder<Slider>& t);

  float minValue() const { return minValue_; }
  float maxValue() const { return maxValue_; }
  bool wholeNumbers() const { return wholeNumbers_; }
  float value() const { return value_; }
  /// The value as a share of the range, 0 to 1.
  float normalizedValue() const;
  /// A new bound keeps the value inside the range (which may change it, and report it).
  void SetMinValue(float v);
  void SetMaxValue(float v);
  void SetWholeNumbers(bool on);
  /// Clamps (and rounds, with whole numbers); reports only a real change.
  void SetValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  void SetNormalizedValue(float n);

  void Awake() override;
  void RefreshVisuals() override;
  void OnPointerDown(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;
  void OnDisable() override;
  /// Keys and the pad step the value along the slider's direction: a whole number, or a tenth
  /// of the range.
  bool OnMoveStep(int dx, int dy) override;

 private:
  float Clamped(float v) const;
  void Set(float v, bool notify);
  void DragTo(Vec2 screen);
  const RectTransform* Track() const;

  float minValue_ = 0.0f;
  float maxValue_ = 1.0f;
  bool wholeNumbers_ = false;
  float value_ = 0.0f;
  std::optional<std::int64_t> dragging_;
  Vec2 grabOffset_;  // pointer minus handle centre when the press began on the handle
};

}  // namespace fd
