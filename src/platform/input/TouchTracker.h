#pragma once
// Turns finger events into the touch screen's fixed slot list, one frame at a time. A finger
// keeps its slot from down to up; a lifted slot keeps its last position.
#include <array>
#include <cstdint>

#include "platform/input/DeviceStates.h"
#include "platform/input/VirtualDevices.h"

namespace fd {

class TouchTracker {
 public:
  /// Fingers from different sources never share a slot, even with equal ids.
  enum class Source : std::uint8_t { Physical, Virtual };

  /// Starts a new frame: ended slots free up, deltas return to zero, resting fingers turn
  /// Stationary, and lifts held back from the previous frame take effect.
  void BeginFrame();
  /// Applies one event to the current frame.
  void Apply(Source source, const TouchEvent& e);
  /// Lifts every finger of a source (focus loss, a device going away).
  void CancelAll(Source source);

  const std::array<TouchSlot, kTouchSlotCount>& slots() const { return slots_; }

 private:
  int Find(Source source, std::int64_t fingerId) const;

  std::array<TouchSlot, kTouchSlotCount> slots_;
  std::array<Source, kTouchSlotCount> sources_{};
  // A finger that went down and up within one frame shows as Began, and as Ended one frame later.
  std::array<bool, kTouchSlotCount> liftNextFrame_{};
};

}  // namespace fd
