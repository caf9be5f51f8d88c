#pragma once
// DrawerScript: a drawer that eases along its local Z between shut and pulled out; each
// Action() toggles it, with a sliding sound, and the next toggle is taken 0.5 s later.
#include "interaction/ObjectInteractive.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Handle.h"
#include "platform/core/Sequence.h"

class DrawerScript : public ObjectInteractive {
 public:
  bool isOpen = false;
  float targetPos = 0;
  float speed = 0;
  float defaultPos = 0;
  fd::Handle<fd::SoundSource> audioSource;
  bool canUse = true;

  static void Describe(fd::TypeBuilder<DrawerScript>& t);

  void Start() override;
  void Update() override;
  void Action() override;

 private:
  fd::Sequence ActionDrawer();
};
