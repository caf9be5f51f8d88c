#pragma once
// What the player's capsule calls on a "Trap" object it walks into. The floor trap implements
// it next to fd::Component, so the player folder needs no link to the trap's folder.
#include "platform/core/Math.h"

class TrapContact {
 public:
  virtual ~TrapContact() = default;
  /// The player's capsule touched this trap; forceDirection is the player's world position.
  virtual void CloseTrap(fd::Vec3 forceDirection) = 0;
};
