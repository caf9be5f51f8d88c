// SpawnerObject puts its object at one of its points, picked at random, and leaves.
#include <gtest/gtest.h>

#include <set>

#include "hazards/SpawnerObject.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "tests/support/GameWorld.h"

namespace {

TEST(SpawnerObject, PutsItsObjectAtOneOfItsPointsAndRemovesItself) {
  auto world = fd::test::MakeGameWorld();
  std::set<float> seen;
  for (std::uint64_t seed = 1; seed <= 12; ++seed) {
    fd::Random::Seed(seed);
    std::string error;
    ASSERT_TRUE(world->LoadText(R"({"objects": [
        {"id": "key", "name": "Key", "position": [9, 9, 9]},
        {"name": "Places", "components": [{"type": "SpawnerObject", "range": 0.3, "objectTransformSpawner": "key"}],
         "children": [{"position": [1, 0, 0]}, {"position": [2, 0, 0]}, {"position": [3, 0, 0]}]}]})",
                                &error))
        << error;
    fd::Vec3 p = world->scene().Find("Key")->position();
    EXPECT_TRUE(p.x == 1 || p.x == 2 || p.x == 3) << p.x;
    EXPECT_EQ(p.y, 0);
    seen.insert(p.x);
    world->Step();
    EXPECT_EQ(world->scene().FindObjectOfType<SpawnerObject>(), nullptr);
  }
  EXPECT_EQ(seen.size(), 3u) << "runs differ";
}

}  // namespace

namespace {

// In the house the car key lies at one of the study's places, and not always the same one.
TEST(SpawnerObject, TheCarKeyLiesAtOneOfItsPlacesInTheHouse) {
  const fd::Vec3 places[] = {{12.0f, 0.611f, 17.4f}, {16.25f, 0.771f, 16.55f}, {18.0f, 0.011f, 15.3f}, {13.0f, 0.011f, 11.0f}};
  std::set<int> seen;
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    fd::Random::Seed(seed);
    auto world = fd::test::MakeGameWorld();
    std::string error;
    ASSERT_TRUE(world->engine().LoadSceneNow(1, &error)) << error;
    world->Step(60);  // it settles where it was put
    fd::SceneObject* key = world->scene().Find("ItemCarKey");
    ASSERT_NE(key, nullptr);
    int at = -1;
    for (int i = 0; i < 4; ++i)
      if (fd::Distance(key->position(), places[i]) < 0.05f) at = i;
    EXPECT_GE(at, 0) << key->position().x << ", " << key->position().y << ", " << key->position().z;
    seen.insert(at);
  }
  EXPECT_GT(seen.size(), 1u);
}

}  // namespace
