#include "wife/CheckDoorWife.h"

#include "names/Names.h"
#include "platform/physics/Collider.h"
#include "wife/WayPoints.h"
#include "wife/WifeIA.h"

void CheckDoorWife::Start() { canCheck = true; }

void CheckDoorWife::OnTriggerStay(fd::Collider& other) {
  DoorScript* door = doorScript.Get();
  WifeIA* wife = WifeIA::instance.Get();
  if (!door || !wife || other.gameObject().tag != fd::names::tag::kWife) return;
  if (door->isLocked && canCheck) {
    // Turned back once per visit; her chase, if any, is left to her sight.
    canCheck = false;
    WayPoints* points = WayPoints::instance.Get();
    wife->SetTarget(points ? points->RandomWayPoint() : nullptr);
    return;
  }
  if (!canCheck || door->isOpen) return;
  door->Action();
  wife->StoppWife();
  // A door still within a second of its last toggle refuses; she waits and asks again.
  if (door->isOpen) {
    canCheck = false;
    Invoke(fd::names::invoke::kBackMove, 1.0f);
  }
}

void CheckDoorWife::OnTriggerExit(fd::Collider& other) {
  if (other.gameObject().tag == fd::names::tag::kWife) canCheck = true;
}

void CheckDoorWife::BackMove() {
  WifeIA* wife = WifeIA::instance.Get();
  if (wife && !wife->wasGot) wife->state = State::Wallk;
}
