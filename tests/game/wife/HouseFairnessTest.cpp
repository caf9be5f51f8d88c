// The Wife in the real house plays fair: she catches only a player she can reach, open doors
// bend her paths without holding her up, every closed room door fills its doorway, the door
// volumes ignore a walk past, and she comes back to life far from the bed.
#include <gtest/gtest.h>

#include <cmath>

#include "house/DoorScript.h"
#include "names/Names.h"
#include "platform/core/Scene.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavMeshSystem.h"
#include "platform/physics/Physics.h"
#include "player/PlayerController.h"
#include "run/GameController.h"
#include "tests/support/GameWorld.h"
#include "wife/ViewWife.h"
#include "wife/WifeIA.h"

namespace {

// Loads the real house and measures whether its doors, navigation mesh and Wife agree with each
// other. Some tests step the world while she walks or stands near the player, while others cast
// rays at the doors or ask the navigation system for paths and compare their lengths. SetUp wakes
// the player and runs one more frame before it reads WifeIA::instance and her agent. The hiding
// and movement flags are static members of PlayerController, so TearDown resets them for the next
// test.
class HouseFairness : public testing::Test {
 protected:
  void SetUp() override {
    world = fd::test::MakeGameWorld();
    std::string error;
    player = fd::test::LoadHouseAndWake(*world, &error);
    ASSERT_NE(player, nullptr) << error;
    world->Step();  // her first frame
    wife = WifeIA::instance.Get();
    ASSERT_NE(wife, nullptr);
    ASSERT_NE(wife->agent.Get(), nullptr);
  }
  void TearDown() override {
    PlayerController::isHidding = false;
    PlayerController::canMove = true;
  }
  // Searches the scene on each call and gives null when no door's object bears the name.
  DoorScript* Door(const char* name) {
    for (DoorScript* d : world->scene().FindObjectsOfType<DoorScript>())
      if (d->gameObject().name == name) return d;
    return nullptr;
  }
  // Stands her and the player where given; she heads nowhere until something calls her.
  void Place(fd::Vec3 wifeAt, fd::Vec3 playerAt) {
    // She is moved through her agent, so that the agent and her object stay in the same place.
    wife->agent->Warp(wifeAt);
    wife->SetTarget(nullptr);
    player->SetPosition(playerAt);
  }
  std::unique_ptr<fd::test::TestWorld> world;
  fd::SceneObject* player = nullptr;
  WifeIA* wife = nullptr;
};

constexpr float kPlayerPivot = 0.87f;  // the capsule's centre above the floor

TEST_F(HouseFairness, CatchesOnlyAPlayerSheCanReach) {
  // 3D distance 1.7 in the open: horizontal sqrt(1.7^2 - 0.87^2).
  const float open = std::sqrt(1.7f * 1.7f - kPlayerPivot * kPlayerPivot);
  // open is about 1.46, which puts the third player at x = 13.46, 1.7 from her in 3D. The first
  // two are nearer, at about 1.33 and 1.44 once the height is counted, so distance alone cannot be
  // what saves them: the wall and the shut door must.
  struct Case {
    const char* what;
    fd::Vec3 wifeAt, playerAt;
    bool caught;
  } cases[] = {
      {"1.0 apart through the bedroom wall", {1.5f, 0, 9.45f}, {1.5f, kPlayerPivot, 10.45f}, false},
      {"either side of the shut bedroom door", {3.5f, 0, 9.35f}, {3.5f, kPlayerPivot, 10.5f}, false},
      {"1.7 apart in the corridor", {12, 0, 9}, {12 + open, kPlayerPivot, 9}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Nothing here clears wasGot, so the case that ends in a catch has to come last.
    ASSERT_FALSE(wife->wasGot);
    Place(c.wifeAt, c.playerAt);
    // Stops at a catch; the cases without one run all 20 frames, which gives a wrong catch time to
    // happen.
    for (int i = 0; i < 20 && !wife->wasGot; ++i) world->Step();
    EXPECT_EQ(wife->wasGot, c.caught);
  }
}

TEST_F(HouseFairness, AnOpenBedroomDoorBendsHerPathAroundItsLeaf) {
  auto* nav = world->scene().System<fd::NavMeshSystem>();
  ASSERT_NE(nav, nullptr);
  // From the corridor's west end to the corner behind the leaf's open position.
  const fd::Vec3 from{1.0f, 0, 9.0f}, to{2.2f, 0, 11.0f};
  fd::NavPath shut, opened;
  // Measured before the door moves, as the baseline for the same two end points.
  ASSERT_TRUE(nav->CalculatePath(from, to, shut));
  DoorScript* door = Door("BedroomDoor");
  ASSERT_NE(door, nullptr);
  ASSERT_NE(door->navMeshObstacle.Get(), nullptr) << "the door prefab wires its obstacle";
  door->Action();
  // Gives the leaf time to finish its swing and the mesh time to take in the obstacle before the
  // second path is measured.
  world->RunFor(2.5f);
  ASSERT_TRUE(door->isOpen);
  ASSERT_TRUE(nav->CalculatePath(from, to, opened));
  // A partial path ends short of the goal, so its length would not be comparable.
  ASSERT_EQ(opened.status, fd::NavPathStatus::Complete);
  EXPECT_GT(opened.Length(), shut.Length() + 0.5f) << "she walks round the open leaf, not through it";
}

TEST_F(HouseFairness, EveryClosedRoomDoorFillsItsDoorwayAndCanBeAimedAt) {
  fd::PhysicsWorld* physics = fd::Physics::WorldOf(*wife);
  ASSERT_NE(physics, nullptr);
  // Each opening's middle and which way its wall runs.
  struct Doorway {
    const char* door;
    fd::Vec3 middle;
    bool alongX;
  } doorways[] = {
      {"BedroomDoor", {3.5f, 0, 10}, true}, {"BathroomDoor", {9, 0, 10}, true}, {"StudyDoor", {15, 0, 10}, true},
      {"LivingDoor", {6.5f, 0, 8}, true},   {"KitchenDoor", {14, 0, 8}, true},  {"GarageDoor", {19, 0, 9}, false},
  };
  for (const Doorway& d : doorways) {
    SCOPED_TRACE(d.door);
    DoorScript* door = Door(d.door);
    ASSERT_NE(door, nullptr);
    ASSERT_FALSE(door->isOpen);
    const fd::Vec3 across = d.alongX ? fd::Vec3{0, 0, 1} : fd::Vec3{1, 0, 0};
    const fd::Vec3 along = d.alongX ? fd::Vec3{1, 0, 0} : fd::Vec3{0, 0, 1};
    for (float side : {-0.45f, 0.0f, 0.45f})
      for (float height : {0.3f, 1.0f, 1.9f}) {
        const fd::Vec3 aim = d.middle + along * side + fd::Vec3{0, height, 0};
        fd::RaycastHit hit;
        ASSERT_TRUE(physics->Raycast(aim - across * 1.0f, across, 2.0f, fd::Layers::kDefaultRaycastMask, hit,
                                     fd::QueryTriggers::Ignore))
            << "a hole at " << side << ", " << height;
        EXPECT_EQ(hit.gameObject, &door->gameObject()) << "the leaf, not a wall, at " << side << ", " << height;
      }
  }
}

TEST_F(HouseFairness, EveryOpenRoomDoorLeavesItsDoorwayAndTheRoomsBeyondPassable) {
  auto* nav = world->scene().System<fd::NavMeshSystem>();
  const char* doors[] = {"BedroomDoor", "BathroomDoor", "LivingDoor", "KitchenDoor", "GarageDoor"};
  struct Walk {
    const char* what;
    fd::Vec3 from, to;
    float longest;
  } walks[] = {
      {"bedroom", {3.5f, 0, 8.5f}, {3.5f, 0, 11.5f}, 4.5f},
      {"bathroom", {9, 0, 8.5f}, {9, 0, 11.5f}, 4.5f},
      {"living room", {6.5f, 0, 9.5f}, {6.5f, 0, 6.5f}, 4.5f},
      {"kitchen", {14, 0, 9.5f}, {14, 0, 6.5f}, 4.5f},
      {"garage doorway", {17.5f, 0, 9}, {20.5f, 0, 9}, 4.5f},
      // Round the car to both ends of the garage.
      {"garage, north end", {17.5f, 0, 9}, {21.5f, 0, 16}, 10.0f},
      {"garage, south end", {17.5f, 0, 9}, {21.5f, 0, 2}, 10.0f},
  };
  for (const char* d : doors) Door(d)->Action();
  world->RunFor(2.5f);
  for (const char* d : doors) ASSERT_TRUE(Door(d)->isOpen) << d;
  for (const Walk& w : walks) {
    SCOPED_TRACE(w.what);
    fd::NavPath path;
    nav->CalculatePath(w.from, w.to, path);
    EXPECT_EQ(path.status, fd::NavPathStatus::Complete);
    EXPECT_LT(path.Length(), w.longest) << "the short way, not round by another door";
  }
}

TEST_F(HouseFairness, AWalkDownTheCorridorOpensNoSideDoorAndAWalkThroughOneOpensIt) {
  const char* sideDoors[] = {"BedroomDoor", "BathroomDoor", "LivingDoor", "KitchenDoor"};
  fd::SceneObject* east = world->scene().CreateObject("EastEnd");
  east->SetPosition({17.5f, 0, 9});
  Place({1.2f, 0, 9}, {1.5f, kPlayerPivot, 3.0f});  // the player waits in the living room
  wife->SetTarget(east);
  for (int i = 0; i < 60 * 30 && fd::Distance(wife->gameObject().position(), east->position()) > 1.3f; ++i) {
    world->Step();
    for (const char* name : sideDoors) ASSERT_FALSE(Door(name)->isOpen) << name << " opened off her way";
  }
  ASSERT_LT(fd::Distance(wife->gameObject().position(), east->position()), 1.3f) << "she reached the east end";

  fd::SceneObject* bedroom = world->scene().CreateObject("InBedroom");
  bedroom->SetPosition({3.5f, 0, 12.5f});
  wife->SetTarget(bedroom);
  for (int i = 0; i < 60 * 20 && fd::Distance(wife->gameObject().position(), bedroom->position()) > 1.3f; ++i)
    world->Step();
  EXPECT_TRUE(Door("BedroomDoor")->isOpen);
  EXPECT_LT(fd::Distance(wife->gameObject().position(), bedroom->position()), 1.3f) << "she walked in";
}

TEST_F(HouseFairness, SheWalksThroughTheOpenLivingRoomDoorFromEitherSideOfItsLeaf) {
  // The open leaf lies beside the way through its doorway, and its carved edge there meets a
  // border of the mesh's tiles: her way round the leaf's ends runs along that border. The door
  // she opens herself swings through where she waits and leaves her behind the leaf.
  struct Walk {
    const char* what;
    fd::Vec3 from, to;
    bool openFirst;
  } walks[] = {
      {"shut, from the living room to the corridor's west end", {6.84f, 0, 5.04f}, {1.5f, 0, 9.0f}, false},
      {"open, from behind its leaf to the corridor's west end", {5.5f, 0, 6.9f}, {1.5f, 0, 9.0f}, true},
      {"open, from the corridor's west end into the living room", {2.85f, 0, 8.92f}, {3.5f, 0, 3.5f}, true},
      {"open, from the corridor's east into the living room", {9.0f, 0, 9.2f}, {3.5f, 0, 3.5f}, true},
  };
  fd::SceneObject* goal = world->scene().CreateObject("Goal");
  DoorScript* door = Door("LivingDoor");
  ASSERT_NE(door, nullptr);
  for (const Walk& w : walks) {
    SCOPED_TRACE(w.what);
    if (door->isOpen != w.openFirst) {
      door->Action();
      world->RunFor(2.5f);
    }
    ASSERT_EQ(door->isOpen, w.openFirst);
    Place(w.from, {14.0f, kPlayerPivot, 3.0f});  // the player waits in the kitchen
    goal->SetPosition(w.to);
    wife->SetTarget(goal);
    // Each walk takes her 10 to 15 s.
    for (int i = 0; i < 60 * 25 && fd::Distance(wife->gameObject().position(), w.to) > 1.3f; ++i) world->Step();
    EXPECT_LT(fd::Distance(wife->gameObject().position(), w.to), 1.3f)
        << "she stands at " << wife->gameObject().position().x << ", " << wife->gameObject().position().z;
  }
}

TEST_F(HouseFairness, SheComesBackFarFromTheBedAndOutOfItsSight) {
  GameController* run = world->scene().FindObjectOfType<GameController>();
  ASSERT_NE(run, nullptr);
  // An empty list would let the loop below pass without checking anything.
  ASSERT_EQ(run->spawnerWifePoints.size(), 3u);
  fd::PhysicsWorld* physics = fd::Physics::WorldOf(*wife);
  const fd::Vec3 bedEye = run->pointSpawnerPlayer->position() + fd::Vec3{0, 0.75f, 0};
  for (auto& h : run->spawnerWifePoints) {
    fd::SceneObject* spawn = h.Get();
    ASSERT_NE(spawn, nullptr);
    SCOPED_TRACE(spawn->name);
    EXPECT_GT(fd::Distance(spawn->position(), bedEye), 10.0f);
    // Her eyes at the spawn point: something solid stands between them and the bed.
    EXPECT_TRUE(physics->Linecast(spawn->position() + fd::Vec3{0, 1.0f, 0}, bedEye, fd::Layers::kDefaultRaycastMask,
                                  fd::QueryTriggers::Ignore));
  }
}

TEST_F(HouseFairness, WithEveryDoorOpenNoSpawnSeesIntoTheBedroom) {
  // A woken player who left doors open is not seen from where she comes back.
  for (DoorScript* d : world->scene().FindObjectsOfType<DoorScript>())
    if (!d->isLocked && !d->isOpen) d->Action();
  world->RunFor(2.0f);
  GameController* run = world->scene().FindObjectOfType<GameController>();
  ASSERT_NE(run, nullptr);
  fd::PhysicsWorld* physics = fd::Physics::WorldOf(*wife);
  const std::uint32_t sight = wife->gameObject().GetComponent<ViewWife>()->layerMaskIgnore;
  player->SetActive(false);  // only walls and doors in the way count
  for (auto& h : run->spawnerWifePoints) {
    SCOPED_TRACE(h->name);
    int seen = 0;
    for (float x = 0.4f; x < 6.7f; x += 0.3f)
      for (float z = 10.2f; z < 17.8f; z += 0.3f)
        if (!physics->Linecast(h->position() + fd::Vec3{0, 1.0f, 0}, {x, kPlayerPivot, z}, sight, fd::QueryTriggers::Ignore))
          ++seen;
    EXPECT_EQ(seen, 0);
  }
  player->SetActive(true);
}

}  // namespace
