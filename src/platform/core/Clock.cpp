/*
 * Turns each real frame time into clamped, scaled time and a number of physics steps, carrying the
 * unused part of a step into the next frame.
 */
#include "platform/core/Clock.h"

#include <algorithm>
#include <cmath>

namespace fd {

Clock& GameClock() {
  static Clock clock;
  return clock;
}

void Clock::BeginFrame(float realSeconds) {
  if (!std::isfinite(realSeconds) || realSeconds < 0) realSeconds = 0;
  realSeconds = std::min(realSeconds, kMaximumDeltaTime);
  float scale = std::isfinite(timeScale) && timeScale > 0 ? timeScale : 0.0f;
  unscaledDeltaTime_ = realSeconds;
  deltaTime_ = realSeconds * scale;
  unscaledTime_ += realSeconds;
  time_ += deltaTime_;
  ++frameCount_;
  fixedAccumulator_ += deltaTime_;
  // Bounded: at most what the clamped frame can owe, even at a large time scale.
  constexpr int kMaxSteps = 16;
  // The small addend still counts a step that rounding left a hair short; the remainder may then
  // dip below zero, hence the clamp below.
  int steps = static_cast<int>((fixedAccumulator_ + 1e-9) / kFixedDeltaTime);
  if (steps > kMaxSteps) {
    steps = kMaxSteps;
    // At scale 4 a 0.25 s frame owes 50 steps: 16 run and the rest are dropped, not carried over.
    fixedAccumulator_ = 0;
  } else {
    fixedAccumulator_ -= steps * static_cast<double>(kFixedDeltaTime);
    if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;
  }
  fixedSteps_ = steps;
}

void Clock::Reset() { *this = Clock{}; }

}  // namespace fd
