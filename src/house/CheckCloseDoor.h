#pragma once
// CheckCloseDoor: a trigger volume in a door frame. The leaf's edge (a collider on the layer
// "CloseDoorBorder") entering it means the door is shutting: the shut sounds, and a bell
// ornament on the door, if it is on, rings. Armed 1 s after its first frame, so doors that
// start shut are silent; from then on every shutting sounds.
#include "house/EnfeitePortaNatalSino.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class CheckCloseDoor : public fd::Component {
 public:
  fd::Handle<EnfeitePortaNatalSino> enfeitePortaNatalSino;
  fd::Handle<fd::SoundSource> sound;
  bool canCheck = false;

  static void Describe(fd::TypeBuilder<CheckCloseDoor>& t);

  void Start() override;
  void OnTriggerEnter(fd::Collider& other) override;
  /// Arms the volume.
  void SetCheck() { canCheck = true; }
};
