#pragma once
// EventTrigger: pointer press and release on an element as scene events, so scene data (or
// code, through AddListener) can react to them.
#include "platform/core/SceneEvent.h"
#include "platform/ui/PointerHandler.h"

namespace fd {

class EventTrigger : public Component, public PointerHandler {
 public:
  SceneEvent onPointerDown;
  SceneEvent onPointerUp;
  SceneEvent onPointerClick;

  static void Describe(TypeBuilder<EventTrigger>& t) {
    t.Field("onPointerDown", &EventTrigger::onPointerDown);
    t.Field("onPointerUp", &EventTrigger::onPointerUp);
    t.Field("onPointerClick", &EventTrigger::onPointerClick);
  }

  void OnPointerDown(const PointerEvent&) override { onPointerDown.Invoke(); }
  void OnPointerUp(const PointerEvent&) override { onPointerUp.Invoke(); }
  void OnPointerClick(const PointerEvent&) override { onPointerClick.Invoke(); }
};

}  // namespace fd
