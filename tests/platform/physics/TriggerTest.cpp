// Trigger and collision reports from real Bullet contacts.
#include <gtest/gtest.h>

#include "tests/fixtures/physics/PhysicsFixtures.h"
#include "tests/support/TestWorld.h"

namespace fd {
namespace {

using namespace fixtures;

constexpr float kDt = 0.02f;

// The scene is made by Build() rather than SetUp(), so tests that need another layout can make
// their own. In those tests the four pointers stay null.
struct TriggerWorld : ::testing::Test {
  test::TestWorld world{[](Engine& e) { InstallPhysics(e); }, kDt};
  SceneObject* volume = nullptr;
  SceneObject* mover = nullptr;
  Recorder* inVolume = nullptr;
  Recorder* onMover = nullptr;

  // A 2 x 2 x 2 volume at the origin and a small kinematic box, tagged "Wife", to its left.
  void Build() {
    world.Build([&](Scene& s) {
      volume = Volume(s, "DoorVolume", {0, 1, 0}, {2, 2, 2});
      inVolume = volume->AddComponent<Recorder>();
      mover = Box(s, "Wife", {-3, 1, 0}, {0.5f, 0.5f, 0.5f}, "Wife");
      // A kinematic body goes where its transform is put and is not moved by gravity or contacts,
      // so the tests control its path exactly.
      mover->AddComponent<Rigidbody>()->isKinematic = true;
      onMover = mover->AddComponent<Recorder>();
    });
  }
};

TEST_F(TriggerWorld, EnterStayExitArriveInStepCountsOnBothSides) {
  Build();
  // 0.05 per step: inside while the box's centre is within 1.25 of the volume's, about 50 steps.
  int inside = 0;
  // 120 steps of 0.05 carry the box from x = -3 to x = 3. The half widths 1 and 0.25 add up to the
  // 1.25 used below, which gives 51 positions inside, from -1.25 to 1.25.
  for (int i = 0; i < 120; ++i) {
    mover->Translate({0.05f, 0, 0});
    world.Step();
    if (std::fabs(mover->position().x) <= 1.25f + 1e-3f) ++inside;  // touching counts
  }
  EXPECT_EQ(inVolume->enters, 1);
  EXPECT_EQ(inVolume->exits, 1);
  // One step of slack allows for the borders, where the first step is an enter and rounding
  // decides whether mere touching counts.
  EXPECT_NEAR(inVolume->stays, inside, 1);
  EXPECT_EQ(inVolume->enterTags, std::vector<std::string>{"Wife"});
  EXPECT_EQ(inVolume->exitTags, std::vector<std::string>{"Wife"});
  EXPECT_EQ(onMover->enters, 1);
  EXPECT_EQ(onMover->exits, 1);
  EXPECT_EQ(onMover->stays, inVolume->stays);
  // Each side is told about the other one: the mover sees the volume, which was built without a
  // tag.
  EXPECT_EQ(onMover->enterTags, std::vector<std::string>{"Untagged"});
}

TEST_F(TriggerWorld, DisablingOrDestroyingInsideTheVolumeReportsExitAtOnce) {
  Build();
  mover->SetPosition({0, 1, 0});
  world.Step();
  ASSERT_EQ(inVolume->enters, 1);
  auto* col = mover->GetComponent<BoxCollider>();
  col->SetEnabled(false);
  // No step has run since the collider was switched off, so the exit must be reported from within
  // SetEnabled, and to both objects.
  EXPECT_EQ(inVolume->exits, 1);
  EXPECT_EQ(onMover->exits, 1);
  int stays = inVolume->stays;
  world.Step(5);
  // Once the exit is out, further steps must not report stays for the disabled pair.
  EXPECT_EQ(inVolume->stays, stays);
  col->SetEnabled(true);
  // Unlike the exit, a new enter needs a step, because the overlap has to be found again first.
  world.Step();
  EXPECT_EQ(inVolume->enters, 2);

  // The volume itself switched off counts too.
  volume->GetComponent<BoxCollider>()->SetEnabled(false);
  EXPECT_EQ(inVolume->exits, 2);
  volume->GetComponent<BoxCollider>()->SetEnabled(true);
  world.Step();
  EXPECT_EQ(inVolume->enters, 3);

  // Destroyed: the exit comes when the destroy takes effect, and the dead side hears nothing.
  Component::Destroy(mover);
  world.Step();
  EXPECT_EQ(inVolume->exits, 3);
  // The tag must still be readable in the exit report, although the object it belongs to is being
  // destroyed.
  EXPECT_EQ(inVolume->exitTags.back(), "Wife");
  // More steps make sure that the removed collider leaves no pair behind that would report a
  // second exit.
  world.Step(5);
  EXPECT_EQ(inVolume->exits, 3);
}

TEST_F(TriggerWorld, DeactivatingTheObjectReportsExit) {
  Build();
  mover->SetPosition({0, 1, 0});
  world.Step(3);
  mover->SetActive(false);
  // Deactivating the whole object has to act like disabling its collider: the exit arrives without
  // a step, and the mover's own recorder still hears it.
  EXPECT_EQ(inVolume->exits, 1);
  EXPECT_EQ(onMover->exits, 1);
}

// Components that count into a number outside themselves, so the count outlives them.
struct Counting : Component {
  // Must be set before the first report, since the callbacks write through it without a check.
  int* calls = nullptr;
  void OnTriggerEnter(Collider&) override { ++*calls; }
  void OnTriggerStay(Collider&) override { ++*calls; }
  void OnTriggerExit(Collider&) override { ++*calls; }
};
// Destroys another component from inside a report, while the same event is still being handed out
// to the components of that object.
struct Killer : Component {
  Component* victim = nullptr;
  void OnTriggerEnter(Collider&) override { Destroy(victim); }
};

TEST_F(TriggerWorld, AComponentDestroyedDuringAReportHearsNothing) {
  Build();
  int calls = 0;
  auto* killer = volume->AddComponent<Killer>();
  auto* victim = volume->AddComponent<Counting>();
  victim->calls = &calls;
  killer->victim = victim;
  // The handle turns false once the component is gone. The raw pointer cannot tell, and must not
  // be used after the steps.
  Handle<Component> handle(victim);
  mover->SetPosition({0, 1, 0});
  world.Step(5);
  EXPECT_FALSE(handle);
  // Zero also rules out the enter itself: the killer has to run before the victim, and the victim
  // must then be skipped within the same round of reports.
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(inVolume->enters, 1);
}

TEST_F(TriggerWorld, VolumesOverStaticGeometryCostNothingAndReportNothing) {
  Recorder* rec = nullptr;
  world.Build([&](Scene& s) {
    Floor(s, {0, 0, 0}, {20, 1, 20});
    // Centred on the floor's surface, so the two overlap from the start. Neither has a Rigidbody
    // and neither moves.
    SceneObject* v = Volume(s, "Noise", {0, 0, 0}, {2, 2, 2});
    rec = v->AddComponent<Recorder>();
  });
  world.Step(10);
  EXPECT_EQ(rec->enters + rec->stays, 0);
}

TEST_F(TriggerWorld, KinematicBodyMovedByTransformPushesDynamicBodies) {
  SceneObject* leaf = nullptr;
  SceneObject* box = nullptr;
  world.Build([&](Scene& s) {
    Floor(s, {0, 0, 0}, {20, 1, 20});
    leaf = Box(s, "Leaf", {-2, 1, 0}, {0.1f, 2, 1});
    leaf->AddComponent<Rigidbody>()->isKinematic = true;
    box = Item(s, "Crate", {0, 0.25f, 0}, {0.5f, 0.5f, 0.5f});
  });
  world.Step(30);
  // The leaf goes from x = -2 to x = 2 in 100 steps of 0.04. The half widths 0.05 and 0.25 make it
  // touch the crate at about x = -0.3 and should leave the crate near 2.3, well above the limit of
  // 1.8.
  for (int i = 0; i < 100; ++i) {
    leaf->Translate({0.04f, 0, 0});
    world.Step();
  }
  EXPECT_GT(box->position().x, leaf->position().x);
  EXPECT_GT(box->position().x, 1.8f);
}

TEST_F(TriggerWorld, AStaticColliderMovedByCodeFollowsAndEntersVolumes) {
  Build();
  SceneObject* plain = Box(world.scene(), "Plain", {-3, 1, 2}, {0.5f, 0.5f, 0.5f}, "Player");
  // This step lets the box settle into the world outside the volume, so the enter can come only
  // from the move. It has no Rigidbody, unlike the mover, which stays at x = -3 throughout.
  world.Step();
  plain->SetPosition({0, 1, 0});
  world.Step();
  EXPECT_EQ(inVolume->enterTags, std::vector<std::string>{"Player"});
}

TEST_F(TriggerWorld, CollisionEnterNamesTheObjectStruck) {
  Recorder* rec = nullptr;
  world.Build([&](Scene& s) {
    Floor(s, {0, 0, 0}, {20, 1, 20});
    SceneObject* item = Item(s, "Cup", {0, 2, 0}, {0.2f, 0.2f, 0.2f});
    rec = item->AddComponent<Recorder>();
  });
  world.RunFor(2.0f);
  // Exactly one entry: the contact has to last while the cup lies on the floor, and not be
  // reported as new on each step.
  EXPECT_EQ(rec->collisionTags, std::vector<std::string>{"Floor"});
}

TEST_F(TriggerWorld, IgnoredLayerPairsPassThroughEachOther) {
  SceneObject* ball = nullptr;
  world.Build([&](Scene& s) {
    Floor(s, {0, 0, 0}, {20, 1, 20});
    ball = Item(s, "Ball", {0, 1, 0}, {0.3f, 0.3f, 0.3f});
    ball->SetLayer(9);
  });
  world.scene().System<PhysicsWorld>()->IgnoreLayerCollision(0, 9);
  world.RunFor(1.0f);
  // Had the floor held it, the ball would lie at y = 0.15.
  EXPECT_LT(ball->position().y, -1.0f);
}

}  // namespace
}  // namespace fd
