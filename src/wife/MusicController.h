#pragma once
// MusicController: loops the chase music while the Wife chases, and stops it at a catch.
#include "platform/audio/SoundSource.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class MusicController : public fd::Component {
 public:
  fd::Handle<fd::SoundSource> audioSource;
  /// The first live controller; a later one leaves it alone.
  static inline fd::Handle<MusicController> instance;

  void Awake() override;
  void Start() override;
  void Update() override;
  /// Starts the music unless it is playing already.
  void PlayFollowSound();
  void StopFollowSound();

  static void Describe(fd::TypeBuilder<MusicController>& t) {
    t.Op("PlayFollowSound", &MusicController::PlayFollowSound);
    t.Op("StopFollowSound", &MusicController::StopFollowSound);
  }
};
