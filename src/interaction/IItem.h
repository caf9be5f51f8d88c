#pragma once
// IItem: a carryable item. The implementer is a component that also derives from this, so the
// interaction ray finds it on the hit collider's object.
#include <string>

class IItem {
 public:
  virtual ~IItem() = default;
  /// Takes the item into the player's hand.
  virtual void GetItem() = 0;
  /// The name written under the crosshair.
  virtual std::string GetNameItem() = 0;
};
