/*
 * Hands the registry three concrete components, each under a string that matches its class name
 * exactly.
 */
#include "interaction/RegisterItems.h"

#include "interaction/DropObject.h"
#include "interaction/HideScript.h"
#include "interaction/PickupItem.h"

void RegisterItemComponents(fd::TypeRegistry& registry) {
  registry.Register<PickupItem>("PickupItem");
  registry.Register<DropObject>("DropObject");
  registry.Register<HideScript>("HideScript");
}
