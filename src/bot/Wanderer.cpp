/*
 * Holds one randomly drawn action for a countdown of frames, then lets go of everything and draws
 * the next. The countdown starts at 0, so the first Step already chooses.
 */
#include "bot/Wanderer.h"

namespace bot {

void Wanderer::Step(fd::VirtualDevices& v) {
  using fd::Key;
  if (--left_ > 0) {
    if (turning_) v.MoveMouse({turn_, 0});
    return;
  }
  v.ReleaseAll();
  left_ = 30 + static_cast<int>(rng_.Below(90));
  turning_ = false;
  switch (rng_.Below(10)) {
    case 0: case 1: case 2: case 3: v.PressKey(Key::W); break;
    case 4: turning_ = true; turn_ = (rng_.Below(2) ? 1.0f : -1.0f) * (2.0f + rng_.Below(8)); v.PressKey(Key::W); break;
    case 5: turning_ = true; turn_ = (rng_.Below(2) ? 1.0f : -1.0f) * (4.0f + rng_.Below(8)); break;
    case 6: v.PressKey(Key::Space); left_ = 2; break;
    // With 2 the key stays down through the next Step and is released by the one after, which
    // makes it a tap.
    case 7: v.PressKey(Key::E); left_ = 2; break;
    case 8: v.PressKey(Key::LeftCtrl); left_ = 2; break;
    default: v.PressKey(rng_.Below(2) ? Key::A : Key::D); break;
  }
}

}  // namespace bot
