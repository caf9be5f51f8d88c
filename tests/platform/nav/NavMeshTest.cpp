// The navigation mesh on real Recast/Detour: paths, doorways, carving, agents and the cache.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/BakedCache.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "tests/fixtures/nav/HouseFixture.h"
#include "tests/fixtures/nav/NavFixtures.h"
#include "tests/support/TestWorld.h"

namespace fd {
namespace {

using namespace fixtures;

// Exercises the navigation mesh in small simulated worlds: the scene is built or loaded from JSON,
// the nav system is fetched from it, and paths, agents and obstacles are then checked against
// known coordinates. Most tests share a house of two rooms split by a wall at x = 5, with a
// doorway centred on z = 2.5, so a path's status or an agent's x tells which side was reached.
// Queries can be made straight after a build, while agents move only when frames are stepped.
// Later tests cover the on-disk cache, scene settings and a larger house.
constexpr float kDt = 0.02f;

struct NavWorld : ::testing::Test {
  test::TestWorld world{[](Engine& e) { InstallNav(e); }, kDt};
  NavMeshSystem* nav = nullptr;
  TwoRooms rooms;

  // Adds the two rooms first and then whatever `more` puts in, all within one scene build. The nav
  // pointer is fetched again afterwards because a second call in the same test makes a new scene,
  // and the settings or cache path read later must belong to that one.
  void Build(float doorWidth = 1.0f, const std::function<void(Scene&)>& more = {}) {
    world.Build([&](Scene& s) {
      rooms = BuildTwoRooms(s, doorWidth);
      if (more) more(s);
    });
    nav = world.scene().System<NavMeshSystem>();
    ASSERT_TRUE(nav->built());
  }

  // Runs frames until the agent has arrived, or seconds have passed.
  void WalkUntilArrived(NavAgent& a, float seconds) {
    // Pending counts as walking, since a freshly set destination may not have a path yet. The time
    // limit is turned into frames, 10 seconds being about 500 of 0.02, and running out of it is
    // not reported here, so callers check the position themselves.
    for (int i = 0; i < static_cast<int>(seconds / kDt) && (a.hasPath() || a.pathPending()); ++i) world.Step();
    world.Step(25);  // let it brake
  }
};

struct DoorwayCase {
  float width;
  NavPathStatus status;
};

class Doorways : public NavWorld, public ::testing::WithParamInterface<DoorwayCase> {};

TEST_P(Doorways, PassableWhenWideEnoughForTheAgent) {
  Build(GetParam().width);
  // The expected statuses were chosen for this radius, so a changed default stops the test here
  // instead of showing up as a puzzling path failure.
  ASSERT_FLOAT_EQ(nav->settings().agentRadius, 0.3f);
  NavPath path;
  // The call succeeds even for the narrow doorway; being cut off shows in the status, not in the
  // return value.
  ASSERT_TRUE(nav->CalculatePath({1, 0, 1}, {9, 0, 4}, path));
  EXPECT_EQ(path.status, GetParam().status);
  if (path.status == NavPathStatus::Complete) {
    // It goes through the doorway, not through the wall.
    bool through = false;
    for (std::size_t i = 1; i < path.corners.size(); ++i) {
      Vec3 a = path.corners[i - 1], b = path.corners[i];
      // A positive product means both corners lie on the same side of the wall plane x = 5, for
      // example (1 - 5) * (3 - 5) = 8, so this segment does not cross it.
      if ((a.x - 5) * (b.x - 5) > 0) continue;
      // Linear interpolation to the z at which the segment meets x = 5. From (4, 2) to (6, 3),
      // given as x and z, that is 2 + 1 * 1 / 2 = 2.5, the middle of the doorway.
      float z = a.z + (b.z - a.z) * (5 - a.x) / (b.x - a.x);
      through = std::fabs(z - 2.5f) < GetParam().width * 0.5f;
    }
    EXPECT_TRUE(through);
    EXPECT_NEAR(path.corners.back().x, 9, 0.05f);
  }
}

INSTANTIATE_TEST_SUITE_P(Widths, Doorways,
                         ::testing::Values(DoorwayCase{1.0f, NavPathStatus::Complete},
                                           DoorwayCase{1.4f, NavPathStatus::Complete},
                                           DoorwayCase{0.5f, NavPathStatus::Partial}));

// Toggles carving on a door leaf that fills the doorway and asks for the same path each time, so
// that the only thing that can change the answer is the hole in the mesh.
TEST_F(NavWorld, ACarvingObstacleAcrossTheDoorwayCutsTheRoomOffUntilItStops) {
  NavObstacle* door = nullptr;
  Build(1.0f, [&](Scene& s) { door = DoorLeaf(s, {5, 0, 2.5f}, 1.0f); });
  NavPath path;
  ASSERT_TRUE(nav->CalculatePath({1, 0, 1}, {9, 0, 4}, path));
  EXPECT_EQ(path.status, NavPathStatus::Complete);
  // No frame in between: the query itself brings the carving up to date.
  door->carving = true;
  ASSERT_TRUE(nav->CalculatePath({1, 0, 1}, {9, 0, 4}, path));
  EXPECT_EQ(path.status, NavPathStatus::Partial);
  EXPECT_TRUE(door->isCarved());
  // A partial path still has corners, and its last one must lie on the starting side of the wall
  // at x = 5.
  EXPECT_LT(path.corners.back().x, 5);
  door->carving = false;
  ASSERT_TRUE(nav->CalculatePath({1, 0, 1}, {9, 0, 4}, path));
  EXPECT_EQ(path.status, NavPathStatus::Complete);
  EXPECT_FALSE(door->isCarved());
}

// Guards against carving that ignores the rotation or turns it the wrong way: the first would
// leave the point along the slab walkable, the second would cut away its mirror image.
TEST_F(NavWorld, AnOrientedObstacleCarvesAlongItsTurn) {
  NavObstacle* slab = nullptr;
  Build(1.4f, [&](Scene& s) {
    // A thin slab 4 long in room B, turned 30 degrees about the vertical.
    SceneObject* o = s.CreateObject("Slab");
    o->SetPosition({7.5f, 1, 2.5f});
    o->SetEulerAngles({0, 30, 0});
    slab = o->AddComponent<NavObstacle>();
    slab->size = {0.2f, 2, 4};
    slab->carving = true;
  });
  world.RunFor(0.6f);  // stationary long enough to carve
  ASSERT_TRUE(slab->isCarved());
  // 1.5 along the slab's own forward is cut away; its mirror image across z is not.
  const Vec3 along = slab->gameObject().forward() * 1.5f;
  const Vec3 centre{7.5f, 0.05f, 2.5f};
  Vec3 on;
  // The search distance of 0.1 is kept small so that a point inside the hole cannot be answered
  // with mesh from beyond its edge.
  EXPECT_FALSE(nav->SamplePosition(centre + along, 0.1f, on));
  EXPECT_TRUE(nav->SamplePosition(centre + Vec3{-along.x, 0, along.z}, 0.1f, on));
  EXPECT_TRUE(nav->SamplePosition(centre + Vec3{1.2f, 0, -1.0f}, 0.1f, on));
}

TEST_F(NavWorld, CarveOnlyStationaryLiftsTheHoleWhileMoving) {
  NavObstacle* door = nullptr;
  Build(1.0f, [&](Scene& s) { door = DoorLeaf(s, {5, 0, 2.5f}, 1.0f); });
  door->carveOnlyStationary = true;
  // Half a second is 25 frames of 0.02, so one frame is too short for the hole to appear and the
  // 0.6 seconds run below are enough. After that a single frame with movement has to lift it
  // again.
  door->carvingTimeToStationary = 0.5f;
  door->carving = true;
  world.Step();
  EXPECT_FALSE(door->isCarved());  // it has not stood still long enough yet
  world.RunFor(0.6f);
  EXPECT_TRUE(door->isCarved());
  door->gameObject().Translate({0, 0, 0.2f});
  world.Step();
  EXPECT_FALSE(door->isCarved());
}

TEST_F(NavWorld, AnAgentWalksAroundTheWallAndStopsWithinItsStoppingDistance) {
  NavAgent* agent = nullptr;
  Build(1.0f, [&](Scene& s) { agent = Walker(s, {1, 0, 1}, 0.5f); });
  const Vec3 target{9, 0, 4};
  ASSERT_TRUE(agent->SetDestination(target));
  // The doorway flag starts true and is only ever cleared, so one crossing outside the opening is
  // remembered. The separate `crossed` flag keeps the test from passing when the agent never
  // reaches the wall at all.
  bool crossedInDoorway = true, crossed = false;
  float lastX = agent->gameObject().position().x;
  // Starts at the worst angle, so the check at the end fails if the sample during the walk was
  // never taken.
  float facing = 180;
  for (int i = 0; i < 600 && (agent->hasPath() || agent->pathPending()); ++i) {
    world.Step();
    Vec3 p = agent->gameObject().position();
    // The product is zero or negative when the wall plane lies between the two frames or is
    // touched, as with 4.98 and 5.02. The second condition leaves out an agent standing still
    // exactly on the plane.
    if ((lastX - 5) * (p.x - 5) <= 0 && lastX != p.x) {
      crossed = true;
      crossedInDoorway = crossedInDoorway && std::fabs(p.z - 2.5f) < 0.5f;
    }
    lastX = p.x;
    Vec3 v = agent->velocity();
    // Sampled once, three seconds into the walk, and only at a real walking speed, because the
    // direction of a tiny velocity says nothing about where the agent is heading.
    if (i == 150 && v.Length() > 1.0f) facing = Angle(agent->gameObject().forward(), Vec3{v.x, 0, v.z});
  }
  world.Step(50);
  Vec3 p = agent->gameObject().position();
  EXPECT_TRUE(crossed);
  EXPECT_TRUE(crossedInDoorway);
  EXPECT_LE(Distance(p, target), 0.5f + 0.05f);
  EXPECT_GT(Distance(p, target), 0.2f);  // it stopped early, as asked
  EXPECT_LT(agent->velocity().Length(), 0.05f);
  EXPECT_FALSE(agent->hasPath());
  EXPECT_LT(facing, 20.0f);  // turned towards where it goes
}

TEST_F(NavWorld, ADestinationOffTheMeshIsTakenToTheNearestPointOnIt) {
  NavAgent* agent = nullptr;
  Build(1.0f, [&](Scene& s) { agent = Walker(s, {1, 0, 1}); });
  ASSERT_TRUE(agent->SetDestination({13, 1, 2.5f}));  // beyond the east wall
  // The accepted destination is the point moved onto the mesh, near x = 9.6 and not the 13 asked
  // for, since the mesh keeps the agent's radius of 0.3 clear of the wall. Arrival is therefore
  // measured against destination() and not against the request.
  EXPECT_NEAR(agent->destination().x, 10 - 0.1f - 0.3f, 0.15f);
  WalkUntilArrived(*agent, 12);
  EXPECT_LT(Distance(agent->gameObject().position(), agent->destination()), 0.1f);
  EXPECT_FALSE(agent->SetDestination({500, 0, 500}));  // nothing near at all
}

TEST_F(NavWorld, AnAgentPutOffTheMeshGetsBackOnAndArrives) {
  NavAgent* agent = nullptr;
  Build(1.0f, [&](Scene& s) { agent = Walker(s, {1, 0, 1}); });
  ASSERT_TRUE(agent->SetDestination({9, 0, 4}));
  world.Step(10);
  // The destination is not set again after this, so the arrival checked at the end shows that the
  // original request outlives being put off the mesh. One frame must be enough to bring the agent
  // back to floor height.
  agent->gameObject().SetPosition({2, 3, -2});  // in the air, outside the house
  world.Step();
  EXPECT_TRUE(agent->isOnNavMesh());
  EXPECT_NEAR(agent->gameObject().position().y, 0, 0.1f);
  WalkUntilArrived(*agent, 15);
  EXPECT_LT(Distance(agent->gameObject().position(), {9, 0, 4}), 0.1f);
}

TEST_F(NavWorld, ADisabledAgentLeavesItsObjectToCodeAndStartsFromThereWhenEnabled) {
  NavAgent* agent = nullptr;
  Build(1.0f, [&](Scene& s) { agent = Walker(s, {1, 0, 1}); });
  ASSERT_TRUE(agent->SetDestination({4, 0, 4}));
  world.Step(5);
  agent->SetEnabled(false);
  agent->gameObject().SetPosition({8, 0, 1});
  world.Step(30);
  // Compared exactly, because over these 30 frames a disabled agent must not write to the object's
  // position at all.
  EXPECT_EQ(agent->gameObject().position(), (Vec3{8, 0, 1}));
  agent->SetEnabled(true);
  ASSERT_TRUE(agent->SetDestination({9, 0, 4}));
  world.Step();
  // One frame after setting off the agent must still be near where code left it. Had it kept its
  // place from before it was disabled, it would jump back into the other room.
  EXPECT_LT(Distance(agent->gameObject().position(), {8, 0, 1}), 0.1f);
  WalkUntilArrived(*agent, 10);
  EXPECT_LT(Distance(agent->gameObject().position(), {9, 0, 4}), 0.1f);
}

TEST_F(NavWorld, AnAgentPutBackAfterArrivingSetsOffAgainForTheSameDestination) {
  NavAgent* agent = nullptr;
  Build(1.0f, [&](Scene& s) { agent = Walker(s, {1, 0, 1}); });
  for (bool warp : {true, false}) {
    ASSERT_TRUE(agent->SetDestination({4, 0, 4}));
    WalkUntilArrived(*agent, 10);
    ASSERT_LT(Distance(agent->gameObject().position(), {4, 0, 4}), 0.1f);
    // A respawn: by Warp, or by code moving the object.
    if (warp) {
      ASSERT_TRUE(agent->Warp({1, 0, 1}));
    } else {
      agent->gameObject().SetPosition({1, 0, 1});
    }
    // The very same destination as before: an agent that took the repeated request as already
    // fulfilled would stay at the start.
    ASSERT_TRUE(agent->SetDestination({4, 0, 4}));
    // The path may still be pending when SetDestination returns, so a frame is run before asking
    // for it.
    world.Step();
    EXPECT_TRUE(agent->hasPath()) << (warp ? "warp" : "moved");
    WalkUntilArrived(*agent, 10);
    EXPECT_LT(Distance(agent->gameObject().position(), {4, 0, 4}), 0.1f) << (warp ? "warp" : "moved");
    // Puts the agent back at the start so that the second pass, where code moves the object,
    // begins from the same place as the first.
    agent->Warp({1, 0, 1});
  }
}

TEST_F(NavWorld, AStoppedAgentBrakesAndWalksOnWhenReleased) {
  NavAgent* agent = nullptr;
  Build(1.0f, [&](Scene& s) { agent = Walker(s, {1, 0, 1}); });
  ASSERT_TRUE(agent->SetDestination({4, 0, 4}));
  world.Step(30);
  agent->isStopped = true;
  // One second for braking. The position is recorded only after that, and 20 further frames may
  // then shift it by less than 0.01.
  world.Step(50);
  Vec3 held = agent->gameObject().position();
  world.Step(20);
  EXPECT_LT(Distance(agent->gameObject().position(), held), 0.01f);
  // Releasing the flag is all that is done; the destination set at the start has to survive the
  // stop.
  agent->isStopped = false;
  WalkUntilArrived(*agent, 10);
  EXPECT_LT(Distance(agent->gameObject().position(), {4, 0, 4}), 0.1f);
}

TEST_F(NavWorld, AnAgentBehindADoorThatStopsCarvingWalksOn) {
  NavAgent* agent = nullptr;
  NavObstacle* door = nullptr;
  Build(1.0f, [&](Scene& s) {
    agent = Walker(s, {1, 0, 1});
    door = DoorLeaf(s, {5, 0, 2.5f}, 1.0f);
    // Carving is on before the agent gets its destination, so its first path already ends in front
    // of the door.
    door->carving = true;
  });
  ASSERT_TRUE(agent->SetDestination({9, 0, 4}));
  WalkUntilArrived(*agent, 10);
  EXPECT_LT(agent->gameObject().position().x, 5);  // waits on this side
  door->carving = false;
  agent->SetDestination({9, 0, 4});  // the Wife asks again every frame
  WalkUntilArrived(*agent, 10);
  EXPECT_LT(Distance(agent->gameObject().position(), {9, 0, 4}), 0.1f);
}

TEST_F(NavWorld, NonFiniteInputsAreIgnored) {
  NavAgent* agent = nullptr;
  Build(1.0f, [&](Scene& s) { agent = Walker(s, {1, 0, 1}); });
  // Logging to stderr is off only around the rejected calls. These use EXPECT and not ASSERT, so a
  // failure does not leave the test before logging is switched on again.
  log::SetStderr(false);
  EXPECT_FALSE(agent->SetDestination({NAN, 0, 0}));
  EXPECT_FALSE(agent->Warp({0, INFINITY, 0}));
  NavPath path;
  EXPECT_FALSE(nav->CalculatePath({NAN, 0, 0}, {1, 0, 1}, path));
  log::SetStderr(true);
  world.Step(5);
  EXPECT_TRUE(agent->gameObject().position().IsFinite());
}

TEST_F(NavWorld, DebugDataHasTheMeshAndWalkingAgentsPaths) {
  NavAgent* agent = nullptr;
  Build(1.0f, [&](Scene& s) { agent = Walker(s, {1, 0, 1}); });
  agent->SetDestination({9, 0, 4});
  world.Step(5);
  NavDebugData d = nav->DebugData();
  ASSERT_FALSE(d.triangles.empty());
  // The triangles are a flat list of points, three in a row for each triangle.
  EXPECT_EQ(d.triangles.size() % 3, 0u);
  for (const Vec3& v : d.triangles) {
    EXPECT_GE(v.x, 0.0f);
    EXPECT_LE(v.x, 10.0f);
  }
  ASSERT_EQ(d.agentPaths.size(), 1u);
  // The agent has had five frames to get its path, and a drawable path needs at least two points.
  EXPECT_GE(d.agentPaths[0].size(), 2u);
}

TEST_F(NavWorld, TheSecondLoadReadsTheCacheAndADamagedCacheIsRebuilt) {
  Build();
  // Holds only if no entry for this geometry exists beforehand; the later steps also depend on
  // this build having written one.
  EXPECT_FALSE(nav->loadedFromCache());
  const std::string cache = nav->cachePath();
  ASSERT_TRUE(std::filesystem::exists(cache));
  NavPath first;
  ASSERT_TRUE(nav->CalculatePath({1, 0, 1}, {9, 0, 4}, first));

  // Calls the nav system's own Build on the unchanged scene, not the fixture's, so the geometry is
  // the same and the cache entry just written must be picked up.
  ASSERT_TRUE(nav->Build());
  EXPECT_TRUE(nav->loadedFromCache());
  NavPath again;
  ASSERT_TRUE(nav->CalculatePath({1, 0, 1}, {9, 0, 4}, again));
  EXPECT_EQ(again.corners, first.corners);

  // Cut short, then one byte flipped: both are noticed before Detour sees the data.
  const auto size = std::filesystem::file_size(cache);
  std::filesystem::resize_file(cache, size - 7);
  ASSERT_TRUE(nav->Build());
  EXPECT_FALSE(nav->loadedFromCache());
  {
    // Opened for reading and writing without truncation, so the rest of the file stays as it was.
    // The enclosing block closes the stream, which flushes the changed byte before the next Build
    // reads it.
    std::fstream f(cache, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(size / 2));
    char c = 0;
    f.read(&c, 1);
    // Reading moved the position one byte on, and a file stream also needs a seek between a read
    // and a write.
    f.seekp(static_cast<std::streamoff>(size / 2));
    // XOR with a non-zero mask changes the byte whatever its value was.
    c = static_cast<char>(c ^ 0x5a);
    f.write(&c, 1);
  }
  ASSERT_TRUE(nav->Build());
  EXPECT_FALSE(nav->loadedFromCache());
  ASSERT_TRUE(nav->CalculatePath({1, 0, 1}, {9, 0, 4}, again));
  EXPECT_EQ(again.corners, first.corners);
}

TEST_F(NavWorld, AMeshShippedWithTheGameIsReadWhenTheHomeHasNone) {
  Build();
  const std::filesystem::path cache = nav->cachePath();
  const std::filesystem::path shipped = cache.parent_path() / "shipped";
  std::filesystem::create_directories(shipped);
  std::filesystem::rename(cache, shipped / cache.filename());
  baked::SetShippedDir(shipped.string());
  struct Reset {
    std::filesystem::path dir;
    ~Reset() {
      baked::SetShippedDir(std::nullopt);
      std::filesystem::remove_all(dir);
    }
  } reset{shipped};
  ASSERT_TRUE(nav->Build());
  EXPECT_TRUE(nav->loadedFromCache());
  EXPECT_FALSE(std::filesystem::exists(cache));  // read, not made and written to the home
}

TEST_F(NavWorld, ChangedGeometryGetsItsOwnCacheEntry) {
  Build(1.0f);
  std::string a = nav->cachePath();
  Build(1.4f);
  // The wider doorway must lead to a different path, otherwise the second house could be given the
  // mesh of the first.
  EXPECT_NE(nav->cachePath(), a);
  EXPECT_FALSE(nav->loadedFromCache());
}

struct NavSceneData : ::testing::Test {
  test::TestWorld world{[](Engine& e) { InstallNav(e); }, kDt};
  // The physics components are registered too because the scenes here describe their floor with a
  // BoxCollider.
  void SetUp() override {
    RegisterNavComponents(Types());
    RegisterPhysicsComponents(Types());
  }
  // Returns an empty string on success and the error text otherwise, so one value serves both to
  // assert success and to search for the path of the bad setting.
  std::string Load(const std::string& json) {
    std::string error;
    return world.LoadText(json, &error) ? "" : error;
  }
};

TEST_F(NavSceneData, SettingsAreReadAndTheMeshIsBuiltOnLoad) {
  // The floor is 0.2 thick and centred at y = -0.1, so its top is at 0. It reaches 4 in x and z,
  // less 0.4 for the agent radius, which leaves the point (3, 0, 3) sampled below on the mesh.
  ASSERT_EQ(Load(R"({"settings": {"nav": {"agentRadius": 0.4, "cellSize": 0.15, "tileSize": 40}},
    "objects": [{"id": "level", "components": [{"type": "NavMeshSource"}], "children": [
      {"id": "floor", "position": [0, -0.1, 0], "components": [{"type": "BoxCollider", "size": [8, 0.2, 8]}]}]},
      {"id": "wife", "position": [1, 0, 1], "components": [{"type": "NavAgent", "stoppingDistance": 0.5}]}]})"),
            "");
  NavMeshSystem* nav = world.scene().System<NavMeshSystem>();
  EXPECT_TRUE(nav->built());
  EXPECT_FLOAT_EQ(nav->settings().agentRadius, 0.4f);
  EXPECT_FLOAT_EQ(nav->settings().cellSize, 0.15f);
  EXPECT_EQ(nav->settings().tileSize, 40);
  Vec3 on;
  EXPECT_TRUE(nav->SamplePosition({3, 0, 3}, 0.5f, on));
}

TEST_F(NavSceneData, BadValuesAreRefusedWithTheirPath) {
  EXPECT_NE(Load(R"({"settings": {"nav": {"cellSize": 0}}, "objects": []})").find("/settings/nav/cellSize"),
            std::string::npos);
  EXPECT_NE(Load(R"({"settings": {"nav": {"tileSize": 3}}, "objects": []})").find("/settings/nav/tileSize"),
            std::string::npos);
  // A misspelled key is an error of its own and is not skipped, so a typing slip cannot quietly
  // leave the default in force.
  EXPECT_NE(Load(R"({"settings": {"nav": {"agentRaduis": 1}}, "objects": []})").find("/settings/nav/agentRaduis"),
            std::string::npos);
  EXPECT_NE(Load(R"({"objects": [{"id": "d", "components": [{"type": "NavObstacle", "size": [1, 0, 1]}]}]})")
                .find("/objects/0/components/0/size"),
            std::string::npos);
  EXPECT_NE(Load(R"({"objects": [{"id": "w", "components": [{"type": "NavAgent", "radius": -1}]}]})")
                .find("/objects/0/components/0/radius"),
            std::string::npos);
}

}  // namespace
}  // namespace fd

namespace fd {
namespace {

// The benchmarks' house: every room reachable, and one carved door sends paths round.
TEST(HouseFixture, EveryRoomIsReachableAndACarvedDoorReroutes) {
  test::TestWorld world{[](Engine& e) {
                          InstallPhysics(e);
                          InstallNav(e);
                        },
                        0.02f};
  fixtures::HouseFixture house;
  world.Build([&](Scene& s) { house = fixtures::BuildHouse(s); });
  NavMeshSystem* nav = world.scene().System<NavMeshSystem>();
  ASSERT_TRUE(nav->built());
  EXPECT_EQ(house.doors.size(), 13u);
  EXPECT_EQ(house.items.size(), 30u);
  EXPECT_EQ(house.volumes.size(), 40u);
  // The first room is also paired with itself. Since the others are all reached from it, they are
  // connected to one another through it.
  for (const Vec3& c : house.roomCentres) {
    NavPath path;
    ASSERT_TRUE(nav->CalculatePath(house.roomCentres[0], c, path));
    EXPECT_EQ(path.status, NavPathStatus::Complete) << c.x << " " << c.z;
  }
  NavPath open, closed;
  ASSERT_TRUE(nav->CalculatePath(house.roomCentres[1], house.roomCentres[2], open));
  house.doors[3].obstacle->carving = true;  // the doorway between rooms 1 and 2
  ASSERT_TRUE(nav->CalculatePath(house.roomCentres[1], house.roomCentres[2], closed));
  EXPECT_EQ(closed.status, NavPathStatus::Complete);
  // The closed path must be complete and more than 5 longer, which shows that it takes another way
  // round and does not squeeze past the door.
  EXPECT_GT(closed.Length(), open.Length() + 5);
}

}  // namespace
}  // namespace fd
