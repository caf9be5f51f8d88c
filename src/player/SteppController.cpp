/*
 * Finds the object's SoundSource at start and plays a random clip on it per call.
 */
#include "player/SteppController.h"

#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"

void SteppController::Start() { sound = gameObject().GetComponent<fd::SoundSource>(); }

void SteppController::PlayStepp() {
  // An empty list leaves no index to draw, so the step is silent.
  if (clipsWallk.empty() || !sound) return;
  int index = fd::Random::Range(0, static_cast<int>(clipsWallk.size()));
  sound->PlayOneShot(clipsWallk[static_cast<std::size_t>(index)]);
}
