#pragma once
// UIFlareLook: a marker on a world-space canvas, shown while the player is nearer than
// distance, its first child turned to look at a point 1.5 above the player.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

class UIFlareLook : public fd::Component {
 public:
  float distance = 0;
  fd::Handle<fd::SceneObject> playerTransform;
  fd::Handle<fd::Canvas> canvas;
  fd::Handle<fd::RectTransform> rectImage;

  void Start() override;
  void Update() override;

  static void Describe(fd::TypeBuilder<UIFlareLook>& t) { t.Field("distance", &UIFlareLook::distance); }

 private:
  void FindPlayer();
};
