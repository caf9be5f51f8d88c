/*
 * Runs the intro as a poll: Start aims the view and schedules PlayWakeup, then Update checks the
 * timeline's time until it nears the end. Before the timeline plays, Update returns early, so the
 * starting delay cannot trigger the hand-over.
 */
#include "run/WakeUp.h"

#include "names/Names.h"
#include "player/InputController.h"
#include "player/PlayerController.h"

void WakeUp::Describe(fd::TypeBuilder<WakeUp>& t) {
  t.Field("playerObject", &WakeUp::playerObject);
  t.Field("playerController", &WakeUp::playerController);
  t.Op(std::string(fd::names::invoke::kPlayWakeup), &WakeUp::PlayWakeup);
}

void WakeUp::Start() {
  if (PlayerController* p = playerController.Get()) {
    // Control begins facing along yaw -90 with a level view.
    p->cameraSettings.MouseX = -90.0f;
    p->cameraSettings.MouseY = 0.0f;
  }
  playableDirector = gameObject().GetComponent<fd::TimelinePlayer>();
  Invoke(&WakeUp::PlayWakeup, kDelay);
}

void WakeUp::PlayWakeup() {
  if (fd::TimelinePlayer* d = playableDirector.Get()) d->Play();
}

void WakeUp::Update() {
  fd::TimelinePlayer* d = playableDirector.Get();
  if (!d || d->state() != fd::TimelineState::Playing) return;
  // The margin is the 32-bit constant widened, and the sum is taken in 64 bits.
  const double threshold = d->duration() - static_cast<double>(kHandOverBeforeEnd);
  // A 10 s timeline hands over from about 9.8766 s. The margin matters because Update ignores a
  // timeline that has left Playing.
  if (d->time() < threshold) return;
  if (fd::SceneObject* p = playerObject.Get()) p->SetActive(true);
  if (PlayerController* pc = playerController.Get())
    if (InputController* input = pc->gameObject().GetComponent<InputController>()) input->SetEnabled(true);
  // Removing the object also keeps the hand-over from running again.
  Destroy(&gameObject());
}
