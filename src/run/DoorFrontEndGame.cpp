/*
 * The door keeps no flag of its own: its object's layer is the lock, which SetLayerDoorEnd lifts
 * by changing the layer and Action reads at each use.
 */
#include "run/DoorFrontEndGame.h"

#include "interaction/InteractiveScript.h"
#include "names/Names.h"
#include "platform/core/Layers.h"
#include "platform/core/SceneObject.h"
#include "run/GameController.h"

void DoorFrontEndGame::Describe(fd::TypeBuilder<DoorFrontEndGame>& t) {
  t.Inherit<ObjectInteractive>();
  t.Field("gameController", &DoorFrontEndGame::gameController);
  t.Op("SetLayerDoorEnd", &DoorFrontEndGame::SetLayerDoorEnd);
  t.Op("EscapeDoor", &DoorFrontEndGame::EscapeDoor);
}

void DoorFrontEndGame::SetLayerDoorEnd() {
  gameObject().SetLayer(fd::Layers::NameToLayer(fd::names::layer::kInteractive));
  SetEnabled(true);
}

void DoorFrontEndGame::Action() {
  if (gameObject().layer() == fd::Layers::NameToLayer(fd::names::layer::kInterrompePorta)) {
    if (InteractiveScript* i = InteractiveScript::instance.Get()) i->ShowMessage("I can't escape.");
    return;
  }
  EscapeDoor();
}

// Registered as an operation too, so a call by name skips the layer check in Action.
void DoorFrontEndGame::EscapeDoor() {
  if (GameController* g = gameController.Get()) g->Escape();
}
