// The stored level as the house loads: the Wife's row, the traps, the noise, the hard floor;
// and the spawner's placement rules.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "hazards/LevelController.h"
#include "hazards/SpawnerTraps.h"
#include "platform/core/Random.h"
#include "tests/game/hazards/HazardsWorld.h"
#include "wife/ViewWife.h"
#include "wife/WifeIA.h"

namespace {

using hazards_test::HazardsWorld;

// Loads the small hazards scene with a chosen stored level and number of points, then checks what
// LevelController and SpawnerTraps leave behind. The random seed is set before Load because the
// traps are placed during loading. Removed objects vanish only after a Step, and a finished
// spawner about a second later, so the order of checks and time steps matters. CountTraps returns
// -1 when the container is gone, which keeps that case apart from an empty container.
int CountTraps(fd::Scene& s) {
  fd::SceneObject* c = s.Find("Traps");
  return c ? c->childCount() : -1;
}

// A level counts only when it is exactly 0, 1 or 2: 1.5 is not rounded to a row and, like -1.0,
// leaves the scene's 9s, the noises and the hard floor alone. A missing key acts as 0.0.
TEST_F(HazardsWorld, StoredLevelPicksRowTrapsNoiseAndHardFloor) {
  struct Case {
    const char* what;
    std::optional<float> level;
    int row;  // -1: nothing touched
    int maxTraps;
    bool noise, hardFloor;
  } cases[] = {
      {"no key", std::nullopt, 0, 0, false, false}, {"0.0", 0.0f, 0, 0, false, false},
      {"1.0", 1.0f, 1, 4, true, false},             {"2.0", 2.0f, 2, 10, true, true},
      {"1.5", 1.5f, -1, 0, true, true},             {"-1.0", -1.0f, -1, 0, true, true},
  };
  // Same values and column order as kLevelRows; the comparisons are exact, so both tables must
  // change together.
  const float rows[3][4] = {{1.1f, 2.2f, 4, 2}, {1.4f, 2.8f, 3, 3}, {1.8f, 3.4f, 2, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fd::Random::Seed(7);
    Load(20, c.level ? &*c.level : nullptr);
    fd::Scene& s = scene();
    LevelController* lc = s.Find("Level")->GetComponent<LevelController>();
    WifeIA* wife = lc->wifeIA.Get();
    ViewWife* view = lc->viewWife.Get();
    ASSERT_NE(wife, nullptr);
    ASSERT_NE(view, nullptr);
    const float* want = c.row >= 0 ? rows[c.row] : nullptr;
    // Read before any frame has run, and on an inactive object: the row has to reach her
    // components during the load itself.
    EXPECT_EQ(wife->followSpeed, want ? want[0] : 9.0f);
    EXPECT_EQ(wife->followPlayerSpeed, want ? want[1] : 9.0f);
    EXPECT_EQ(wife->timeStopped, want ? want[2] : 9.0f);
    EXPECT_EQ(view->timerStoppFollow, want ? want[3] : 9.0f);
    world->Step();  // end-of-frame destruction
    EXPECT_EQ(s.Find("Noises") != nullptr, c.noise);
    EXPECT_EQ(s.Find("hardFloorNoise") != nullptr, c.hardFloor);
    if (c.row == 0) {
      EXPECT_EQ(s.Find("Hazards"), nullptr) << "no traps: the spawner's parent is gone";
    } else if (c.row > 0) {
      EXPECT_GT(CountTraps(s), 0) << "20 points at 4 in 10 place some";
      EXPECT_LE(CountTraps(s), c.maxTraps);
    } else {
      EXPECT_EQ(CountTraps(s), 0);
      EXPECT_NE(s.Find("P"), nullptr) << "the points keep their authored names";
    }
  }
}

TEST_F(HazardsWorld, FewerPointsThanAskedLeaveTheTemplateAndRenamedPoints) {
  for (std::uint64_t seed = 1; seed <= 5; ++seed) {
    SCOPED_TRACE(seed);
    fd::Random::Seed(seed);
    const float level = 2.0f;
    Load(3, &level);
    world->Step();
    // Longer than the second after which a finished spawner goes, so finding it afterwards shows
    // that it did not finish: 3 points cannot meet level 2's 10 traps.
    world->RunFor(1.5f);
    fd::Scene& s = scene();
    const int placed = CountTraps(s);
    EXPECT_LE(placed, 3);
    fd::SceneObject* spawner = s.Find("Spawner");
    ASSERT_NE(spawner, nullptr) << "the spawner stays";
    EXPECT_NE(spawner->GetComponent<SpawnerTraps>()->TrapObject.Get(), nullptr) << "the template stays";
    EXPECT_EQ(spawner->childCount(), 3 - placed) << "points that got a trap are gone";
    // rfind from position 0 can match only at the start, so a result of 0 means the name begins
    // with the prefix. The scene names these points "P".
    for (int i = 0; i < spawner->childCount(); ++i)
      EXPECT_EQ(spawner->GetChild(i)->name.rfind("TrapPoint ", 0), 0u) << spawner->GetChild(i)->name;
  }
}

TEST_F(HazardsWorld, EnoughPointsEndTheSpawnerAndTrapsKeepPositionTurningOnlyAboutY) {
  fd::Random::Seed(3);
  const float level = 1.0f;
  Load(20, &level);
  fd::Scene& s = scene();
  fd::SceneObject* container = s.Find("Traps");
  ASSERT_NE(container, nullptr);
  // The exact count relies on the fixed seed: a draw could place fewer than 4, and the checks
  // below need the count reached.
  ASSERT_EQ(container->childCount(), 4);
  for (int i = 0; i < container->childCount(); ++i) {
    fd::SceneObject* trap = container->GetChild(i);
    // The container stands at (1, 0, -1) and is turned 30 degrees, so a trap that took its point's
    // position as a local one would miss these values.
    const fd::Vec3 p = trap->position();
    // Every point stands at (2k, 0.5, 3).
    EXPECT_NEAR(p.y, 0.5f, 1e-4f);
    EXPECT_NEAR(p.z, 3.0f, 1e-4f);
    // The added 1e-3 keeps a value just under a multiple of 2 from leaving a remainder near 2:
    // 3.9999 becomes 4.0009 and leaves 0.0009, within the tolerance.
    EXPECT_NEAR(std::fmod(p.x + 1e-3f, 2.0f), 0.0f, 2e-3f);
    const fd::Vec3 up = trap->rotation() * fd::Vec3::Up();
    EXPECT_NEAR(up.y, 1.0f, 1e-4f) << "turned about the vertical only";
    EXPECT_EQ(trap->tag, "Trap");
  }
  world->Step();
  ASSERT_NE(s.Find("Spawner"), nullptr);
  EXPECT_EQ(s.Find("Spawner")->GetComponent<SpawnerTraps>()->TrapObject.Get(), nullptr)
      << "the template goes once the count is reached";
  world->RunFor(1.1f);
  EXPECT_EQ(s.Find("Spawner"), nullptr) << "the spawner and its remaining points go a second later";
  // The container is the spawner's sibling, not its child, so the traps outlive it.
  EXPECT_EQ(container->childCount(), 4);
}

}  // namespace
