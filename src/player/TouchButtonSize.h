#pragma once
// TouchButtonSize: scales the on-screen controls under its object by the "touch_button_size"
// option (100 to 150 %): each child's size, its distance from the corner it is anchored to,
// and a stick's movement range, from what the scene gave them.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/ui/RectTransform.h"

class TouchButtonSize : public fd::Component {
 public:
  static void Describe(fd::TypeBuilder<TouchButtonSize>&) {}

  void Start() override;
  void OnDestroy() override;
  /// Scales every control to percent of its scene size.
  void Apply(float percent);

 private:
  struct Original {
    fd::Handle<fd::RectTransform> rect;
    fd::Vec2 size, position;
    float range = 0;
  };
  std::vector<Original> originals_;
};
