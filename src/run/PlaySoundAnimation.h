#pragma once
// PlaySoundAnimation: lets animation and timeline events play a sound.
#include "platform/audio/SoundClip.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class PlaySoundAnimation : public fd::Component {
 public:
  fd::Handle<fd::SoundSource> audioSource;
  fd::SoundClip clip;

  /// Plays clip once on audioSource.
  void PlaySound();

  static void Describe(fd::TypeBuilder<PlaySoundAnimation>& t) {
    t.Field("audioSource", &PlaySoundAnimation::audioSource);
    t.Field("clip", &PlaySoundAnimation::clip);
    t.Op("PlaySound", &PlaySoundAnimation::PlaySound);
  }
};
