/*
 * Moves the player into and out of a hiding place. Action() fetches any player parts still
 * missing, settles whether the Wife loses the player, then switches off the player's controls and
 * view and turns on this place's camera; Some() finishes the screen 0.1 s later. While the place
 * is occupied, Update() polls the leave inputs and calls ExitHide(), which also answers
 * GameController::onExitHide and puts the same parts back. The member isHidding marks this place
 * as occupied, while Action() sets the static PlayerController::isHidding only if she did not see
 * the player enter.
 */
#include "interaction/HideScript.h"

#include "interaction/InteractiveScript.h"
#include "names/Names.h"
#include "platform/core/Clock.h"
#include "platform/core/Scene.h"
#include "platform/input/InputDevices.h"
#include "platform/render/Camera.h"
#include "player/CursorController.h"
#include "player/InputController.h"
#include "player/MobileControls.h"
#include "player/PlayerOptions.h"
#include "player/PlayerAnimation.h"
#include "player/PlayerController.h"
#include "run/GameController.h"
#include "wife/LooktToPlayer.h"
#include "wife/ViewWife.h"
#include "wife/WifeIA.h"

void HideScript::Describe(fd::TypeBuilder<HideScript>& t) {
  t.Inherit<ObjectInteractive>();
  t.Field("cameraHideObject", &HideScript::cameraHideObject);
  t.Field("pointStoppHidde", &HideScript::pointStoppHidde);
  t.Field("UIExitHide", &HideScript::UIExitHide);
  t.Field("imageHide", &HideScript::imageHide);
  t.Field("spriteExit", &HideScript::spriteExit);
  t.Field("imagePointScreen", &HideScript::imagePointScreen);
  t.Op("ExitHide", &HideScript::ExitHide);
  t.Op(std::string(fd::names::invoke::kSome), &HideScript::Some);
}

void HideScript::Start() {
  FindPlayerParts();
  gameController = scene().FindObjectOfType<GameController>();
  audioSource = gameObject().GetComponent<fd::SoundSource>();
  // Each started hiding place subscribes to the same event, so one exit request reaches them all;
  // the isHidding test in ExitHide() lets only the occupied one respond.
  GameController::onExitHide.Subscribe(*this, [this] { ExitHide(); });
}

// The player is switched off until the wake-up intro hands over, so what the first frame
// cannot find yet is looked up again when the player first uses the place.
void HideScript::FindPlayerParts() {
  // The three components are fetched together, and finding PlayerController alone ends the search
  // for all of them.
  if (!playerController)
    if (fd::SceneObject* player = scene().FindWithTag(fd::names::tag::kPlayer)) {
      playerController = player->GetComponent<PlayerController>();
      interactiveScript = player->GetComponent<InteractiveScript>();
      inputController = player->GetComponent<InputController>();
    }
  if (!holdPoint_) holdPoint_ = scene().Find(fd::names::object::kFerramentaItem);
  // Keeps the main camera's parent, not the camera's own object. Action() needs this handle filled
  // before it swaps the views, because it switches this object off.
  if (!cameraObj)
    if (fd::Camera* cam = fd::Camera::main()) cameraObj = cam->gameObject().parent();
}

void HideScript::Update() {
  if (!isHidding) return;
  bool leave = inputController && inputController->Exit();
  // The pad's use button (north unless moved) leaves too.
  if (const fd::InputDevices* d = fd::InputDevices::Get()) leave = leave || BoundPressedThisFrame("pad_use", *d);
  if (leave) ExitHide();
}

void HideScript::Action() {
  // The press that let the player out can reach the ray again once it is back on (the pad's
  // use press arrives a frame late); it must not shut the player in again.
  if (fd::GameClock().frameCount() - exitFrame_ <= 1) return;
  FindPlayerParts();
  WifeIA* wife = WifeIA::instance.Get();
  ViewWife* view = ViewWife::instance.Get();
  LooktToPlayer* look = LooktToPlayer::instance.Get();
  // A missing ViewWife counts as not seen. If she is following but cannot see the player now, she
  // is sent to pointStoppHidde and the player counts as hidden; if she is not following, only the
  // flag and her look change. If she does see the player, none of that happens, yet the player
  // still goes in.
  const bool seen = view && view->Look();
  if (wife && wife->isFollowingPlayer && !seen) {
    wife->SetTarget(pointStoppHidde.Get());
    if (look) look->CanLook(false);
    PlayerController::isHidding = true;
  } else if (!seen) {
    PlayerController::isHidding = true;
    if (look) look->CanLook(false);
  }
  if (fd::Image* cross = imagePointScreen.Get()) cross->SetEnabled(false);
  isHidding = true;
  if (fd::SoundSource* s = audioSource.Get()) s->Play();
  CursorController::SetCursor(false);
  if (PlayerAnimation* body = PlayerAnimation::instance.Get()) body->Move(0);
  if (PlayerController* pc = playerController.Get()) pc->SetEnabled(false);
  if (InteractiveScript* ray = interactiveScript.Get()) ray->SetEnabled(false);
  // When the interaction ray makes this call it has just shown the hand prompt, and with the ray
  // switched off its Update() will not hide it again, so Some() does.
  Invoke(&HideScript::Some, 0.1f);
  if (InputController* input = inputController.Get()) input->SetEnabled(false);
  if (fd::SceneObject* hideView = cameraObj.Get()) hideView->SetActive(false);
  if (fd::SceneObject* hand = holdPoint_.Get()) hand->SetActive(false);
  if (fd::SceneObject* cam = cameraHideObject.Get()) cam->SetActive(true);
  if (fd::Image* image = imageHide.Get()) image->picture = spriteExit;
  if (MobileControls* controls = MobileControls::instance.Get()) controls->DisableControles();
}

void HideScript::Some() {
  if (InteractiveScript* ray = interactiveScript.Get()) ray->ShowInteractiveHand(false);
  if (GameController* run = gameController.Get()) run->ShowUIExitHide();
}

void HideScript::ExitHide() {
  if (!isHidding) return;
  if (fd::Image* cross = imagePointScreen.Get()) cross->SetEnabled(true);
  isHidding = false;
  // Action() measures from this frame: after leaving in frame 100, a use in frame 100 or 101 is
  // ignored and one in 102 is taken. The starting value of -10 lets even a use in frame 0 through,
  // as 0 - (-10) is 10.
  exitFrame_ = fd::GameClock().frameCount();
  if (fd::SoundSource* s = audioSource.Get()) s->Play();
  if (PlayerController* pc = playerController.Get()) pc->SetEnabled(true);
  // Cleared whether or not Action() set it, so leaving ends in the same state after a seen entry
  // as after an unseen one.
  PlayerController::isHidding = false;
  if (InteractiveScript* ray = interactiveScript.Get()) ray->SetEnabled(true);
  if (InputController* input = inputController.Get()) input->SetEnabled(true);
  if (fd::SceneObject* view = cameraObj.Get()) view->SetActive(true);
  if (fd::SceneObject* hand = holdPoint_.Get()) hand->SetActive(true);
  if (fd::SceneObject* cam = cameraHideObject.Get()) cam->SetActive(false);
  if (fd::SceneObject* ui = UIExitHide.Get()) ui->SetActive(false);
  if (MobileControls* controls = MobileControls::instance.Get()) controls->EnableControles();
}
