#pragma once
// PlayerController: the first-person controller. Every frame it moves the capsule from the
// "Move" action, applies a constant fall and turns the view from the mouse; Crouch() toggles
// the camera rig between standing and crouched heights in small timed steps.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/CharacterCapsule.h"
#include "platform/ui/Image.h"
#include "platform/ui/Picture.h"
#include "player/CameraSettings.h"

class InputController;

class PlayerController : public fd::Component {
 public:
  float speed = 0;
  float defaultSpeed = 0;
  float gravityForce = 0;
  CameraSettings cameraSettings;
  fd::Handle<fd::SceneObject> GearTransform;
  float gearDelayRot = 0;
  fd::Handle<fd::SceneObject> CrouChTransform;
  float CrouchCamera = 0;
  float SpeedCrouch = 0;
  float SpeedWallkCrouch = 0;
  fd::Handle<fd::Image> imageCrouch;
  fd::Picture crouchSprite;
  fd::Picture onUpSprite;
  bool isCrouched = false;
  float defaultHeight = 0;
  fd::Handle<fd::CharacterCapsule> characterController;
  fd::Vec3 mv;
  fd::Handle<InputController> inputController;

  /// Cleared by a closed floor trap: no walking, but the fall and the look go on.
  static inline bool canMove = true;
  /// Set while the player hides; the Wife ignores a hiding player.
  static inline bool isHidding = false;

  void Start() override;
  void Update() override;

  /// Starts the crouch sequence: one call toggles between standing and crouched.
  void Crouch();
  /// The crouch sequence: one rig step per tick, 0.01 s apart, until the posture is reached.
  fd::Sequence ICrouch();

  static void Describe(fd::TypeBuilder<PlayerController>& t) {
    t.Field("speed", &PlayerController::speed);
    t.Field("gravityForce", &PlayerController::gravityForce);
    t.Field("cameraSettings", &PlayerController::cameraSettings);
    t.Field("GearTransform", &PlayerController::GearTransform);
    t.Field("gearDelayRot", &PlayerController::gearDelayRot);
    t.Field("CrouChTransform", &PlayerController::CrouChTransform);
    t.Field("CrouchCamera", &PlayerController::CrouchCamera);
    t.Field("SpeedCrouch", &PlayerController::SpeedCrouch);
    t.Field("SpeedWallkCrouch", &PlayerController::SpeedWallkCrouch);
    t.Field("imageCrouch", &PlayerController::imageCrouch);
    t.Field("crouchSprite", &PlayerController::crouchSprite);
    t.Field("onUpSprite", &PlayerController::onUpSprite);
    t.Op("Crouch", &PlayerController::Crouch);
  }

 private:
  void Movement(float deltaTime);
  void Fall(float deltaTime);
  void Look(float deltaTime);
  /// The capsule's contact report: a "Trap" it touches closes on the player.
  void OnCapsuleHit(const fd::CapsuleHit& hit);
  void SetCrouchIcon(const fd::Picture& picture);
  void SetBodyAnimation(bool on);
};
