#pragma once
// TriggerADS: a trigger volume in the house that shows one advertisement the first time the
// player walks into it, then removes itself.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class TriggerADS : public fd::Component {
 public:
  /// Cleared by the first entry of the player.
  bool canCheck = true;

  // Nothing here is scene data: the volume's place and size are its collider's.
  static void Describe(fd::TypeBuilder<TriggerADS>&) {}

  void OnTriggerEnter(fd::Collider& other) override;
};
