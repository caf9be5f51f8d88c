/*
 * Ties each component type to the name string under which the registry will know it.
 */
#include "interaction/RegisterInteraction.h"

#include "interaction/InteractiveScript.h"
#include "interaction/ObjectInteractive.h"

void RegisterInteractionComponents(fd::TypeRegistry& registry) {
  registry.Register<ObjectInteractive>("ObjectInteractive");
  registry.Register<InteractiveScript>("InteractiveScript");
}
