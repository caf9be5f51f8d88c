#pragma once
// RectTransform: where a UI element sits inside its parent's rectangle. Canvas units, y up:
// anchors (0, 0) are the parent's bottom-left corner and (1, 1) its top-right.
//
//   anchors span a box in the parent; size = that box's size + sizeDelta;
//   the pivot lands at the anchor box's pivot point + anchoredPosition.
#include <array>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace fd {

/// An axis-aligned rectangle in canvas units.
struct UiRect {
  float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  float width() const { return xMax - xMin; }
  float height() const { return yMax - yMin; }
  Vec2 center() const { return {(xMin + xMax) * 0.5f, (yMin + yMax) * 0.5f}; }
};

class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition;
  Vec2 sizeDelta{100.0f, 100.0f};

  static void Describe(TypeBuilder<RectTransform>& t);

  /// The pivot's position in the parent's space (relative to the parent's pivot) at the last layout.
  Vec3 localPosition() const { return {localPosition_.x, localPosition_.y, 0.0f}; }
  /// Moves the pivot to a point of the parent's space; (0, 0, 0) is the parent's pivot.
  void SetLocalPosition(Vec3 p);
  /// This element's rectangle around its own pivot at the last layout.
  const UiRect& rect() const { return rect_; }
  /// Screen pixels (origin top-left) of the corners bottom-left, top-left, top-right,
  /// bottom-right at the last layout.
  const std::array<Vec2, 4>& screenCorners() const { return screenCorners_; }
  /// Screen pixels per canvas unit at the last layout.
  float pixelsPerUnit() const { return pixelsPerUnit_; }
  /// True once the UI system has laid this element out.
  bool laidOut() const { return laidOut_; }

  /// Lays the element out inside parentRect (the parent's rectangle around its pivot).
  void Layout(const UiRect& parentRect);
  /// Sets the rectangle directly (canvas roots).
  void SetRootRect(float width, float height);
  /// Records where the corners ended up on screen.
  void SetScreen(const std::array<Vec2, 4>& corners, float pixelsPerUnit);

 private:
  Vec2 localPosition_;
  Vec2 anchorReference_;
  UiRect rect_;
  std::array<Vec2, 4> screenCorners_{};
  float pixelsPerUnit_ = 1.0f;
  bool laidOut_ = false;
};

}  // namespace fd
