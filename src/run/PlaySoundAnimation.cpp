/*
 * Plays the clip through the linked source, or nothing without one.
 */
#include "run/PlaySoundAnimation.h"

void PlaySoundAnimation::PlaySound() {
  if (fd::SoundSource* s = audioSource.Get()) s->PlayOneShot(clip);
}
