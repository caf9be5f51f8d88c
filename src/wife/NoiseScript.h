#pragma once
// NoiseScript: a creaky spot on the floor. The player stepping in while the Wife is not
// chasing makes it sound and sends her to its first child; it rests for timerEnable seconds.
#include "platform/audio/SoundSource.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"

class NoiseScript : public fd::Component {
 public:
  float timerEnable = 4;
  fd::Handle<fd::SceneObject> pointNoise;
  bool canCheck = true;
  fd::Handle<fd::SoundSource> audioSource;

  void Start() override;
  void OnTriggerEnter(fd::Collider& other) override;
  /// Arms the spot again; the delayed call "EnableInteract".
  void EnableInteract();

  static void Describe(fd::TypeBuilder<NoiseScript>& t) {
    t.Field("timerEnable", &NoiseScript::timerEnable);
    t.Op("EnableInteract", &NoiseScript::EnableInteract);
  }
};
