/*
 * Works out how many pixels a canvas unit covers, and keeps the canvas registered with its scene's
 * UI system only while it is enabled.
 */
#include "platform/ui/Canvas.h"

#include <cmath>

#include "platform/core/Scene.h"
#include "platform/ui/UiSystem.h"

namespace fd {

void Canvas::Describe(TypeBuilder<Canvas>& t) {
  t.Field("renderMode", &Canvas::renderMode);
  t.Field("sortOrder", &Canvas::sortOrder);
  t.Field("scaleMode", &Canvas::scaleMode);
  t.Field("referenceResolution", &Canvas::referenceResolution);
  t.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
  t.Field("scaleFactor", &Canvas::scaleFactor);
}

float Canvas::ScaleFor(int width, int height, float dpi) const {
  float s = scaleFactor > 0 ? scaleFactor : 1.0f;
  switch (scaleMode) {
    case CanvasScaleMode::ConstantPixelSize:
      return s;
    case CanvasScaleMode::ConstantPhysicalSize:
      // At 96 dpi, also assumed when the dpi is unknown, a factor of 1 gives 96 / 160 = 0.6 pixels
      // per unit.
      return s * (dpi > 0 ? dpi : 96.0f) / 160.0f;
    case CanvasScaleMode::ScaleWithScreenSize: {
      if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return s;
      // Blend in log space, so a screen twice as wide and half as tall scales by exactly 1.
      float lw = std::log2(static_cast<float>(width) / referenceResolution.x);
      float lh = std::log2(static_cast<float>(height) / referenceResolution.y);
      // For a 1920x1080 reference on a 3840x1080 screen, lw is 1 and lh is 0, so a match of 0.5
      // gives 2^0.5, about 1.41.
      float m = Clamp01(matchWidthOrHeight);
      return std::exp2(lw + (lh - lw) * m);
    }
  }
  return s;
}

void Canvas::Awake() {
  static std::uint64_t next = 0;
  // Counting starts at 1, so 0 means the canvas has not been awakened.
  serial_ = ++next;
}

void Canvas::OnEnable() {
  if (UiSystem* ui = scene().System<UiSystem>()) ui->AddCanvas(*this);
}

void Canvas::OnDisable() {
  if (UiSystem* ui = scene().System<UiSystem>()) ui->RemoveCanvas(*this);
}

}  // namespace fd
