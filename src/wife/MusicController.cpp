/*
 * Separates what is asked from what is heard: the play and stop calls set on_, and Update moves
 * the source's volume towards the level on_ implies, stopping the source once it has faded to
 * zero. Start takes the source's own volume as the full level, so it must run before any fade
 * changes it.
 */
#include "wife/MusicController.h"

#include <algorithm>

#include "platform/core/Clock.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Singleton.h"
#include "wife/WifeIA.h"

void MusicController::Awake() { fd::ClaimInstance(instance, *this, fd::SingletonRule::TakeIfFree); }

void MusicController::Start() {
  audioSource = gameObject().GetComponent<fd::SoundSource>();
  if (fd::SoundSource* s = audioSource.Get()) {
    s->loop = true;
    fullVolume_ = s->volume;
  }
}

void MusicController::Update() {
  fd::SoundSource* s = audioSource.Get();
  if (!s) return;
  WifeIA* wife = WifeIA::instance.Get();
  // A catch silences the chase even when nothing else stops it.
  if (on_ && wife && wife->wasGot) StopFollowSound();
  if (!s->isPlaying()) return;
  float target = on_ ? fullVolume_ : 0.0f;
  // The step scales with fullVolume_, so a full fade lasts fadeSeconds at any level: 0.35 s with a
  // 0.07 s frame moves a fifth of it. A zero fadeSeconds covers the whole range at once and avoids
  // the division.
  float step = fadeSeconds > 0 ? fullVolume_ * fd::GameClock().deltaTime() / fadeSeconds : fullVolume_;
  s->volume = s->volume < target ? std::min(target, s->volume + step) : std::max(target, s->volume - step);
  if (!on_ && s->volume <= 0.0f) {
    s->Stop();
    s->volume = fullVolume_;
  }
}

void MusicController::PlayFollowSound() {
  fd::SoundSource* s = audioSource.Get();
  if (!s || (on_ && s->isPlaying())) return;
  on_ = true;
  if (s->isPlaying()) return;  // fading out: Update turns it back up
  s->volume = fadeSeconds > 0 ? 0.0f : fullVolume_;
  s->Play();
}

void MusicController::StopFollowSound() {
  on_ = false;
  fd::SoundSource* s = audioSource.Get();
  if (s && fadeSeconds <= 0) s->Stop();
}
