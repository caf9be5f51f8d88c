/*
 * Polls reachability every frame and, on the first frame without a network, turns off the player's
 * input and movement and starts a one-way exit to the menu. canCheckInternet is the latch: Update
 * clears it before acting, so the sequence starts once, and nothing here sets it again.
 */
#include "services/NetworkController.h"

#include "names/Names.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/services/AppServices.h"
#include "player/InputController.h"
#include "player/PlayerAnimation.h"
#include "player/PlayerController.h"

void NetworkController::Describe(fd::TypeBuilder<NetworkController>& t) {
  t.Field("objUConection", &NetworkController::objUConection);
  t.Field("inputController", &NetworkController::inputController);
  t.Field("playerController", &NetworkController::playerController);
}

void NetworkController::Update() {
  if (!canCheckInternet || fd::Reachability::Current() != fd::NetworkReachability::NotReachable) return;
  canCheckInternet = false;
  // Each handle is tested on its own, so a missing controller, animation or notice does not keep
  // the menu from loading.
  if (InputController* i = inputController.Get()) i->SetEnabled(false);
  if (PlayerController* p = playerController.Get()) p->SetEnabled(false);
  if (PlayerAnimation* a = PlayerAnimation::instance.Get()) a->Move(0);
  if (fd::SceneObject* notice = objUConection.Get()) notice->SetActive(true);
  StartSequence(ReturnToMenu());
}

fd::Sequence NetworkController::ReturnToMenu() {
  co_await fd::Wait(5.0f);
  // Straight to the menu: the time scale is left as it is.
  if (fd::Engine* e = scene().engine()) e->LoadScene(fd::names::scene::kMenu);
}
