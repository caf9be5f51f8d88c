/*
 * Exposes the wardrobe door's settings after those of ObjectInteractive; rotAxis, axisValue and
 * defaultRotation are left out because HingedDoor's Start computes them.
 */
#include "house/DoorArmario.h"

void DoorArmario::Describe(fd::TypeBuilder<DoorArmario>& t) {
  t.Inherit<ObjectInteractive>();
  t.Field("axis", &DoorArmario::axis);
  t.Field("timerRotation", &DoorArmario::timerRotation);
  t.Field("degreeRotation", &DoorArmario::degreeRotation);
  t.Field("isMax", &DoorArmario::isMax);
  t.Field("state", &DoorArmario::state);
  t.Field("isOpen", &DoorArmario::isOpen);
}
