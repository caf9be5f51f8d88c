/*
 * Registers the Wife's components under their class names. WifeIA::describeGameController has to
 * be set before this call, or the gameController reference is left out of WifeIA's described
 * fields.
 */
#include "wife/RegisterWife.h"

#include "wife/CheckDoorWife.h"
#include "wife/LooktToPlayer.h"
#include "wife/MusicController.h"
#include "wife/NoiseScript.h"
#include "wife/ViewWife.h"
#include "wife/WayPoints.h"
#include "wife/WifeIA.h"

void RegisterWifeComponents(fd::TypeRegistry& registry) {
  registry.Register<WifeIA>("WifeIA");
  registry.Register<WayPoints>("WayPoints");
  registry.Register<MusicController>("MusicController");
  registry.Register<ViewWife>("ViewWife");
  registry.Register<NoiseScript>("NoiseScript");
  registry.Register<CheckDoorWife>("CheckDoorWife");
  registry.Register<LooktToPlayer>("LooktToPlayer");
}
