#include "run/RegisterRun.h"

#include "platform/core/Log.h"
#include "run/DirectorController.h"
#include "run/DoorFrontEndGame.h"
#include "run/GameController.h"
#include "run/PlaySoundAnimation.h"
#include "run/SceneController.h"
#include "run/WakeUp.h"
#include "wife/RegisterWife.h"
#include "wife/WifeIA.h"

void RegisterRunComponents(fd::TypeRegistry& registry) {
  // The Wife's folder knows GameController only by name; these two hooks give her the
  // reference setting and the call into the game-over sequence.
  WifeIA::onCatch = [](GameController& g) { g._GameOver(); };
  WifeIA::describeGameController = [](fd::TypeBuilder<WifeIA>& t) {
    t.Field("gameController", &WifeIA::gameController);
  };
  if (const fd::TypeInfo* wife = registry.Find<WifeIA>(); wife && !wife->FindField("gameController"))
    fd::log::Error("WifeIA was registered before RegisterRunComponents: scene data cannot set her gameController");
  RegisterWifeComponents(registry);

  registry.Register<GameController>("GameController");
  registry.Register<SceneController>("SceneController");
  registry.Register<DoorFrontEndGame>("DoorFrontEndGame");
  registry.Register<DirectorController>("DirectorController");
  registry.Register<WakeUp>("WakeUp");
  registry.Register<PlaySoundAnimation>("PlaySoundAnimation");
}
