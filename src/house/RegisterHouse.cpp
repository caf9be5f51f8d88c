/*
 * Enters the door, drawer, door-shut and bell components in the registry it is given, each under a
 * string equal to its class name.
 */
#include "house/RegisterHouse.h"

#include "house/CheckCloseDoor.h"
#include "house/DoorArmario.h"
#include "house/DoorScript.h"
#include "house/DrawerScript.h"
#include "house/EnfeitePortaNatalSino.h"

void RegisterHouseComponents(fd::TypeRegistry& registry) {
  registry.Register<DoorScript>("DoorScript");
  registry.Register<DoorArmario>("DoorArmario");
  registry.Register<DrawerScript>("DrawerScript");
  registry.Register<CheckCloseDoor>("CheckCloseDoor");
  registry.Register<EnfeitePortaNatalSino>("EnfeitePortaNatalSino");
}
