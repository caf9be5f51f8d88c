/*
 * Moves and turns the player each frame and runs crouching as a separate timed sequence. Update's
 * order matters: Movement rebuilds mv from input, and Fall then subtracts gravity from that same
 * vector, so without the rebuild the fall would speed up every frame. The crouch sequence works
 * beside this by changing speed, which Movement reads, and isCrouched, which decides whether
 * walking is reported to the body animation. Start must run first, because it records the standing
 * height and speed that the sequence returns to.
 */
#include "player/PlayerController.h"

#include <optional>

#include "names/Names.h"
#include "platform/anim/AnimationController.h"
#include "platform/core/Clock.h"
#include "player/CursorController.h"
#include "player/InputController.h"
#include "player/PlayerAnimation.h"
#include "player/PlayerOptions.h"
#include "player/TrapContact.h"

void PlayerController::Start() {
  inputController = gameObject().GetComponent<InputController>();
  characterController = gameObject().GetComponent<fd::CharacterCapsule>();
  // The rig's starting height becomes the standing height that ICrouch rises back to.
  if (fd::SceneObject* rig = CrouChTransform.Get()) defaultHeight = rig->localPosition().y;
  CursorController::SetCursor(false);
  // Saved before any crouch can lower speed; standing up restores this value.
  defaultSpeed = speed;
  if (fd::CharacterCapsule* capsule = characterController.Get())
    capsule->AddHitListener(*this, [this](const fd::CapsuleHit& hit) { OnCapsuleHit(hit); });
}

void PlayerController::Update() {
  float dt = fd::GameClock().deltaTime();
  Movement(dt);
  Fall(dt);
  Look(dt);
}

void PlayerController::Movement(float dt) {
  if (canMove) {
    fd::Vec2 a = inputController ? inputController->GetAxis() : fd::Vec2{};
    // The raw axes serve only for the zero test; real input is then turned into the body's own
    // right and forward directions.
    mv = fd::Vec3(a.x, 0, a.y);
    if (mv.Length() != 0) {
      mv = gameObject().right() * a.x + gameObject().forward() * a.y;
      // A crouched player keeps whatever the body showed; only standing walks say so.
      if (!isCrouched)
        if (PlayerAnimation* body = PlayerAnimation::instance.Get()) body->Move(1);
    } else if (PlayerAnimation* body = PlayerAnimation::instance.Get()) {
      body->Move(0);
    }
  } else {
    mv = fd::Vec3::Zero();
  }
  if (fd::CharacterCapsule* capsule = characterController.Get()) capsule->Move(mv * speed * dt);
}

void PlayerController::Fall(float dt) {
  mv.y -= gravityForce;
  // The second move carries the horizontal part again without speed, so full deflection
  // walks speed + 1 units per second; mv is rebuilt each frame, so the fall stays constant.
  if (fd::CharacterCapsule* capsule = characterController.Get()) capsule->Move(mv * dt);
}

void PlayerController::Look(float dt) {
  if (!inputController) return;
  std::optional<fd::Vec2> d = inputController->GetMouseAxis();
  // No reading means no look step this frame, which differs from a reading of zero.
  if (!d) return;
  // The pad's stick arrives here as mouse motion, so one flip serves both.
  if (fd::GameOptions::Get().Flag(opt::kInvertY)) d->y = -d->y;
  LookStep(cameraSettings, gameObject(), GearTransform.Get(), gearDelayRot, *d, dt);
}

void PlayerController::Crouch() { StartSequence(ICrouch()); }

// isCrouched flips only on arrival, so until then it tells the loop which way to move. With a
// standing height of 1.0, CrouchCamera 0.55 and SpeedCrouch 0.2, the rig goes to 0.8, 0.6, then
// 0.4, which is clamped to 0.55 and ends the sequence.
fd::Sequence PlayerController::ICrouch() {
  for (;;) {
    // Fetched again on each pass, since the rig may be destroyed during the wait.
    fd::SceneObject* rig = CrouChTransform.Get();
    if (!rig) co_return;
    fd::Vec3 p = rig->localPosition();
    if (p.y > CrouchCamera && !isCrouched) {
      p.y -= SpeedCrouch;
      // Walking slows from the first step down, not on arrival.
      speed = SpeedWallkCrouch;
      SetCrouchIcon(crouchSprite);
      SetBodyAnimation(false);
      if (p.y <= CrouchCamera) {
        isCrouched = true;
        p.y = CrouchCamera;
        rig->SetLocalPosition(p);
        co_return;
      }
      rig->SetLocalPosition(p);
    } else if (p.y < defaultHeight && isCrouched) {
      p.y += SpeedCrouch;
      speed = defaultSpeed;
      SetCrouchIcon(onUpSprite);
      if (p.y >= defaultHeight) {
        isCrouched = false;
        p.y = defaultHeight;
        rig->SetLocalPosition(p);
        // The body animation, switched off at the first step down, returns only at full height.
        SetBodyAnimation(true);
        co_return;
      }
      rig->SetLocalPosition(p);
    }
    co_await fd::Wait{0.01f};
  }
}

void PlayerController::OnCapsuleHit(const fd::CapsuleHit& hit) {
  if (!hit.gameObject || hit.gameObject->tag != fd::names::tag::kTrap) return;
  if (TrapContact* trap = hit.gameObject->GetComponent<TrapContact>()) trap->CloseTrap(gameObject().position());
}

void PlayerController::SetCrouchIcon(const fd::Picture& picture) {
  if (fd::Image* icon = imageCrouch.Get()) icon->picture = picture;
}

void PlayerController::SetBodyAnimation(bool on) {
  if (auto* anim = gameObject().GetComponent<fd::AnimationController>()) anim->SetEnabled(on);
}
