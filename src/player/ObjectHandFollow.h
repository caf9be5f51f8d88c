#pragma once
// ObjectHandFollow: trails its object's position after a target with a smoothing lag.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"

class ObjectHandFollow : public fd::Component {
 public:
  fd::Handle<fd::SceneObject> target;
  float speed = 0;

  void Update() override;

  static void Describe(fd::TypeBuilder<ObjectHandFollow>& t) {
    t.Field("target", &ObjectHandFollow::target);
    t.Field("speed", &ObjectHandFollow::speed);
  }
};
