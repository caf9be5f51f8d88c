#pragma once
// MusicController: loops the chase music while the Wife chases, and stops it at a catch. The
// music fades in when it starts and out when it stops (over fadeSeconds), so a chase never
// begins or ends on a hard cut; the moments it starts and stops are unchanged.
#include "platform/audio/SoundSource.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class MusicController : public fd::Component {
 public:
  fd::Handle<fd::SoundSource> audioSource;
  /// Length of the fade in and out; 0 starts and stops at full volume.
  float fadeSeconds = 0.35f;
  /// The first live controller; a later one leaves it alone.
  static inline fd::Handle<MusicController> instance;

  void Awake() override;
  void Start() override;
  void Update() override;
  /// Starts the music unless it is playing already (a fading-out chase fades back in).
  void PlayFollowSound();
  /// Fades the music out and then stops it.
  void StopFollowSound();
  /// Whether the music is on, or fading in: false from the moment it is asked to stop.
  bool isOn() const { return on_; }

  static void Describe(fd::TypeBuilder<MusicController>& t) {
    t.Field("fadeSeconds", &MusicController::fadeSeconds);
    t.Op("PlayFollowSound", &MusicController::PlayFollowSound);
    t.Op("StopFollowSound", &MusicController::StopFollowSound);
  }

 private:
  float fullVolume_ = 1.0f;
  bool on_ = false;
};
