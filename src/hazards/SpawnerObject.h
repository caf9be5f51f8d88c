#pragma once
// SpawnerObject: on creation puts one scene object at one of its children, picked at random,
// then removes itself. color and range only mark the points for whoever edits the scene.
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"

class SpawnerObject : public fd::Component {
 public:
  fd::Rgba color;
  float range = 0;
  fd::Handle<fd::SceneObject> objectTransformSpawner;

  void Awake() override;

  static void Describe(fd::TypeBuilder<SpawnerObject>& t) {
    t.Field("color", &SpawnerObject::color);
    t.Field("range", &SpawnerObject::range);
    t.Field("objectTransformSpawner", &SpawnerObject::objectTransformSpawner);
  }
};
