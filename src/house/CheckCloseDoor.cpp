/*
 * Plays the shut sound, and rings the bell if its object is on, when a collider on the door-edge
 * layer enters the volume. Start prepares the sound and schedules SetCheck; contacts before that
 * are dropped, not kept for later.
 */
#include "house/CheckCloseDoor.h"

#include "names/Names.h"
#include "platform/core/Layers.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"

void CheckCloseDoor::Describe(fd::TypeBuilder<CheckCloseDoor>& t) {
  t.Field("enfeitePortaNatalSino", &CheckCloseDoor::enfeitePortaNatalSino);
  t.Op(std::string(fd::names::invoke::kSetCheck), &CheckCloseDoor::SetCheck);
}

void CheckCloseDoor::Start() {
  sound = gameObject().GetComponent<fd::SoundSource>();
  if (fd::SoundSource* s = sound.Get()) {
    // Fully positional sound, with a short range so that a shutting door is heard mainly from
    // close by.
    s->spatialBlend = 1.0f;
    s->minDistance = 0.78f;
    s->maxDistance = 1.4f;
  }
  Invoke(&CheckCloseDoor::SetCheck, 1.0f);
}

void CheckCloseDoor::OnTriggerEnter(fd::Collider& other) {
  if (!canCheck) return;
  if (other.gameObject().layer() != fd::Layers::NameToLayer(fd::names::layer::kCloseDoorBorder)) return;
  if (fd::SoundSource* s = sound.Get()) s->Play();
  if (EnfeitePortaNatalSino* bell = enfeitePortaNatalSino.Get(); bell && bell->gameObject().activeSelf())
    bell->PlaySoundSino();
}
