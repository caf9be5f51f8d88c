#include "tests/support/GameWorld.h"

#include "app/Platform.h"
#include "names/Names.h"

namespace fd::test {

std::unique_ptr<TestWorld> MakeGameWorld() {
  names::RegisterLayers();
  app::RegisterAllComponents();
  app::Options o;
  o.headless = true;
  auto world = std::make_unique<TestWorld>([o](Engine& e) { app::InstallPlatform(e, o, nullptr); });
  world->engine().RegisterScene(names::scene::kMenu, std::string(names::scene::kMenuFile));
  world->engine().RegisterScene(names::scene::kHouse, std::string(names::scene::kHouseFile));
  return world;
}

SceneObject* LoadHouseAndWake(TestWorld& world, std::string* error) {
  if (!world.engine().LoadSceneNow(names::scene::kHouse, error)) return nullptr;
  // The intro hands over control after about nine seconds.
  SceneObject* player = nullptr;
  for (int i = 0; i < 60 * 15 && !(player = world.scene().FindWithTag(names::tag::kPlayer)); ++i) world.Step();
  if (!player && error) *error = "the wake-up intro never handed over control";
  return player;
}

}  // namespace fd::test
