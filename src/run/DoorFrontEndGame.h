#pragma once
// DoorFrontEndGame: the front door. It refuses the escape until a scene event releases it,
// then starts the door ending.
#include "interaction/ObjectInteractive.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"

class GameController;

class DoorFrontEndGame : public ObjectInteractive {
 public:
  fd::Handle<GameController> gameController;

  /// Moves the door to the layer "Interactive" and enables this component.
  void SetLayerDoorEnd();
  /// On "InterrompePorta": "I can't escape."; on any other layer: the escape.
  void Action() override;
  /// Starts the front-door ending.
  void EscapeDoor();

  static void Describe(fd::TypeBuilder<DoorFrontEndGame>& t);
};
