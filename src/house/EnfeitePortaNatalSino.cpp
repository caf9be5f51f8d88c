/*
 * Start looks up the sound source on the same object and sets its range; PlaySoundSino then uses
 * it, and stays silent without one.
 */
#include "house/EnfeitePortaNatalSino.h"

#include "platform/core/SceneObject.h"

void EnfeitePortaNatalSino::Start() {
  audioSource = gameObject().GetComponent<fd::SoundSource>();
  if (fd::SoundSource* s = audioSource.Get()) {
    s->spatialBlend = 1.0f;
    s->minDistance = 1.2f;
    s->maxDistance = 1.83f;
  }
}

void EnfeitePortaNatalSino::PlaySoundSino() {
  if (fd::SoundSource* s = audioSource.Get()) s->PlayDelayed(0.2f);
}
