/*
 * Runs the garage's stations, which pass progress along through class-wide flags and
 * PuzzleManager. ThreadGarage sets DoorGarageTurnOn::active, without which the door switch shows
 * its hint. The switch and the finished wheel each report a step to their manager, and DoorCar
 * waits until its own manager is made. DoorCar then sets RotateWheel::canRotate after a delay.
 * Because the two flags are static, they outlive the components and must be cleared by
 * ResetGarageRoute before a new run.
 */
#include "puzzles/GaragePuzzles.h"

#include "interaction/InteractiveScript.h"
#include "platform/core/Clock.h"
#include "puzzles/PuzzlePieces.h"

namespace {

// The ray keeps its own hasItem flag beside the item's equiped, so using up an item has to clear
// it as well.
void ClearHand() {
  if (InteractiveScript* ray = InteractiveScript::instance.Get()) ray->hasItem = false;
}

}  // namespace

void ThreadGarage::Describe(fd::TypeBuilder<ThreadGarage>& t) {
  t.Inherit<ObjectInteractive>();
  t.Field("pickupItem", &ThreadGarage::pickupItem);
  t.Field("message", &ThreadGarage::message);
  t.Field("objPuzzleFix", &ThreadGarage::objPuzzleFix);
  t.Field("objError", &ThreadGarage::objError);
}

void ThreadGarage::Action() {
  if (!Carried(pickupItem)) {
    ShowPuzzleMessage(message);
    return;
  }
  if (auto* s = gameObject().GetComponent<fd::SoundSource>()) s->Play();
  if (fd::SceneObject* broken = objError.Get()) broken->SetActive(false);
  if (fd::SceneObject* fixed = objPuzzleFix.Get()) fixed->SetActive(true);
  DoorGarageTurnOn::active = true;
  // The sound source sits on this same object, so the delay gives the sound time to play before
  // the object goes.
  Destroy(&gameObject(), 4.0f);
}

void DoorGarageTurnOn::Describe(fd::TypeBuilder<DoorGarageTurnOn>& t) {
  t.Inherit<ObjectInteractive>();
  t.Field("puzzleManager", &DoorGarageTurnOn::puzzleManager);
  t.Field("message", &DoorGarageTurnOn::message);
  t.Field("transDoorGarage", &DoorGarageTurnOn::transDoorGarage);
  t.Field("audioDoorGarage", &DoorGarageTurnOn::audioDoorGarage);
  t.Field("speedOpen", &DoorGarageTurnOn::speedOpen);
  t.Field("canInteract", &DoorGarageTurnOn::canInteract);
}

// canInteract is tested before the power, so a used switch stays silent and cannot count its step
// twice.
void DoorGarageTurnOn::Action() {
  if (!canInteract) return;
  if (!active) {
    ShowPuzzleMessage(message);
    return;
  }
  if (PuzzleManager* m = puzzleManager.Get()) m->MakePuzzle();
  canOpen = true;
  if (fd::SoundSource* s = audioDoorGarage.Get()) s->Play();
  // Update raises the door, so this component must outlast the rise. From local height 0, moving
  // along local y, that takes about 1 / speedOpen seconds: 5 s at 0.2. A speedOpen of 0.1 or less
  // would not finish within the 10 s.
  Destroy(this, 10.0f);
  canInteract = false;
}

void DoorGarageTurnOn::Update() {
  if (!canOpen) return;
  fd::SceneObject* door = transDoorGarage.Get();
  if (!door) return;
  door->Translate(fd::Vec3::Up() * (kOpenHeight * speedOpen * fd::GameClock().deltaTime()));
  // The door is not set back to the limit, so it comes to rest above kOpenHeight by at most the
  // last frame's movement.
  if (door->localPosition().y > kOpenHeight) {
    canOpen = false;
    if (fd::SoundSource* s = audioDoorGarage.Get()) s->Stop();
  }
}

// hasJack and audioSource are not described: the first is progress within a run, the second is
// looked up in Start.
void CarJackScript::Describe(fd::TypeBuilder<CarJackScript>& t) {
  t.Inherit<ObjectInteractive>();
  t.Field("puzzleManager", &CarJackScript::puzzleManager);
  t.Field("pickupItemWheel", &CarJackScript::pickupItemWheel);
  t.Field("pickupItemJack", &CarJackScript::pickupItemJack);
  t.Field("wheelOutline", &CarJackScript::wheelOutline);
  t.Field("messageMissingItens", &CarJackScript::messageMissingItens);
  t.Field("messageJack", &CarJackScript::messageJack);
  t.Field("messageWheel", &CarJackScript::messageWheel);
  t.Field("WheelObj", &CarJackScript::WheelObj);
  t.Field("JackObl", &CarJackScript::JackObl);
  t.Field("clipPutWheel", &CarJackScript::clipPutWheel);
  t.Field("clipPutJack", &CarJackScript::clipPutJack);
}

void CarJackScript::Start() { audioSource = gameObject().GetComponent<fd::SoundSource>(); }

// One call can do both stages, since the wheel part follows the jack part without a return.
// Carrying the jack alone fits it and shows no hint; the wheel alone gives messageJack, neither
// gives messageMissingItens, and a fitted jack without the wheel gives messageWheel.
void CarJackScript::Action() {
  bool wheel = Carried(pickupItemWheel);
  if (!hasJack && Carried(pickupItemJack)) {
    // Carried has just confirmed that the item exists, so the pointer needs no test; the same
    // holds for the wheel below.
    PickupItem* jack = pickupItemJack.Get();
    jack->DisableButtonDrop();
    Destroy(&jack->gameObject());
    if (fd::SceneObject* shown = JackObl.Get()) shown->SetActive(true);
    hasJack = true;
    ClearHand();
    if (fd::SoundSource* s = audioSource.Get()) s->PlayOneShot(clipPutJack);
  } else if (hasJack && !wheel) {
    ShowPuzzleMessage(messageWheel);
  }
  // hasJack may have changed just above, so a jack fitted in this call does not bring up the jack
  // hint.
  if (!hasJack && wheel) ShowPuzzleMessage(messageJack);
  if (!hasJack) {
    if (!wheel) ShowPuzzleMessage(messageMissingItens);
    return;
  }
  if (!wheel) return;
  PickupItem* item = pickupItemWheel.Get();
  item->DisableButtonDrop();
  if (fd::SceneObject* shown = WheelObj.Get()) shown->SetActive(true);
  if (fd::SceneObject* marker = wheelOutline.Get()) marker->SetActive(false);
  if (fd::SoundSource* s = audioSource.Get()) s->PlayOneShot(clipPutWheel);
  if (PuzzleManager* m = puzzleManager.Get()) m->MakePuzzle();
  ClearHand();
  Destroy(&item->gameObject());
  // The component goes without the delay, ending the interaction, while its object stays 2 s so
  // that the clip can play from its sound source.
  Destroy(this);
  Destroy(&gameObject(), 2.0f);
}

void DoorCar::Describe(fd::TypeBuilder<DoorCar>& t) {
  t.Inherit<ObjectInteractive>();
  t.Field("puzzleManager", &DoorCar::puzzleManager);
  t.Field("pickupItem", &DoorCar::pickupItem);
  t.Field("message", &DoorCar::message);
  t.Field("eventEnd", &DoorCar::eventEnd);
  t.Op("Rotate", &DoorCar::Rotate);
}

// A missing manager counts as an unfinished puzzle and shows the same hint as a missing key.
void DoorCar::Action() {
  PuzzleManager* m = puzzleManager.Get();
  if (!Carried(pickupItem) || !m || !m->made) {
    ShowPuzzleMessage(message);
    return;
  }
  eventEnd.Invoke();
  // The call is made by name, so this string must match the one given to t.Op in Describe.
  Invoke("Rotate", 4.0f);
}

void DoorCar::Rotate() { RotateWheel::canRotate = true; }

void RotateWheel::Describe(fd::TypeBuilder<RotateWheel>& t) {
  t.Field("speedRotation", &RotateWheel::speedRotation);
  t.Field("axis", &RotateWheel::axis);
}

// The axis is turned into a vector once, so changing it later has no effect. A value outside the
// enum gives a zero vector, and that wheel does not turn.
void RotateWheel::Start() {
  switch (axis) {
    case Axis::X: vectorAxis = {1, 0, 0}; break;
    case Axis::Y: vectorAxis = {0, 1, 0}; break;
    case Axis::Z: vectorAxis = {0, 0, 1}; break;
    default: vectorAxis = fd::Vec3::Zero(); break;
  }
}

void RotateWheel::Update() {
  if (!canRotate) return;
  // Scaling by the frame time makes the speed independent of the frame rate: 90 over a 0.02 s
  // frame turns the wheel by 1.8.
  gameObject().Rotate(vectorAxis * (speedRotation * fd::GameClock().deltaTime()));
}
