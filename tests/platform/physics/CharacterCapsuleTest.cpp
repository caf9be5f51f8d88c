// The character capsule on real Bullet: standing, falling, sliding, steps and contact reports.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Log.h"
#include "tests/fixtures/physics/PhysicsFixtures.h"
#include "tests/support/TestWorld.h"

namespace fd {
namespace {

using namespace fixtures;

// Drives a character capsule through small scenes the way a player controller would and compares
// where it ends up with positions worked out from the geometry. A frame is PlayerFrame, which
// moves the capsule twice, followed by a world step. Because the walk is applied in both moves,
// the distance covered per frame is twice the walk speed times kDt, and the frame counts in the
// tests rest on that. Expected resting places include the capsule's skin width, the gap it keeps
// from surfaces.
constexpr float kDt = 0.02f;
// Used as a speed and not as an acceleration: each frame pushes the capsule down by 10 * 0.02 =
// 0.2, however long it has been falling.
constexpr float kGravity = 10.0f;

// What the player controller does each frame: a walk move, then the walk again with a fall
// at constant speed.
void PlayerFrame(CharacterCapsule& c, Vec3 walk) {
  // With a walk of 3 this move covers 0.06 and the next one another 0.06, so 0.12 per frame in
  // all.
  c.Move(walk * kDt);
  c.Move((walk - Vec3{0, kGravity, 0}) * kDt);
}

struct CapsuleWorld : ::testing::Test {
  test::TestWorld world{[](Engine& e) { InstallPhysics(e); }, kDt};
};

TEST_F(CapsuleWorld, StandsStillOnAFloor) {
  CharacterCapsule* cap = nullptr;
  world.Build([&](Scene& s) {
    Floor(s, {0, 0, 0}, {20, 1, 20});
    cap = Player(s, {0, 0.5f, 0});
  });
  std::vector<float> heights;
  for (int i = 0; i < 120; ++i) {
    PlayerFrame(*cap, {});
    world.Step();
    heights.push_back(cap->gameObject().position().y);
  }
  EXPECT_TRUE(cap->isGrounded());
  EXPECT_NEAR(heights.back(), cap->skinWidth, 1e-3f);
  // The capsule starts 0.5 up and lands within a few frames. From frame 60 on the height must
  // equal the last one to within float rounding, so even slight jitter on the floor is caught.
  for (std::size_t i = 60; i < heights.size(); ++i) EXPECT_FLOAT_EQ(heights[i], heights.back()) << "frame " << i;
}

TEST_F(CapsuleWorld, FallsOffALedgeAtConstantSpeed) {
  CharacterCapsule* cap = nullptr;
  world.Build([&](Scene& s) {
    Box(s, "Ledge", {-5, 4.5f, 0}, {10, 1, 10}, "Floor");  // top at 5, edge at x = 0
    // Over 150 frames at 0.12 the capsule travels about 18, from x = -1 to 17, and the floor
    // reaches x = 20, so it lands and stays on it.
    Floor(s, {0, 0, 0}, {40, 1, 40});
    cap = Player(s, {-1, 5.02f, 0});
  });
  std::vector<float> heights;
  for (int i = 0; i < 150; ++i) {
    PlayerFrame(*cap, {3, 0, 0});
    world.Step();
    heights.push_back(cap->gameObject().position().y);
  }
  int falling = 0;
  for (std::size_t i = 1; i < heights.size(); ++i) {
    // Leaves out the ledge and the landing, where a frame's drop can be cut short. The 4 units in
    // between take about 20 frames at 0.2 each, hence the demand for more than 15 samples.
    if (heights[i - 1] > 4.5f || heights[i] < 0.5f) continue;  // mid-fall frames only
    EXPECT_NEAR(heights[i] - heights[i - 1], -kGravity * kDt, 1e-4f) << "frame " << i;
    ++falling;
  }
  EXPECT_GT(falling, 15);
  EXPECT_TRUE(cap->isGrounded());
  EXPECT_NEAR(heights.back(), cap->skinWidth, 1e-3f);
}

TEST_F(CapsuleWorld, SlidesAlongAWallItWalksInto) {
  CharacterCapsule* cap = nullptr;
  world.Build([&](Scene& s) {
    Floor(s, {0, 0, 0}, {40, 1, 40});
    Box(s, "Wall", {0, 1.5f, 2.5f}, {40, 3, 1});  // face at z = 2
    cap = Player(s, {0, 0.02f, 0});
  });
  // Each component is 3 / sqrt(2), about 2.12, so the capsule nears the wall by about 0.085 per
  // frame and reaches it in fewer than 24 of the 100 frames. The rest of the run is spent sliding,
  // and the full walk along x comes to about 8.5.
  const Vec3 walk = Vec3{1, 0, 1}.Normalized() * 3.0f;
  for (int i = 0; i < 100; ++i) {
    PlayerFrame(*cap, walk);
    world.Step();
  }
  Vec3 p = cap->gameObject().position();
  EXPECT_NEAR(p.z, 2.0f - cap->radius - cap->skinWidth, 0.01f);
  // Along the wall it keeps (at least) the part of the walk parallel to it.
  EXPECT_GT(p.x, 0.95f * walk.x * 2 * kDt * 100);
  EXPECT_TRUE(Has(cap->collisionFlags(), CollisionFlags::Below));
  EXPECT_NEAR(p.y, cap->skinWidth, 1e-3f);
}

// A step height and whether the capsule should get onto it. The values 0.28 and 0.32 lie close on
// either side of the step offset of 0.3.
struct StepCase {
  float height;
  bool climbs;
  // GoogleTest finds this function by argument-dependent lookup and uses it to print the case in
  // its messages.
  friend void PrintTo(const StepCase& c, std::ostream* os) { *os << c.height << (c.climbs ? " climbs" : " stops"); }
};

class CapsuleSteps : public CapsuleWorld, public ::testing::WithParamInterface<StepCase> {};

TEST_P(CapsuleSteps, ClimbsOnlyStepsLowerThanItsStepOffset) {
  const StepCase c = GetParam();
  CharacterCapsule* cap = nullptr;
  world.Build([&](Scene& s) {
    Floor(s, {0, 0, 0}, {40, 1, 40});
    // Centred at half its height so that the step stands on the floor at y = 0 with its top at
    // exactly c.height.
    Box(s, "Step", {3, c.height * 0.5f, 0}, {2, c.height, 6});  // from x = 2 to 4
    cap = Player(s, {0, 0.02f, 0});
  });
  ASSERT_FLOAT_EQ(cap->stepOffset, 0.3f);
  // 0.12 per frame (the walk counts twice): on top of the step after about 25 frames.
  for (int i = 0; i < 25; ++i) {
    // After 25 frames a climbing capsule is near x = 3, the middle of the step. Some nine frames
    // more would bring it to the far edge at x = 4, and the height check would no longer hold.
    PlayerFrame(*cap, {3, 0, 0});
    world.Step();
  }
  Vec3 p = cap->gameObject().position();
  if (c.climbs) {
    EXPECT_NEAR(p.y, c.height + cap->skinWidth, 1e-3f);
    EXPECT_GT(p.x, 2.5f);
    EXPECT_TRUE(cap->isGrounded());
  } else {
    EXPECT_NEAR(p.y, cap->skinWidth, 1e-3f);
    // Together with the next check this places the capsule right against the step's face at x = 2,
    // neither pushed into it nor halted well before it.
    EXPECT_LT(p.x, 2.0f - cap->radius + 0.02f);
    EXPECT_GT(p.x, 2.0f - cap->radius - 0.05f);
  }
}

INSTANTIATE_TEST_SUITE_P(Heights, CapsuleSteps,
                         ::testing::Values(StepCase{0.1f, true}, StepCase{0.28f, true}, StepCase{0.32f, false},
                                           StepCase{0.6f, false}));

TEST_F(CapsuleWorld, WalksUpGentleRampsButNotSteepOnes) {
  CharacterCapsule* gentle = nullptr;
  CharacterCapsule* steep = nullptr;
  world.Build([&](Scene& s) {
    Floor(s, {0, 0, 0}, {40, 1, 40});
    // The ramps are 4 wide and centred at z = -5 and z = 5, so each capsule has a lane of its own.
    // They are centred at floor height, which buries the lower half and lets the slope rise out of
    // the floor near x = 4.
    for (auto [z, deg] : {std::pair{-5.0f, 25.0f}, std::pair{5.0f, 60.0f}}) {
      SceneObject* ramp = Box(s, "Ramp", {4, 0, z}, {6, 0.2f, 4});
      ramp->SetEulerAngles({0, 0, deg});  // rises towards +x
    }
    gentle = Player(s, {0, 0.02f, -5});
    steep = Player(s, {0, 0.02f, 5});
  });
  float gentleTop = 0, steepTop = 0;
  for (int i = 0; i < 80; ++i) {
    PlayerFrame(*gentle, {2, 0, 0});
    PlayerFrame(*steep, {2, 0, 0});
    world.Step();
    // The highest point is kept, not the last one, so dropping off the far end of a ramp would not
    // hide a climb.
    gentleTop = std::max(gentleTop, gentle->gameObject().position().y);
    steepTop = std::max(steepTop, steep->gameObject().position().y);
  }
  EXPECT_GT(gentleTop, 1.0f);
  EXPECT_LT(steepTop, 0.1f);
}

TEST_F(CapsuleWorld, ReportsEveryColliderTouchedWithItsObject) {
  CharacterCapsule* cap = nullptr;
  world.Build([&](Scene& s) {
    Floor(s, {0, 0, 0}, {40, 1, 40});
    // The trap is 0.1 high, below the step offset, so the capsule can walk onto it. It spans x =
    // 1.1 to 1.9, well within the 4.8 that 40 frames cover.
    Box(s, "Trap", {1.5f, 0.05f, 0}, {0.8f, 0.1f, 0.8f}, "Trap");
    cap = Player(s, {0, 0.02f, 0});
  });
  std::vector<std::string> heard;
  auto* listener = cap->gameObject().AddComponent<Recorder>();
  // The callback is tied to the listener component, whose destruction ends it further down. It
  // fills a local vector by reference, so that vector has to outlive the calls.
  cap->AddHitListener(*listener, [&](const CapsuleHit& h) { heard.push_back(h.gameObject->tag); });
  bool sawTrap = false;
  for (int i = 0; i < 40 && !sawTrap; ++i) {
    PlayerFrame(*cap, {3, 0, 0});
    // Read before the world steps, directly after the moves that produced the contacts.
    for (const CapsuleHit& h : cap->hits())
      if (h.gameObject->name == "Trap" && h.collider == h.gameObject->GetComponent<Collider>()) sawTrap = true;
    world.Step();
  }
  EXPECT_TRUE(sawTrap);
  EXPECT_NE(std::find(heard.begin(), heard.end(), "Trap"), heard.end());
  EXPECT_NE(std::find(heard.begin(), heard.end(), "Floor"), heard.end());

  // A destroyed listener hears nothing more.
  Component::Destroy(listener);
  world.Step();
  // Cleared after the step, so that only what the next moves report is counted.
  heard.clear();
  PlayerFrame(*cap, {});
  // Shows that there were contacts to report; without this, an empty `heard` could simply mean
  // that nothing was touched.
  EXPECT_FALSE(cap->hits().empty());
  EXPECT_TRUE(heard.empty());
}

TEST_F(CapsuleWorld, DisabledItNeitherMovesNorBlocks) {
  CharacterCapsule* cap = nullptr;
  SceneObject* ball = nullptr;
  world.Build([&](Scene& s) {
    Floor(s, {0, 0, 0}, {40, 1, 40});
    cap = Player(s, {0, 0.02f, 0});
    ball = Item(s, "Ball", {0, 4, 0}, {0.3f, 0.3f, 0.3f});
  });
  PhysicsWorld* physics = world.scene().System<PhysicsWorld>();
  // The control for the same ray below: at height 1 it meets the capsule while that is enabled, so
  // the later miss is due to disabling it.
  EXPECT_TRUE(physics->Raycast({-3, 1, 0}, {1, 0, 0}, 10, Layers::kEverything));
  cap->SetEnabled(false);
  EXPECT_EQ(cap->Move({1, 0, 0}), CollisionFlags::None);
  EXPECT_EQ(cap->gameObject().position(), (Vec3{0, 0.02f, 0}));
  EXPECT_FALSE(physics->Raycast({-3, 1, 0}, {1, 0, 0}, 10, Layers::kEverything));
  // The ball needs about 0.9 seconds to fall from a height of 4, so it has come to rest by now.
  // Its size of 0.3 puts its centre at 0.15 when it lies on the floor.
  world.RunFor(2.0f);
  EXPECT_NEAR(ball->position().y, 0.15f, 0.05f);  // fell through where the capsule stands
}

TEST_F(CapsuleWorld, IgnoresNonFiniteDisplacements) {
  CharacterCapsule* cap = nullptr;
  world.Build([&](Scene& s) {
    Floor(s, {0, 0, 0}, {40, 1, 40});
    cap = Player(s, {0, 0.02f, 0});
  });
  // The calls in between use EXPECT, which carries on after a failure, so logging is restored in
  // either case.
  log::SetStderr(false);
  EXPECT_EQ(cap->Move({NAN, 0, 0}), CollisionFlags::None);
  EXPECT_EQ(cap->Move({0, INFINITY, 0}), CollisionFlags::None);
  log::SetStderr(true);
  EXPECT_EQ(cap->gameObject().position(), (Vec3{0, 0.02f, 0}));
  // An ordinary frame afterwards shows that the rejected values left nothing non-finite behind in
  // the capsule.
  PlayerFrame(*cap, {1, 0, 0});
  EXPECT_TRUE(cap->gameObject().position().IsFinite());
}

}  // namespace
}  // namespace fd
