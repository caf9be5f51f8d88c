/*
 * Passes walking and falling states to the animation controller as named parameters; both setters
 * do nothing when the anim handle is empty.
 */
#include "player/PlayerAnimation.h"

#include "names/Names.h"
#include "platform/core/Singleton.h"

void PlayerAnimation::Awake() { fd::ClaimInstance(instance, *this, fd::SingletonRule::AlwaysTake); }

void PlayerAnimation::Move(int _value) {
  if (fd::AnimationController* a = anim.Get()) a->SetInteger(fd::names::anim::kMove, _value);
}

void PlayerAnimation::WasGot(bool _value) {
  if (fd::AnimationController* a = anim.Get()) a->SetBool(fd::names::anim::kFall, _value);
}
