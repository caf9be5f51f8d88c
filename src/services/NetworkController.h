#pragma once
// NetworkController: a run needs the network. The first time it is gone, the player stops,
// the notice shows and the menu loads 5 s of game time later, whatever the network does then.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class InputController;
class PlayerController;

class NetworkController : public fd::Component {
 public:
  fd::Handle<fd::SceneObject> objUConection;
  fd::Handle<InputController> inputController;
  fd::Handle<PlayerController> playerController;
  bool canCheckInternet = true;

  void Update() override;

  static void Describe(fd::TypeBuilder<NetworkController>& t);

 private:
  fd::Sequence ReturnToMenu();
};
