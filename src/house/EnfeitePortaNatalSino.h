#pragma once
// EnfeitePortaNatalSino: the bell ornament on a door; it rings a moment after the door shuts.
// A seasonal decoration: whether its object is on is scene data.
#include "platform/audio/SoundSource.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class EnfeitePortaNatalSino : public fd::Component {
 public:
  fd::Handle<fd::SoundSource> audioSource;

  static void Describe(fd::TypeBuilder<EnfeitePortaNatalSino>& t) {
    t.Op("PlaySoundSino", &EnfeitePortaNatalSino::PlaySoundSino);
  }

  void Start() override;
  /// Rings the bell 0.2 s from now.
  void PlaySoundSino();
};
