#pragma once
// Pointer events on UI elements, from the mouse or a finger. A component that also derives
// from PointerHandler receives them for its element (and for graphics below it that have no
// handler of their own). This is the C++ way to listen; EventTrigger is the scene-data way.
#include <cstdint>

#include "platform/core/Math.h"

namespace fd {

struct PointerEvent {
  static constexpr std::int64_t kMouse = -1;
  std::int64_t pointerId = kMouse;  ///< kMouse, or the finger id of a touch
  bool touch = false;
  Vec2 position;       ///< screen pixels, origin top-left
  Vec2 pressPosition;  ///< where this pointer went down
  Vec2 delta;          ///< motion since the previous event of this pointer, pixels
};

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  /// The pointer went down on this element.
  virtual void OnPointerDown(const PointerEvent& /*e*/) {}
  /// A pointer that went down on this element moved (sent every frame it is held).
  virtual void OnDrag(const PointerEvent& /*e*/) {}
  /// A pointer that went down on this element went up, wherever it is now.
  virtual void OnPointerUp(const PointerEvent& /*e*/) {}
  /// Down and up on this same element.
  virtual void OnPointerClick(const PointerEvent& /*e*/) {}
};

}  // namespace fd
