#include "wife/MusicController.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Singleton.h"
#include "wife/WifeIA.h"

void MusicController::Awake() { fd::ClaimInstance(instance, *this, fd::SingletonRule::TakeIfFree); }

void MusicController::Start() {
  audioSource = gameObject().GetComponent<fd::SoundSource>();
  if (fd::SoundSource* s = audioSource.Get()) s->loop = true;
}

void MusicController::Update() {
  fd::SoundSource* s = audioSource.Get();
  WifeIA* wife = WifeIA::instance.Get();
  // A catch silences the chase even when nothing else stops it.
  if (s && s->isPlaying() && wife && wife->wasGot) s->Stop();
}

void MusicController::PlayFollowSound() {
  fd::SoundSource* s = audioSource.Get();
  if (s && !s->isPlaying()) s->Play();
}

void MusicController::StopFollowSound() {
  if (fd::SoundSource* s = audioSource.Get()) s->Stop();
}
