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
