/*
 * Applies the stored difficulty once, as the scene wakes. The level picks a row and a trap count,
 * which then set item noise, traps, the hard-floor object and the Wife's speeds and waits. Level
 * 1, for example, gives sound on, 4 traps, the hard-floor object off and the values of levels[1].
 */
#include "hazards/LevelController.h"

#include "hazards/SpawnerTraps.h"
#include "interaction/PickupItem.h"
#include "names/Names.h"
#include "platform/core/Scene.h"
#include "platform/core/SettingsStore.h"
#include "wife/ViewWife.h"
#include "wife/WifeIA.h"

void LevelController::Describe(fd::TypeBuilder<LevelController>& t) {
  t.Field("wifeIA", &LevelController::wifeIA);
  t.Field("viewWife", &LevelController::viewWife);
  t.Field("spawnerTraps", &LevelController::spawnerTraps);
  t.Field("hardFloorNoise", &LevelController::hardFloorNoise);
  t.Field("levels", &LevelController::levels);
}

void LevelController::Awake() {
  const float level = fd::Settings().GetFloat(fd::names::key::kLevel, 0.0f);
  // Exact comparisons: the slider stores whole numbers, and anything else applies nothing.
  std::size_t row;
  int traps;
  if (level == 0.0f) {
    row = 0;
    traps = 0;
  } else if (level == 1.0f) {
    row = 1;
    traps = 4;
  } else if (level == 2.0f) {
    row = 2;
    traps = 10;
  } else {
    // A value such as 1.5 leaves the scene exactly as it was set up.
    return;
  }
  MakeSound(row != 0);
  if (SpawnerTraps* s = spawnerTraps.Get()) {
    if (traps == 0)
      s->DontHasTraps();
    else
      s->SpawnerTrapsOnScene(traps);
  }
  if (fd::SceneObject* h = hardFloorNoise.Get()) h->SetActive(row == 2);
  // With too short a table, sound, traps and floor are already applied and the Wife keeps her own
  // values.
  if (row >= levels.size()) return;
  const Levels& l = levels[row];
  if (WifeIA* w = wifeIA.Get()) {
    w->followSpeed = l.followSpeed;
    w->followPlayerSpeed = l.followPlayerSpeed;
    w->timeStopped = l.timeStopped;
  }
  if (ViewWife* v = viewWife.Get()) v->timerStoppFollow = l.timeStoppFollow;
}

void LevelController::MakeSound(bool makeSound) {
  // Reaches the items found at this moment; one created later keeps its own hasNoise.
  for (PickupItem* item : scene().FindObjectsOfType<PickupItem>()) item->hasNoise = makeSound;
  if (fd::SceneObject* noises = scene().Find(fd::names::object::kNoises)) noises->SetActive(makeSound);
}
