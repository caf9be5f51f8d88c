/*
 * Divides the clock's frame count by its time and writes the result into the label on each Update,
 * shown or not, so F3 reveals a current figure. For example, 600 frames over 7 s give 85.7,
 * written as 85.
 */
#include "frontend/FPS.h"

#include <climits>
#include <cmath>

#include "platform/core/Clock.h"
#include "platform/core/GameOptions.h"
#include "platform/input/InputDevices.h"
#include "platform/ui/NumberFormat.h"
#include "platform/ui/Text.h"
#include "player/PlayerOptions.h"

int FPS::Figure(int frames, float seconds) {
  float q = static_cast<float>(frames) / seconds;
  // 0 / 0 lands here. This has to come before the range test, whose negated comparisons are true
  // for NaN and would return INT_MIN.
  if (std::isnan(q)) return 0;
  // Infinity, and any quotient past the int range, converts to the lowest int.
  if (!(q < 2147483648.0f) || !(q >= -2147483648.0f)) return INT_MIN;
  return static_cast<int>(std::trunc(q));
}

void FPS::Start() {
  shown_ = fd::GameOptions::Get().Flag(opt::kShowFps);
  if (fd::Text* t = text.Get()) t->SetEnabled(shown_);
}

void FPS::Update() {
  if (fd::InputDevices* in = fd::InputDevices::Get(); in && in->keyboard().WasPressedThisFrame(fd::Key::F3)) {
    shown_ = !shown_;
    if (fd::Text* t = text.Get()) t->SetEnabled(shown_);
  }
  const fd::Clock& c = fd::GameClock();
  frame = Figure(c.frameCount(), c.time());
  if (fd::Text* t = text.Get()) t->SetText("FPS: " + fd::format::Decimal(frame));
}
