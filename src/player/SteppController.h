#pragma once
// SteppController: plays a random footstep when the walk animation's footfall event asks.
#include <vector>

#include "platform/audio/SoundClip.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class SteppController : public fd::Component {
 public:
  std::vector<fd::SoundClip> clipsWallk;
  fd::Handle<fd::SoundSource> sound;

  void Start() override;
  /// Plays one clip of clipsWallk, picked uniformly, once on sound; steps may overlap.
  void PlayStepp();

  static void Describe(fd::TypeBuilder<SteppController>& t) {
    t.Field("clipsWallk", &SteppController::clipsWallk);
    t.Op("PlayStepp", &SteppController::PlayStepp);
  }
};
