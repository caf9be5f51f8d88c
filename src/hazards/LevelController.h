#pragma once
// LevelController: applies the stored difficulty level as the house loads, before any first
// frame: the Wife's row of speeds and timings, the traps, and whether the house makes noise.
#include <vector>

#include "hazards/Levels.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"

class WifeIA;
class ViewWife;
class SpawnerTraps;

class LevelController : public fd::Component {
 public:
  fd::Handle<WifeIA> wifeIA;
  fd::Handle<ViewWife> viewWife;
  fd::Handle<SpawnerTraps> spawnerTraps;
  /// Active only at level 2.
  fd::Handle<fd::SceneObject> hardFloorNoise;
  /// One row per level, 0 to 2.
  std::vector<Levels> levels;

  /// Reads "Level" and applies it (references are resolved by now; nothing has started).
  void Awake() override;

  static void Describe(fd::TypeBuilder<LevelController>& t);

 private:
  /// Sets hasNoise on every active item, then switches the "Noises" object to match.
  void MakeSound(bool makeSound);
};
