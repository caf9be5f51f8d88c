/*
 * Registers a pause listener at start that sets every live listed component's enabled state to the
 * opposite of the pause flag.
 */
#include "player/PauseElementsController.h"

#include "player/PauseScript.h"

void PauseElementsController::Start() {
  PauseScript::AddOnPause(*this, [this](bool p) { PauseThis(p); });
}

void PauseElementsController::OnDestroy() { PauseScript::RemoveOnPause(*this); }

void PauseElementsController::PauseThis(bool _pause) {
  for (const fd::ComponentRef& h : behaviours)
    if (fd::Component* c = h.Get(); c && !c->IsBeingDestroyed()) c->SetEnabled(!_pause);
}
