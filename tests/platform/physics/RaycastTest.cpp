// Ray and line casts against layers, triggers and switched-off colliders.
#include <gtest/gtest.h>

#include "tests/fixtures/physics/PhysicsFixtures.h"
#include "tests/support/TestWorld.h"

namespace fd {
namespace {

using namespace fixtures;

// Queries select this layer by its bit: 1u << 9 is a mask of 512, which matches only objects on
// layer 9.
constexpr int kWallLayer = 9;  // "Interactive"

// GoogleTest builds a new fixture, and so a new scene, for each test, so a test may move, relayer
// or disable the objects without affecting the next.
struct RayWorld : ::testing::Test {
  test::TestWorld world{[](Engine& e) { InstallPhysics(e); }, 0.02f};
  PhysicsWorld* physics = nullptr;
  SceneObject* wall = nullptr;
  SceneObject* volume = nullptr;
  SceneObject* hidden = nullptr;

  // Along +x from the origin: a trigger at x = 2, a wall at x = 5, and beyond it a box on
  // "Ignore Raycast" at x = 8.
  void SetUp() override {
    world.Build([&](Scene& s) {
      volume = Volume(s, "Volume", {2, 0, 0}, {1, 1, 1}, "Noise");
      wall = Box(s, "Wall", {5, 0, 0}, {1, 3, 3}, "Wall", kWallLayer);
      // This box lies behind the origin, so rays along +x never meet it and only the tests that
      // cast along -x depend on it.
      hidden = Box(s, "Hidden", {-3, 0, 0}, {1, 1, 1}, "Hidden", Layers::kIgnoreRaycast);
    });
    physics = world.scene().System<PhysicsWorld>();
  }
};

// One query and the object it should meet first. globalHitsTriggers matters only with UseGlobal:
// "collide" turns it off and still expects the trigger, and "ignore" turns it on and still expects
// the wall.
struct RayCase {
  const char* name;
  std::uint32_t mask;
  QueryTriggers triggers;
  bool globalHitsTriggers;
  const char* expected;  // name of the first object hit, or "" for none
  // GoogleTest finds this by argument-dependent lookup and prints the case name on failure instead
  // of the raw bytes of the struct.
  friend void PrintTo(const RayCase& c, std::ostream* os) { *os << c.name; }
};

class RayCases : public RayWorld, public ::testing::WithParamInterface<RayCase> {};

TEST_P(RayCases, FirstHitFollowsLayerMaskAndTriggerSetting) {
  const RayCase c = GetParam();
  physics->queriesHitTriggers = c.globalHitsTriggers;
  RaycastHit hit;
  bool got = physics->Raycast({0, 0, 0}, {1, 0, 0}, 20, c.mask, hit, c.triggers);
  // A miss becomes an empty string, so hits and misses share one comparison, and hit.gameObject is
  // read only after a successful cast.
  EXPECT_EQ(got ? hit.gameObject->name : std::string(), c.expected);
  if (got) {
    EXPECT_EQ(hit.collider, hit.gameObject->GetComponent<Collider>());
  }
}

// In "wall_only" the trigger stands nearer and triggers count, yet its layer is not in the mask,
// so the wall is first. In "default_only" the mask drops the wall and Ignore drops the trigger, so
// nothing is left. The last argument turns names into test names, so they must be unique and use
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, RayCases,
    ::testing::Values(RayCase{"global_on", Layers::kDefaultRaycastMask, QueryTriggers::UseGlobal, true, "Volume"},
                      RayCase{"global_off", Layers::kDefaultRaycastMask, QueryTriggers::UseGlobal, false, "Wall"},
                      RayCase{"ignore", Layers::kDefaultRaycastMask, QueryTriggers::Ignore, true, "Wall"},
                      RayCase{"collide", Layers::kDefaultRaycastMask, QueryTriggers::Collide, false, "Volume"},
                      RayCase{"wall_only", 1u << kWallLayer, QueryTriggers::UseGlobal, true, "Wall"},
                      RayCase{"default_only", 1u << Layers::kDefault, QueryTriggers::Ignore, true, ""}),
    [](const ::testing::TestParamInfo<RayCase>& p) { return std::string(p.param.name); });

TEST_F(RayWorld, ReportsPointNormalAndDistance) {
  RaycastHit hit;
  // The direction has length 2 on purpose: distance is in world units, not multiples of the
  // direction. The wall is 1 thick at x = 5, so its near face is at 5 - 0.5 = 4.5, and a result of
  // 2.25 would mean the direction was not normalized.
  ASSERT_TRUE(physics->Raycast({0, 0.5f, 0}, {2, 0, 0}, 20, 1u << kWallLayer, hit));
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.point.x, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);
  EXPECT_FALSE(physics->Raycast({0, 0, 0}, {1, 0, 0}, 4.4f, 1u << kWallLayer));
}

TEST_F(RayWorld, DefaultMaskSkipsIgnoreRaycastButEverythingHitsIt) {
  // With no mask argument the default one applies, which leaves out the box at x = -3. The second
  // cast differs only in its mask, proving that the box is in the ray's way.
  EXPECT_FALSE(physics->Raycast({0, 0, 0}, {-1, 0, 0}, 20));
  EXPECT_TRUE(physics->Raycast({0, 0, 0}, {-1, 0, 0}, 20, Layers::kEverything));
}

TEST_F(RayWorld, LineCastStopsAtItsEnd) {
  RaycastHit hit;
  // A line cast takes an end point instead of a direction and length. The ends 4.4 and 4.6 lie on
  // either side of the wall's face at 4.5.
  EXPECT_FALSE(physics->Linecast({0, 0, 0}, {4.4f, 0, 0}, 1u << kWallLayer, hit));
  EXPECT_TRUE(physics->Linecast({0, 0, 0}, {4.6f, 0, 0}, 1u << kWallLayer, hit));
  EXPECT_EQ(hit.gameObject, wall);
}

TEST_F(RayWorld, ARayFromInsideAColliderDoesNotHitIt) {
  RaycastHit hit;
  // The ray starts at the wall's centre with all layers and triggers included, so the wall is left
  // out only because the origin is inside it. The volume at x = 2 comes next, before the box at x
  // = -3.
  ASSERT_TRUE(physics->Raycast({5, 0, 0}, {-1, 0, 0}, 20, Layers::kEverything, hit, QueryTriggers::Collide));
  EXPECT_EQ(hit.gameObject, volume);
}

// No world step runs between a change and the query after it, so each change has to reach the
// physics world by itself.
TEST_F(RayWorld, LayerChangesAndDisabledCollidersTakeEffectAtOnce) {
  const std::uint32_t wallMask = 1u << kWallLayer;
  wall->SetLayer(Layers::kDefault);
  EXPECT_FALSE(physics->Raycast({0, 0, 0}, {1, 0, 0}, 20, wallMask));
  wall->SetLayer(kWallLayer);
  EXPECT_TRUE(physics->Raycast({0, 0, 0}, {1, 0, 0}, 20, wallMask));
  wall->GetComponent<BoxCollider>()->SetEnabled(false);
  EXPECT_FALSE(physics->Raycast({0, 0, 0}, {1, 0, 0}, 20, wallMask));
  // Enabled again before the move, so that the next miss can come only from the new position. The
  // wall is 3 high and now spans y = 8.5 to 11.5.
  wall->GetComponent<BoxCollider>()->SetEnabled(true);
  wall->SetPosition({5, 10, 0});  // moved by code: follows at once, no step needed
  EXPECT_FALSE(physics->Raycast({0, 0, 0}, {1, 0, 0}, 20, wallMask));
  EXPECT_TRUE(physics->Raycast({0, 10, 0}, {1, 0, 0}, 20, wallMask));
}

TEST_F(RayWorld, DegenerateQueriesHitNothing) {
  EXPECT_FALSE(physics->Raycast({0, 0, 0}, {0, 0, 0}, 20, Layers::kEverything));
  EXPECT_FALSE(physics->Raycast({0, 0, 0}, {1, 0, 0}, 0, Layers::kEverything));
  EXPECT_FALSE(physics->Raycast({NAN, 0, 0}, {1, 0, 0}, 20, Layers::kEverything));
  EXPECT_FALSE(physics->Raycast({0, 0, 0}, {1, 0, 0}, NAN, Layers::kEverything));
  // The same ray with a usable length does hit, which shows that the misses above come from the
  // bad arguments. Infinity is a valid length, unlike NaN.
  EXPECT_TRUE(physics->Raycast({0, 0, 0}, {1, 0, 0}, INFINITY, Layers::kEverything));
}

}  // namespace
}  // namespace fd

namespace fd {
namespace {

TEST(MeshColliders, AreHitFromTheFrontAndCarryBodies) {
  test::TestWorld world{[](Engine& e) { InstallPhysics(e); }, 0.02f};
  SceneObject* ball = nullptr;
  world.Build([&](Scene& s) {
    SceneObject* floor = s.CreateObject("MeshFloor");
    // The plane mesh is 1 x 1, so this scale makes a 20 x 20 floor that reaches 10 units from the
    // origin in x and z.
    floor->SetLocalScale({20, 1, 20});
    floor->AddComponent<MeshFilter>()->mesh = "plane";
    floor->AddComponent<MeshCollider>();
    ball = fixtures::Item(s, "Ball", {0, 2, 0}, {0.3f, 0.3f, 0.3f});
  });
  PhysicsWorld* physics = world.scene().System<PhysicsWorld>();
  RaycastHit hit;
  // Cast at x = z = 3, well clear of the ball above the origin, so the floor is the first thing in
  // its way.
  ASSERT_TRUE(physics->Raycast({3, 5, 3}, {0, -1, 0}, 10, Layers::kEverything, hit));
  EXPECT_EQ(hit.gameObject->name, "MeshFloor");
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
  // The same spot from below meets the back of the triangles, which does not count as a hit.
  EXPECT_FALSE(physics->Raycast({3, -5, 3}, {0, 1, 0}, 10, Layers::kEverything));
  world.RunFor(2.0f);
  // The ball is 0.3 high and the plane lies at y = 0, so at rest its centre is at 0.15.
  EXPECT_NEAR(ball->position().y, 0.15f, 0.03f);
}

}  // namespace
}  // namespace fd
