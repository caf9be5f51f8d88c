/*
 * Computes where a UI element lies from its anchors, pivot and offsets, and keeps the result for
 * others to read. Layout takes the parent's rectangle around the parent's pivot and yields a
 * position and a rectangle around the element's own pivot, so a parent has to be laid out before
 * its children. Canvas roots use SetRootRect instead, and SetScreen stores the screen corners
 * separately.
 */
#include "platform/ui/RectTransform.h"

namespace fd {

void RectTransform::Describe(TypeBuilder<RectTransform>& t) {
  t.Field("anchorMin", &RectTransform::anchorMin);
  t.Field("anchorMax", &RectTransform::anchorMax);
  t.Field("pivot", &RectTransform::pivot);
  t.Field("anchoredPosition", &RectTransform::anchoredPosition);
  t.Field("sizeDelta", &RectTransform::sizeDelta);
}

// Solves the sum in Layout for the offset, so the next Layout puts the pivot at the same point as
// long as the parent, anchors and pivot are unchanged.
void RectTransform::SetLocalPosition(Vec3 p) {
  // The anchor box of the last layout is the reference; before any layout it is the parent's pivot.
  anchoredPosition = Vec2(p.x, p.y) - anchorReference_;
  localPosition_ = {p.x, p.y};
}

void RectTransform::Layout(const UiRect& parent) {
  float pw = parent.width(), ph = parent.height();
  Vec2 aMin{parent.xMin + anchorMin.x * pw, parent.yMin + anchorMin.y * ph};
  Vec2 aMax{parent.xMin + anchorMax.x * pw, parent.yMin + anchorMax.y * ph};
  // In a parent from -100 to 100, anchors 0 and 1 span 200; a sizeDelta of -20 leaves 180, and a
  // pivot of 0.5 then gives a rect from -90 to 90.
  Vec2 size{aMax.x - aMin.x + sizeDelta.x, aMax.y - aMin.y + sizeDelta.y};
  anchorReference_ = {aMin.x + (aMax.x - aMin.x) * pivot.x, aMin.y + (aMax.y - aMin.y) * pivot.y};
  localPosition_ = anchorReference_ + anchoredPosition;
  rect_ = {-pivot.x * size.x, -pivot.y * size.y, (1.0f - pivot.x) * size.x, (1.0f - pivot.y) * size.y};
  laidOut_ = true;
}

void RectTransform::SetRootRect(float width, float height) {
  anchorReference_ = {};
  localPosition_ = {};
  rect_ = {-pivot.x * width, -pivot.y * height, (1.0f - pivot.x) * width, (1.0f - pivot.y) * height};
  laidOut_ = true;
}

void RectTransform::SetScreen(const std::array<Vec2, 4>& corners, float pixelsPerUnit) {
  screenCorners_ = corners;
  pixelsPerUnit_ = pixelsPerUnit;
}

}  // namespace fd
