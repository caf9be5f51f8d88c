#include "house/RegisterHouse.h"

#include "house/DoorArmario.h"
#include "house/DoorScript.h"
#include "house/DrawerScript.h"

void RegisterHouseComponents(fd::TypeRegistry& registry) {
  registry.Register<DoorScript>("DoorScript");
  registry.Register<DoorArmario>("DoorArmario");
  registry.Register<DrawerScript>("DrawerScript");
}
