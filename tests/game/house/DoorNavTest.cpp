// A room door's obstacle against real Recast/Detour paths: an open door cuts the passage, a
// closed one does not, and the cut outlasts a close by half a second after the leaf is free.
#include <gtest/gtest.h>

#include "house/DoorScript.h"
#include "platform/nav/Nav.h"
#include "tests/fixtures/physics/PhysicsFixtures.h"
#include "tests/game/house/HouseTestKit.h"

namespace {

// A passage 1.6 wide along z with a door in its middle. The door's obstacle covers the
// passage at any angle of the leaf, so whether a path gets through shows whether it carves.
struct DoorNavWorld : ::testing::Test {
  fd::test::TestWorld world{[](fd::Engine& e) {
    house_test::InstallHouseWorld(e);
    fd::InstallNav(e);
  }};
  DoorScript* door = nullptr;
  fd::NavObstacle* obstacle = nullptr;
  fd::NavAgent* agent = nullptr;
  const fd::Vec3 start{0, 0, -5}, goal{0, 0, 5};

  void SetUp() override { Make(); }
  void Make() {
    world.Build([&](fd::Scene& s) {
      fd::fixtures::Floor(s, {0, 0, 0}, {1.6f, 0.2f, 12})->AddComponent<fd::NavMeshSource>();
      fd::SceneObject* o = s.CreateObject("Door");
      auto* leaf = o->AddComponent<fd::BoxCollider>();
      leaf->center = {0, 1, 0};
      leaf->size = {1.6f, 2, 0.1f};
      house_test::AddSound(o);
      obstacle = o->AddComponent<fd::NavObstacle>();
      obstacle->center = {0, 1, 0};
      obstacle->size = {2.4f, 2, 2.4f};
      door = o->AddComponent<DoorScript>();
      door->axis = Axis::Y;
      door->timerRotation = 180;
      door->degreeRotation = 90;
      door->state = DoorScript::StateDoor::Close;
      door->navMeshObstacle = obstacle;
      fd::SceneObject* wife = s.CreateObject("Wife");
      wife->SetPosition(start);
      agent = wife->AddComponent<fd::NavAgent>();
    });
    world.Step();
  }
  void Seconds(float s) { world.Step(static_cast<int>(s * 60.0f + 0.5f)); }
  bool PathThrough() {
    fd::NavPath path;
    world.scene().System<fd::NavMeshSystem>()->CalculatePath(start, goal, path);
    return path.status == fd::NavPathStatus::Complete;
  }
};

TEST_F(DoorNavWorld, OpenDoorBlocksAgentsPathAndClosedDoorDoesNot) {
  for (bool open : {false, true}) {
    SCOPED_TRACE(open ? "open" : "closed");
    Make();
    if (open) {
      door->Action();
      Seconds(2.0f);  // swung open, and standing open
      EXPECT_TRUE(door->isOpen);
    }
    ASSERT_TRUE(agent->SetDestination(goal));
    Seconds(5.0f);
    float z = agent->gameObject().position().z;
    if (open) {
      EXPECT_GT(z, -4.0f) << "the agent never set off";
      EXPECT_LT(z, -1.0f) << "walked through the open door's cut";
    } else {
      EXPECT_GT(z, 4.5f) << "stopped at a closed door that carves nothing";
    }
  }
}

TEST_F(DoorNavWorld, CarvingRunsFromToggleStartUntilHalfSecondAfterCloseIsFree) {
  EXPECT_TRUE(PathThrough());
  door->Action();
  EXPECT_TRUE(obstacle->carving);
  EXPECT_FALSE(obstacle->carveOnlyStationary) << "the cut follows the moving leaf";
  EXPECT_FALSE(PathThrough());
  Seconds(1.5f);
  door->Action();  // close
  Seconds(1.4f);
  EXPECT_FALSE(PathThrough());
  Seconds(0.2f);
  EXPECT_FALSE(obstacle->carving);
  EXPECT_TRUE(PathThrough());
}

}  // namespace
