#pragma once
// PlayerAnimation: drives the player's body through the parameters "Move" (int) and "Fall"
// (bool). Callers reach it through instance, which the newest one always takes.
#include "platform/anim/AnimationController.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class PlayerAnimation : public fd::Component {
 public:
  /// The live body animation; set on creation, before any first frame.
  static inline fd::Handle<PlayerAnimation> instance;

  fd::Handle<fd::AnimationController> anim;

  void Awake() override;
  /// "Move": 1 while walking, 0 when standing or frozen.
  void Move(int _value);
  /// "Fall": true while the caught player falls.
  void WasGot(bool _value);

  static void Describe(fd::TypeBuilder<PlayerAnimation>& t) { t.Field("anim", &PlayerAnimation::anim); }
};
