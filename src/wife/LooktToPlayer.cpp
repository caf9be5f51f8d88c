/*
 * Moves lookValue in a straight line towards kMaxLook or 0, as canLook asks, and hands it to the
 * animation controller as the look-at weight in each inverse-kinematics pass. The hand's bones are
 * set in the same pass, and Start must have found the controller or the pass does nothing.
 */
#include "wife/LooktToPlayer.h"

#include <cmath>

#include "platform/anim/HumanBone.h"
#include "platform/core/Clock.h"
#include "platform/core/Singleton.h"

void LooktToPlayer::Awake() { fd::ClaimInstance(instance, *this, fd::SingletonRule::KeepFirst); }

void LooktToPlayer::Start() { animator = gameObject().GetComponent<fd::AnimationController>(); }

void LooktToPlayer::OnAnimatorIK(int) {
  fd::AnimationController* a = animator.Get();
  if (!a) return;
  const float goal = canLook ? kMaxLook : 0.0f;
  const float step = kFadeRate * fd::GameClock().deltaTime();
  float value = static_cast<float>(lookValue);
  // Landing on the goal within one step stops the weight from overshooting and swinging around it.
  // At 0.02 s a step is 0.1: from 0 the weight climbs to 0.7, then the remaining 0.05 is under a
  // step and it becomes 0.75.
  if (std::fabs(goal - value) <= step) {
    value = goal;
  } else {
    value += goal > value ? step : -step;
  }
  lookValue = value;
  a->SetLookAtWeight(value);
  if (fd::SceneObject* p = transformLookPoint.Get()) a->SetLookAtPosition(p->position());
  // The hand holds its pose on every pass, looking or not.
  if (fd::SceneObject* f = transFingers.Get()) {
    const fd::Quat q = f->localRotation().Normalized();
    for (fd::HumanBone b : {fd::HumanBone::RightRingDistal, fd::HumanBone::RightLittleDistal,
                            fd::HumanBone::RightRingIntermediate, fd::HumanBone::RightLittleIntermediate,
                            fd::HumanBone::RightMiddleIntermediate, fd::HumanBone::RightIndexIntermediate})
      a->SetBoneLocalRotation(b, q);
  }
  if (fd::SceneObject* d = transformDedao.Get())
    a->SetBoneLocalRotation(fd::HumanBone::RightThumbProximal, fd::Quat::Euler(d->localEulerAngles()));
}
