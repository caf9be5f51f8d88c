#pragma once
// CheckDoorWife: a volume at a room door. The Wife reaching the closed door opens it, stands
// while it swings and walks on a second later; at a locked one she turns back, once a visit.
#include "house/DoorScript.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class CheckDoorWife : public fd::Component {
 public:
  fd::Handle<DoorScript> doorScript;
  bool canCheck = false;

  void Start() override;
  void OnTriggerStay(fd::Collider& other) override;
  void OnTriggerExit(fd::Collider& other) override;
  /// Lets her walk on unless she caught the player meanwhile; the delayed call "BackMove".
  void BackMove();

  static void Describe(fd::TypeBuilder<CheckDoorWife>& t) {
    t.Field("doorScript", &CheckDoorWife::doorScript);
    t.Op("BackMove", &CheckDoorWife::BackMove);
  }
};
