#pragma once
// TrapScript: one floor trap. It closes on the player who walks into it and holds them until
// 26 presses of the release button free them; then it rests 8 s before it can close again.
#include "platform/anim/AnimationController.h"
#include "platform/audio/SoundClip.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "player/TrapContact.h"

class TrapScript : public fd::Component, public TrapContact {
 public:
  /// The overlay shown while the player is held.
  fd::Handle<fd::SceneObject> UITrapedObject;
  /// The release bar; its fill runs from 1 down to 0.
  fd::Handle<fd::Image> imageBarra;
  /// One button may serve every trap: the holding trap takes its click.
  fd::Handle<fd::Button> btnRelease;
  fd::SoundClip clipTrap;
  fd::SoundClip clipRelease;
  fd::Handle<fd::SoundSource> audioSource;
  fd::Handle<fd::AnimationController> animator;
  bool isTraped = false;
  /// The grip's strength left, in 64-bit as each press subtracts from it.
  double currentFill = 100.0;
  bool trapEnabled = true;

  /// What one press takes off the grip: the single-precision 3.9, subtracted in 64-bit.
  static constexpr double kPress = static_cast<double>(3.9f);

  void Start() override;
  void Update() override;

  /// The player's capsule touched the trap; forceDirection is the player's world position.
  void CloseTrap(fd::Vec3 forceDirection) override;
  /// One press of the release button.
  void ReleaseTrap();

  static void Describe(fd::TypeBuilder<TrapScript>& t);

 private:
  void ShowTrapedButton();
  void HideTrapedbutton();
  void OpenTrap();
  void EnableTrap();
};
