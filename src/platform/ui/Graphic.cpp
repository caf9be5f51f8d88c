/*
 * Runs the fade multiplier: CrossFadeAlpha records the start, goal and clock, and AdvanceFade
 * interpolates linearly until the goal is reached; a zero fadeDuration_ means no fade is running.
 */
#include "platform/ui/Graphic.h"

namespace fd {

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
  alpha = Clamp01(alpha);
  // Written as a negation so that a NaN duration also sets the alpha at once.
  if (!(duration > 0.0f)) {
    fadeAlpha_ = fadeFrom_ = fadeTo_ = alpha;
    fadeDuration_ = 0;
    return;
  }
  // Starting from the current value lets a new fade interrupt a running one without a jump.
  fadeFrom_ = fadeAlpha_;
  fadeTo_ = alpha;
  fadeElapsed_ = 0;
  fadeDuration_ = duration;
  fadeUnscaled_ = ignoreTimeScale;
}

void Graphic::AdvanceFade(float deltaTime, float unscaledDeltaTime) {
  if (fadeDuration_ <= 0) return;
  fadeElapsed_ += fadeUnscaled_ ? unscaledDeltaTime : deltaTime;
  float t = fadeElapsed_ / fadeDuration_;
  if (t >= 1.0f) {
    fadeAlpha_ = fadeTo_;
    fadeDuration_ = 0;
    return;
  }
  fadeAlpha_ = fadeFrom_ + (fadeTo_ - fadeFrom_) * t;
}

}  // namespace fd
