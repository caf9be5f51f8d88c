/*
 * Keeps up to a fixed number of fingers in slots, identified by source and finger id together.
 * BeginFrame must run before the frame's Apply calls, because it retires the phases they left
 * behind. A finger that lifts in the frame it landed stays Began, and its lift is parked in
 * liftNextFrame_ for the next BeginFrame.
 */
#include "platform/input/TouchTracker.h"

namespace fd {

void TouchTracker::BeginFrame() {
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    TouchSlot& s = slots_[i];
    s.delta = {};
    if (s.phase == TouchPhase::Ended || s.phase == TouchPhase::Canceled) {
      s.phase = TouchPhase::None;
      s.active = false;
    } else if (liftNextFrame_[i]) {
      liftNextFrame_[i] = false;
      s.phase = TouchPhase::Ended;
    } else if (s.active) {
      s.phase = TouchPhase::Stationary;
    }
  }
}

int TouchTracker::Find(Source source, std::int64_t fingerId) const {
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    const TouchSlot& s = slots_[i];
    // A slot waiting for its lift no longer matches, so a second tap with the same id in one frame
    // gets a slot of its own.
    if (s.active && sources_[i] == source && s.fingerId == fingerId && s.phase != TouchPhase::Ended &&
        !liftNextFrame_[i])
      return static_cast<int>(i);
  }
  return -1;
}

void TouchTracker::Apply(Source source, const TouchEvent& e) {
  if (e.kind == TouchEvent::Kind::Down) {
    if (Find(source, e.fingerId) >= 0) return;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      TouchSlot& s = slots_[i];
      if (s.phase != TouchPhase::None) continue;
      s = TouchSlot{e.fingerId, true, e.position, {}, TouchPhase::Began};
      sources_[i] = source;
      return;
    }
    return;  // more fingers than slots: the extra ones are not tracked
  }
  int i = Find(source, e.fingerId);
  if (i < 0) return;
  TouchSlot& s = slots_[static_cast<std::size_t>(i)];
  if (e.hasPosition) {
    s.delta += e.position - s.position;
    s.position = e.position;
  }
  if (e.kind == TouchEvent::Kind::Move) {
    // Began outlasts moves in the same frame, so the reader still sees the touch start; delta and
    // position are updated regardless.
    if (s.phase != TouchPhase::Began) s.phase = TouchPhase::Moved;
  } else if (s.phase == TouchPhase::Began) {
    liftNextFrame_[static_cast<std::size_t>(i)] = true;
  } else {
    s.phase = TouchPhase::Ended;
  }
}

void TouchTracker::CancelAll(Source source) {
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    TouchSlot& s = slots_[i];
    if (sources_[i] != source || !s.active || s.phase == TouchPhase::Ended) continue;
    s.phase = TouchPhase::Canceled;
    // Drops a parked lift, otherwise Ended could appear in a slot that was already canceled.
    liftNextFrame_[i] = false;
  }
}

}  // namespace fd
