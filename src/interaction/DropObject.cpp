/*
 * Start finds and tunes the sound source; a contact with a floor-tagged object then plays the clip
 * and schedules removal of this component, not of the object.
 */
#include "interaction/DropObject.h"

#include "names/Names.h"
#include "platform/core/SceneObject.h"

void DropObject::Start() {
  audioSource = gameObject().GetComponent<fd::SoundSource>();
  if (fd::SoundSource* s = audioSource.Get()) {
    s->spatialBlend = 1.0f;
    s->minDistance = 1.0f;
    s->maxDistance = 1.4f;
  }
}

void DropObject::OnCollisionEnter(const fd::Collision& collision) {
  // The null test must come before the tag is read.
  if (!collision.gameObject || collision.gameObject->tag != fd::names::tag::kFloor) return;
  if (fd::SoundSource* s = audioSource.Get()) s->PlayOneShot(clipDlop);
  Destroy(this, 3.0f);
}
