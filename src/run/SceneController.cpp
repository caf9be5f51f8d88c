#include "run/SceneController.h"

#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

void SceneController::ChangeScene(int index) {
  // A scene left from the pause screen must not start frozen.
  fd::GameClock().timeScale = 1.0f;
  if (fd::Engine* e = scene().engine()) e->LoadScene(index);
}
