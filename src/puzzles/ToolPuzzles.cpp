/*
 * Action checks that the linked tool is carried, and canUse then admits a single run of a timed
 * sequence. Both sequences clear canUse before their first wait, so a second press during the wait
 * cannot count the step twice. ChainCutter ends by destroying its whole object, Crowbar only its
 * own component, so the fallen body stays in the scene.
 */
#include "puzzles/ToolPuzzles.h"

#include "platform/audio/SoundSource.h"
#include "puzzles/PuzzlePieces.h"

void ChainCutter::Describe(fd::TypeBuilder<ChainCutter>& t) {
  t.Inherit<ObjectInteractive>();
  t.Field("pickupItem", &ChainCutter::pickupItem);
  t.Field("puzzleManager", &ChainCutter::puzzleManager);
  t.Field("message", &ChainCutter::message);
  t.Field("clipCut", &ChainCutter::clipCut);
  t.Field("canUse", &ChainCutter::canUse);
}

void ChainCutter::Action() {
  if (!Carried(pickupItem)) {
    ShowPuzzleMessage(message);
    return;
  }
  if (canUse) StartSequence(UseCut());
}

fd::Sequence ChainCutter::UseCut() {
  canUse = false;
  // A free-standing sound: it is still heard after the chain is gone.
  fd::SoundSource::PlayClipAtPoint(clipCut, gameObject().position());
  co_await fd::Wait{0.2f};
  if (PuzzleManager* m = puzzleManager.Get()) m->MakePuzzle();
  Destroy(&gameObject());
}

void Crowbar::Describe(fd::TypeBuilder<Crowbar>& t) {
  t.Inherit<ObjectInteractive>();
  t.Field("pickupItem", &Crowbar::pickupItem);
  t.Field("forceFall", &Crowbar::forceFall);
  t.Field("puzzleManager", &Crowbar::puzzleManager);
  t.Field("message", &Crowbar::message);
  t.Field("canUse", &Crowbar::canUse);
}

void Crowbar::Start() { rig = gameObject().GetComponent<fd::Rigidbody>(); }

void Crowbar::Action() {
  if (!Carried(pickupItem)) {
    ShowPuzzleMessage(message);
    return;
  }
  if (canUse) StartSequence(UsePeDeCabra());
}

fd::Sequence Crowbar::UsePeDeCabra() {
  canUse = false;
  // The tool cannot be dropped until the sequence ends, 0.2 + 0.5 = 0.7 s later.
  if (PickupItem* tool = pickupItem.Get()) tool->canDrop = false;
  co_await fd::Wait{0.2f};
  if (fd::Rigidbody* body = rig.Get()) {
    body->useGravity = true;
    body->isKinematic = false;
    // The impulse is forceFall along up plus one unit backwards: a forceFall of 3 gives 3 up and 1
    // against forward.
    body->AddForce(gameObject().up() * forceFall - gameObject().forward(), fd::ForceMode::Impulse);
  }
  if (PuzzleManager* m = puzzleManager.Get()) m->MakePuzzle();
  co_await fd::Wait{0.5f};
  if (PickupItem* tool = pickupItem.Get()) tool->canDrop = true;
  Destroy(this);
}
