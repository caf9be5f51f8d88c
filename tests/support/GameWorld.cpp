/*
 * Builds the full game inside a headless TestWorld, then steps the house scene until an object
 * with the player tag appears.
 */
#include "tests/support/GameWorld.h"

#include "app/Platform.h"
#include "names/Names.h"
#include "platform/core/Clock.h"

namespace fd::test {

std::unique_ptr<TestWorld> MakeGameWorld(float frameTime) {
  names::RegisterLayers();
  app::RegisterAllComponents();
  app::Options o;
  o.headless = true;
  // The callback runs inside the TestWorld constructor, so the platform is installed before the
  // scenes below are registered.
  auto world = std::make_unique<TestWorld>([o](Engine& e) { app::InstallPlatform(e, o, nullptr); }, frameTime);
  world->engine().RegisterScene(names::scene::kMenu, std::string(names::scene::kMenuFile));
  world->engine().RegisterScene(names::scene::kHouse, std::string(names::scene::kHouseFile));
  return world;
}

SceneObject* LoadHouseAndWake(TestWorld& world, std::string* error) {
  if (!world.engine().LoadSceneNow(names::scene::kHouse, error)) return nullptr;
  // The intro hands over control after about nine seconds.
  SceneObject* player = nullptr;
  // The limit is game time, not wall time: at the default 1/60 step it allows about 900 frames.
  const double giveUp = GameClock().timeAsDouble() + 15.0;
  while (GameClock().timeAsDouble() < giveUp && !(player = world.scene().FindWithTag(names::tag::kPlayer))) world.Step();
  if (!player && error) *error = "the wake-up intro never handed over control";
  return player;
}

}  // namespace fd::test
