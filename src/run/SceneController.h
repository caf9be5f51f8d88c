#pragma once
// SceneController: the game's scene switcher, beside the run controller and on the end canvas.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class SceneController : public fd::Component {
 public:
  /// Sets the time scale to 1, then loads build index `index` in place of the open scene.
  void ChangeScene(int index);

  static void Describe(fd::TypeBuilder<SceneController>& t) { t.Op("ChangeScene", &SceneController::ChangeScene); }
};
