#pragma once
// Graphic: the base of everything a canvas draws (Image, Text). Its colour is tinted by the
// element's selectable state and multiplied by a fade alpha and every canvas group above it.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/ui/RectTransform.h"

namespace fd {

class UiPainter;

class Graphic : public Component {
 public:
  Rgba color;
  /// Pointers stop on this graphic (and reach the nearest element above it that handles them).
  bool raycastTarget = true;

  static void Describe(TypeBuilder<Graphic>& t) {
    t.Field("color", &Graphic::color);
    t.Field("raycastTarget", &Graphic::raycastTarget);
  }

  /// Fades the extra alpha multiplier to alpha over duration seconds of the game clock (or of
  /// real time when ignoreTimeScale); a duration of 0 or less sets it at once.
  void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale = false);
  /// The fade multiplier now (1 unless faded).
  float fadeAlpha() const { return fadeAlpha_; }
  /// True while a fade is running.
  bool fading() const { return fadeDuration_ > 0; }
  /// Advances the fade; the UI system calls it once per frame for graphics it lays out.
  void AdvanceFade(float deltaTime, float unscaledDeltaTime);

  /// The selectable state's colour (a control sets it on its target graphic every frame).
  void SetTint(Rgba tint) { tint_ = tint; }
  Rgba tint() const { return tint_; }

  /// Draws the graphic inside rect with the final colour; the painter is placed on the element.
  virtual void Paint(UiPainter& painter, const UiRect& rect, Rgba finalColor) = 0;

 private:
  Rgba tint_;
  float fadeAlpha_ = 1.0f;
  float fadeFrom_ = 1.0f, fadeTo_ = 1.0f;
  float fadeElapsed_ = 0, fadeDuration_ = 0;
  bool fadeUnscaled_ = false;
};

}  // namespace fd
