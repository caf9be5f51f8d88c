/*
 * Sets up the linked timeline player at Start and plays it on request; an unset player is skipped.
 */
#include "run/DirectorController.h"

void DirectorController::Start() {
  fd::TimelinePlayer* p = playableDirector.Get();
  if (!p) return;
  p->updateMode = fd::TimelineUpdateMode::GameClock;
  p->wrapMode = fd::TimelineWrapMode::Hold;
  p->playOnAwake = false;
}

void DirectorController::Play() {
  if (fd::TimelinePlayer* p = playableDirector.Get()) p->Play();
}
