#pragma once
// DropObject: an object that thuds when it falls onto the floor. Floor contacts within 3 s of
// the last one sound again; after that the component is gone and the object is silent.
#include "platform/audio/SoundClip.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class DropObject : public fd::Component {
 public:
  fd::SoundClip clipDlop;
  fd::Handle<fd::SoundSource> audioSource;

  static void Describe(fd::TypeBuilder<DropObject>& t) { t.Field("clipDlop", &DropObject::clipDlop); }

  void Start() override;
  void OnCollisionEnter(const fd::Collision& collision) override;
};
