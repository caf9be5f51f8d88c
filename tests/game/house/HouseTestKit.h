#pragma once
// A headless world for the house fixtures, and a short silent clip whose playing flag shows
// when a fixture sounded.
#include <memory>

#include "house/RegisterHouse.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Scene.h"
#include "platform/physics/Physics.h"
#include "tests/support/TestWorld.h"

namespace house_test {

inline void InstallHouseWorld(fd::Engine& e) {
  RegisterHouseComponents(fd::Types());
  fd::InstallPhysics(e);
  fd::InstallAudio(e, fd::AudioOptions{.enabled = false});
}

/// 0.2 s of silence: over well before the next toggle can be taken.
inline fd::SoundClip ShortClip() {
  auto data = std::make_shared<fd::ClipData>();
  data->name = "test/house-click";
  data->samples.assign(static_cast<std::size_t>(data->sampleRate / 5), 0);
  return fd::SoundClip::FromData(data);
}

/// A source on o that plays the short clip.
inline fd::SoundSource* AddSound(fd::SceneObject* o) {
  auto* s = o->AddComponent<fd::SoundSource>();
  s->clip = ShortClip();
  return s;
}

}  // namespace house_test
