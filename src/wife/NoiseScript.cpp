/*
 * Turns the player's step into a sound and a new target for the Wife. canCheck disarms the spot on
 * entry and the delayed EnableInteract arms it again, so stepping back in before then does
 * nothing.
 */
#include "wife/NoiseScript.h"

#include "names/Names.h"
#include "platform/physics/Collider.h"
#include "wife/WifeIA.h"

void NoiseScript::Start() {
  pointNoise = gameObject().GetChild(0);
  audioSource = gameObject().GetComponent<fd::SoundSource>();
  if (fd::SoundSource* s = audioSource.Get()) {
    s->spatialBlend = 1.0f;
    s->minDistance = 1.8f;
    s->maxDistance = 3.0f;
    s->rolloff = fd::SoundRolloff::Logarithmic;
  }
}

void NoiseScript::OnTriggerEnter(fd::Collider& other) {
  WifeIA* wife = WifeIA::instance.Get();
  // During a chase the spot stays silent and armed.
  if (!canCheck || !wife || wife->isFollowingPlayer || other.gameObject().tag != fd::names::tag::kPlayer) return;
  canCheck = false;
  // SetTarget also ends any pause or search she is in, so she sets off without finishing it.
  wife->SetTarget(pointNoise.Get());
  if (fd::SoundSource* s = audioSource.Get()) s->Play();
  Invoke(fd::names::invoke::kEnableInteract, timerEnable);
}

void NoiseScript::EnableInteract() { canCheck = true; }
