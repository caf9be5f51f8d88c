/*
 * Makes InputController known to the type registry by name.
 */
#include "player/RegisterInput.h"

#include "player/InputController.h"

void RegisterPlayerInputComponents(fd::TypeRegistry& registry) {
  registry.Register<InputController>("InputController");
}
