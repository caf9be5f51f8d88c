#include "house/DoorScript.h"

void DoorScript::Describe(fd::TypeBuilder<DoorScript>& t) {
  t.Inherit<ObjectInteractive>();
  t.Field("axis", &DoorScript::axis);
  t.Field("isLocked", &DoorScript::isLocked);
  t.Field("timerRotation", &DoorScript::timerRotation);
  t.Field("degreeRotation", &DoorScript::degreeRotation);
  t.Field("isMax", &DoorScript::isMax);
  t.Field("state", &DoorScript::state);
  t.Field("isOpen", &DoorScript::isOpen);
  t.Field("navMeshObstacle", &DoorScript::navMeshObstacle);
  t.Op("LockOrDeslock", &DoorScript::LockOrDeslock);
}

void DoorScript::OnToggleBegin() {
  // The hole follows the swinging leaf, so the Wife's paths avoid it while it moves.
  if (fd::NavObstacle* o = navMeshObstacle.Get()) {
    o->carving = true;
    o->carveOnlyStationary = false;
  }
}

void DoorScript::OnToggleEnd() {
  // A closed door carves nothing: her paths lead through it and she opens it on arrival.
  if (!isOpen)
    if (fd::NavObstacle* o = navMeshObstacle.Get()) o->carving = false;
}
