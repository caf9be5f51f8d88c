#pragma once
// LooktToPlayer: beside the Wife's animation controller. In its inverse-kinematics pass it
// fades her head's look-at in and out (never above 0.75) and poses her right hand's fingers
// and thumb from two reference objects.
#include "platform/anim/AnimationController.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"

class LooktToPlayer : public fd::Component {
 public:
  /// Highest look-at weight.
  static constexpr float kMaxLook = 0.75f;
  /// Weight per second of fading.
  static constexpr float kFadeRate = 5.0f;

  fd::Handle<fd::AnimationController> animator;
  bool canLook = false;
  double lookValue = 0;
  fd::Handle<fd::SceneObject> transFingers;
  fd::Handle<fd::SceneObject> transformDedao;
  fd::Handle<fd::SceneObject> transformLookPoint;
  /// The live look-at; a second one removes its own component.
  static inline fd::Handle<LooktToPlayer> instance;

  /// Whether her head should look at the look point.
  void CanLook(bool value) { canLook = value; }

  void Awake() override;
  void Start() override;
  void OnAnimatorIK(int layerIndex) override;

  static void Describe(fd::TypeBuilder<LooktToPlayer>& t) {
    t.Field("transFingers", &LooktToPlayer::transFingers);
    t.Field("transformDedao", &LooktToPlayer::transformDedao);
    t.Field("transformLookPoint", &LooktToPlayer::transformLookPoint);
    t.Op("CanLook", &LooktToPlayer::CanLook);
  }
};
