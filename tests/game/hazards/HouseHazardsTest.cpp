// The levels in the real house, three seeds each: how many traps stand, the Wife's speeds, and
// a player who walks into a trap is held, then freed by 26 presses of the bound key; her chase
// against the player's walk.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "hazards/LevelController.h"
#include "hazards/TrapScript.h"
#include "interaction/PickupItem.h"
#include "names/Names.h"
#include "platform/core/Scene.h"
#include "platform/core/SettingsStore.h"
#include "platform/input/InputDevices.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/Physics.h"
#include "player/PlayerController.h"
#include "platform/core/Random.h"
#include "tests/support/GameWorld.h"
#include "wife/ViewWife.h"
#include "wife/WifeIA.h"

namespace {

// Each test runs once per level number and drives the real house through its components and the
// virtual keyboard. The level setting and the random seed go in before the house loads, so what
// waking it sets up and draws can be compared with the chosen row of LevelController. One test
// then walks the player into a trap and frees him, and the other times the chase on a cleared
// corridor. The tests share process-wide state in the settings store and PlayerController's static
// flags.
class HouseHazards : public testing::TestWithParam<int> {
 protected:
  void TearDown() override {
    // The store and the static flags outlive the world, so a test stopped halfway by a failed
    // ASSERT would otherwise pass a stored level or a player who can't move on to the next one.
    fd::Settings().DeleteAll();
    PlayerController::canMove = true;
    PlayerController::isHidding = false;
  }
};

fd::VirtualDevices& Input() { return fd::InputDevices::Get()->virtualDevices(); }

// Walks the player into trap from whichever side has a clear metre and a half; true once held.
bool WalkInto(fd::test::TestWorld& world, fd::SceneObject& player, TrapScript& trap) {
  fd::PhysicsWorld* physics = fd::Physics::WorldOf(trap);
  const fd::Vec3 at = trap.gameObject().position();
  for (int side = 0; side < 8; ++side) {
    const float yaw = 45.0f * static_cast<float>(side);
    // The direction from the trap to the starting place, opposite to where the yaw looks: yaw 0
    // gives (0, 0, -1), so he starts on the -Z side and walks towards +Z.
    const fd::Vec3 back{-std::sin(yaw * 3.14159265f / 180), 0, -std::cos(yaw * 3.14159265f / 180)};
    // The ray is half a unit longer than the 1.3 he starts away, which leaves room for his body.
    // Triggers don't count as obstacles.
    if (physics->Raycast(at + fd::Vec3{0, 0.9f, 0}, back, 1.8f, fd::Layers::kDefaultRaycastMask, fd::QueryTriggers::Ignore))
      continue;
    player.SetPosition(at + back * 1.3f + fd::Vec3{0, 0.87f, 0});
    player.GetComponent<PlayerController>()->cameraSettings.MouseX = yaw;
    world.Step(2);
    Input().PressKey(fd::Key::W);
    // The frame limit ends a walk that gets stuck or misses, and the next side is tried.
    for (int i = 0; i < 120 && !trap.isTraped; ++i) world.Step();
    // Released before the result is looked at, so W is up on both ways out and the caller can
    // press it afresh.
    Input().ReleaseKey(fd::Key::W);
    if (trap.isTraped) return true;
  }
  return false;
}

TEST_P(HouseHazards, TrapsSpeedsAndABoundKeyThatFreesAHeldPlayer) {
  const int level = GetParam();
  // Upper bounds indexed by level; the real number varies with the seed.
  const int maxTraps[] = {0, 4, 10};
  for (std::uint64_t seed : {11u, 12u, 13u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    fd::Settings().DeleteAll();
    fd::Settings().SetFloat(fd::names::key::kLevel, static_cast<float>(level));
    fd::Random::Seed(seed);
    auto world = fd::test::MakeGameWorld();
    std::string error;
    fd::SceneObject* player = fd::test::LoadHouseAndWake(*world, &error);
    ASSERT_NE(player, nullptr) << error;
    world->Step();
    fd::Scene& s = world->scene();
    LevelController* lc = s.FindObjectOfType<LevelController>();
    ASSERT_NE(lc, nullptr);
    ASSERT_GE(lc->levels.size(), 3u);
    // The expected values come from the house's own row, so retuning a level doesn't break the
    // checks below.
    const Levels& row = lc->levels[static_cast<std::size_t>(level)];
    WifeIA* wife = WifeIA::instance.Get();
    ASSERT_NE(wife, nullptr);
    EXPECT_EQ(wife->defaultSpeed, row.followSpeed) << "her patrol starts at the level's speed";
    EXPECT_EQ(wife->agent->speed, row.followSpeed);
    EXPECT_EQ(wife->followPlayerSpeed, row.followPlayerSpeed);
    EXPECT_EQ(wife->timeStopped, row.timeStopped);
    EXPECT_EQ(wife->gameObject().GetComponent<ViewWife>()->timerStoppFollow, row.timeStoppFollow);
    EXPECT_EQ(s.Find("Noises") != nullptr, level > 0);
    const auto items = s.FindObjectsOfType<PickupItem>();
    ASSERT_FALSE(items.empty());
    for (PickupItem* item : items) EXPECT_EQ(item->hasNoise, level > 0) << item->gameObject().name;
    EXPECT_EQ(s.Find("hardFloorNoise") != nullptr, level == 2);

    fd::SceneObject* container = s.Find("Traps");
    ASSERT_NE(container, nullptr);
    const int placed = container->childCount();
    std::printf("level %d seed %llu: %d traps\n", level, static_cast<unsigned long long>(seed), placed);
    EXPECT_LE(placed, maxTraps[level]);
    if (level == 0) {
      EXPECT_EQ(s.Find("TrapPoints"), nullptr);
      continue;
    }
    // Each point stays empty with chance 0.6, and 0.6 to the 14th is about 0.0008, or 1 in 1300.
    EXPECT_GT(placed, 0) << "14 points at 4 in 10 all missing is a 1-in-1300 draw";
    // A failed EXPECT carries on, so this keeps GetChild(0) off an empty container.
    if (placed == 0) continue;

    TrapScript* trap = container->GetChild(0)->GetComponent<TrapScript>();
    ASSERT_NE(trap, nullptr);
    wife->gameObject().SetActive(false);  // no catch while the presses run
    Input().SetKeyboardPresent(true);
    ASSERT_TRUE(WalkInto(*world, *player, *trap)) << "the walk reached the trap";
    const fd::Vec3 held = player->position();
    const fd::Vec3 trapAt = trap->gameObject().position();
    EXPECT_NEAR(trapAt.x, held.x, 0.05f) << "the jaws close under the player, not at the contact point";
    EXPECT_NEAR(trapAt.z, held.z, 0.05f);
    EXPECT_TRUE(s.Find("TrapOverlay") != nullptr);
    // A free walk at about 3 units a second would carry him some 3 units in this time, far over
    // the 0.02 allowed.
    Input().PressKey(fd::Key::W);
    world->RunFor(1.0f);
    Input().ReleaseKey(fd::Key::W);
    const fd::Vec3 after = player->position();
    EXPECT_LT(std::hypot(after.x - held.x, after.z - held.z), 0.02f) << "held where he stands";
    // Two frames down and two up make each press a separate one. Checking after 25 and again after
    // 26 pins the exact count.
    for (int press = 1; press <= 26; ++press) {
      Input().PressKey(fd::Key::F);
      world->Step(2);
      Input().ReleaseKey(fd::Key::F);
      world->Step(2);
      if (press == 25) {
        EXPECT_TRUE(trap->isTraped) << "25 presses hold";
      }
    }
    EXPECT_FALSE(trap->isTraped) << "the 26th frees";
    EXPECT_TRUE(PlayerController::canMove);
    EXPECT_EQ(s.Find("TrapOverlay"), nullptr);
  }
}

// Down the corridor she runs at the level's chase speed; at the easy level that is slower than
// the player walks away.
TEST_P(HouseHazards, HerChaseAgainstThePlayersWalkDownTheCorridor) {
  const int level = GetParam();
  fd::Settings().DeleteAll();
  fd::Settings().SetFloat(fd::names::key::kLevel, static_cast<float>(level));
  fd::Random::Seed(5);
  auto world = fd::test::MakeGameWorld();
  std::string error;
  fd::SceneObject* player = fd::test::LoadHouseAndWake(*world, &error);
  ASSERT_NE(player, nullptr) << error;
  world->Step();
  if (fd::SceneObject* traps = world->scene().Find("Traps")) traps->SetActive(false);  // a clear run
  WifeIA* wife = WifeIA::instance.Get();
  ASSERT_NE(wife, nullptr);
  // She stands in the corridor's east half facing west; the player a little ahead of her, facing
  // west too, as he woke.
  wife->agent->Warp({16.8f, 0, 9});
  wife->gameObject().SetRotation(fd::Quat::Euler(0, -90, 0));
  wife->SetTarget(nullptr);
  // A lead of 2.8 units along x, on the same z as her.
  player->SetPosition({14.0f, 0.87f, 9});
  world->Step(2);
  Input().SetKeyboardPresent(true);
  Input().PressKey(fd::Key::W);
  // Time for her to notice him and for both to be moving before the measured stretch starts.
  world->RunFor(0.5f);
  ASSERT_TRUE(wife->isFollowingPlayer) << "she saw the player";
  const float herThen = wife->gameObject().position().x, playerThen = player->position().x;
  world->RunFor(2.0f);
  Input().ReleaseKey(fd::Key::W);
  // Both move towards -X, so the earlier x minus the later one is positive; dividing by the 2
  // seconds gives units a second.
  const float her = (herThen - wife->gameObject().position().x) / 2.0f;
  const float walk = (playerThen - player->position().x) / 2.0f;
  std::printf("level %d: she ran %.2f/s (chase speed %.2f), the player walked %.2f/s\n", level, her,
              wife->followPlayerSpeed, walk);
  // His lead has to last the whole 2.5 seconds, or a catch would spoil the measured speeds.
  EXPECT_FALSE(wife->wasGot);
  EXPECT_NEAR(her, wife->followPlayerSpeed, 0.15f) << "she runs at the level's chase speed";
  EXPECT_NEAR(walk, 3.0f, 0.15f);
  if (level == 0) {
    EXPECT_LT(her, walk - 0.3f) << "the player walks away from her";
  }
}

// The values index both maxTraps and the controller's levels, so a new level needs an entry in
// each.
INSTANTIATE_TEST_SUITE_P(Levels, HouseHazards, testing::Values(0, 1, 2),
                         [](const testing::TestParamInfo<int>& i) { return "Level" + std::to_string(i.param); });

}  // namespace
