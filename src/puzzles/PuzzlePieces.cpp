/*
 * Handles the two general stations: both show a hint unless their item is carried, and both report
 * a step to their PuzzleManager when it is. They differ in what is spent: ObjectPuzzle destroys
 * the item and itself, while GlobalPuzzle leaves the item alone and locks itself with canUse.
 */
#include "puzzles/PuzzlePieces.h"

#include "interaction/InteractiveScript.h"

// Without an InteractiveScript instance the message is dropped.
void ShowPuzzleMessage(const std::string& message) {
  if (InteractiveScript* ray = InteractiveScript::instance.Get()) ray->ShowMessage(message);
}

void ObjectPuzzle::Describe(fd::TypeBuilder<ObjectPuzzle>& t) {
  t.Inherit<ObjectInteractive>();
  t.Field("puzzleManager", &ObjectPuzzle::puzzleManager);
  t.Field("pickupItem", &ObjectPuzzle::pickupItem);
  t.Field("message", &ObjectPuzzle::message);
  t.Field("objPuzzle", &ObjectPuzzle::objPuzzle);
}

void ObjectPuzzle::Start() { audioSource = gameObject().GetComponent<fd::SoundSource>(); }

void ObjectPuzzle::Action() {
  PickupItem* item = pickupItem.Get();
  if (!item || !item->equiped) {
    ShowPuzzleMessage(message);
    return;
  }
  if (fd::SceneObject* shown = objPuzzle.Get()) shown->SetActive(true);
  if (PuzzleManager* m = puzzleManager.Get()) m->MakePuzzle();
  if (fd::SoundSource* s = audioSource.Get()) s->Play();
  // The drop button and the ray's hasItem are cleared before the item is destroyed, since both
  // describe an item in the hand that is about to go.
  item->DisableButtonDrop();
  if (InteractiveScript* ray = InteractiveScript::instance.Get()) ray->hasItem = false;
  Destroy(&item->gameObject());
  Destroy(this);
}

void GlobalPuzzle::Describe(fd::TypeBuilder<GlobalPuzzle>& t) {
  t.Inherit<ObjectInteractive>();
  t.Field("puzzleManager", &GlobalPuzzle::puzzleManager);
  t.Field("pickupItem", &GlobalPuzzle::pickupItem);
  t.Field("message", &GlobalPuzzle::message);
  t.Field("canUse", &GlobalPuzzle::canUse);
}

void GlobalPuzzle::Action() {
  if (!Carried(pickupItem)) {
    ShowPuzzleMessage(message);
    return;
  }
  // The carried test comes first, so a second use with the item does nothing, while one without it
  // still shows the hint.
  if (!canUse) return;
  // The component remains for 2 s after this, and the flag keeps a further use in that time from
  // counting another step.
  canUse = false;
  if (PuzzleManager* m = puzzleManager.Get()) m->MakePuzzle();
  if (auto* s = gameObject().GetComponent<fd::SoundSource>()) s->Play();
  Destroy(this, 2.0f);
}
