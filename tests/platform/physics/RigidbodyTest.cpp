// Rigid bodies on real Bullet: thrown items and thin walls, freezes, sleep, bad numbers.
#include <gtest/gtest.h>

#include <random>

#include "platform/core/Log.h"
#include "tests/fixtures/physics/PhysicsFixtures.h"
#include "tests/support/TestWorld.h"

namespace fd {
namespace {

using namespace fixtures;

// The step is 0.02 seconds, so Step(50) in these tests covers one second of simulated time.
struct BodyWorld : ::testing::Test {
  test::TestWorld world{[](Engine& e) { InstallPhysics(e); }, 0.02f};
};

TEST_F(BodyWorld, ThrownItemsNeverPassThroughAThinWall) {
  // A 0.1-thick wall from x = 3 to 3.1 and a floor; items thrown at 30 units per second.
  std::mt19937 rng(4);
  // The generator has a fixed seed, so a failing throw comes up again on the next run. Values from
  // -1 to 1 are scaled where they are used.
  std::uniform_real_distribution<float> u(-1, 1);
  std::vector<SceneObject*> items;
  world.Build([&](Scene& s) {
    Floor(s, {0, 0, 0}, {40, 1, 40});
    Box(s, "Wall", {3.05f, 2, 0}, {0.1f, 4, 40});
  });
  int passed = 0, throws = 0;
  for (int round = 0; round < 10; ++round) {
    for (int i = 0; i < 20; ++i) {
      // Each side comes out between 0.05 and 0.25, for example 0.05 + 0.1 * (0 + 1) = 0.15 for a
      // draw of 0.
      Vec3 size{0.05f + 0.1f * (u(rng) + 1), 0.05f + 0.1f * (u(rng) + 1), 0.05f + 0.1f * (u(rng) + 1)};
      SceneObject* it = Item(world.scene(), "Thrown", {0, 1.0f + 0.5f * u(rng), 6.0f * u(rng)}, size, 0.3f);
      it->SetEulerAngles({180 * u(rng), 180 * u(rng), 180 * u(rng)});
      Vec3 dir = Vec3{1, 0.3f * u(rng), 0.3f * u(rng)}.Normalized();
      auto* rb = it->GetComponent<Rigidbody>();
      // At 30 units per second an item covers 0.6 units in a step, six times the wall's thickness.
      // A check of positions only at the ends of steps could therefore miss the wall altogether.
      rb->AddForce(dir * 30.0f, ForceMode::VelocityChange);
      rb->SetAngularVelocity({10 * u(rng), 10 * u(rng), 10 * u(rng)});
      items.push_back(it);
      ++throws;
    }
    // 40 steps are 0.8 seconds. An item flying straight at the wall needs about 5 steps for the 3
    // units to it, so the rest of the time covers bounces and slow pushing.
    for (int step = 0; step < 40; ++step) {
      world.Step();
      // An item beyond the wall is counted again on each step it stays there. That does no harm,
      // since the expected total is zero.
      for (SceneObject* it : items)
        if (it->position().x > 3.05f) ++passed;  // the wall's middle: beyond it means through
    }
    // Destroying takes effect during the following step, so the list is cleared only after that
    // and no pointer to a removed item reaches the next round.
    for (SceneObject* it : items) Component::Destroy(it);
    world.Step();
    items.clear();
  }
  EXPECT_EQ(throws, 200);
  EXPECT_EQ(passed, 0);
}

TEST_F(BodyWorld, FrozenWithoutGravityItStaysThenFallsAndTakesAnImpulseWhenReleased) {
  SceneObject* item = nullptr;
  world.Build([&](Scene& s) {
    Floor(s, {0, 0, 0}, {40, 1, 40});
    item = Item(s, "Key", {0, 2, 0}, {0.2f, 0.2f, 0.2f});
  });
  auto* rb = item->GetComponent<Rigidbody>();
  auto* col = item->GetComponent<BoxCollider>();
  // Taken into the hand.
  rb->constraints = RigidbodyConstraints::FreezeAll;
  rb->useGravity = false;
  col->SetEnabled(false);
  // 30 steps are 0.6 seconds, long enough for a body that still felt gravity to drop visibly. The
  // position is then compared exactly, so even a tiny drift fails.
  world.Step(30);
  EXPECT_EQ(item->position(), (Vec3{0, 2, 0}));
  // Dropped with a throw, all in one frame, as the item does.
  rb->constraints = RigidbodyConstraints::None;
  rb->useGravity = true;
  col->SetEnabled(true);
  rb->AddForce({0, 0, 1.5f}, ForceMode::Impulse);  // 0.5 kg: 3 units per second
  world.Step();
  // The velocity is read after a single step, so an impulse lost while the constraints were being
  // released would show up here.
  EXPECT_NEAR(rb->velocity().z, 3.0f, 0.05f);
  world.RunFor(2.0f);
  // Half of the 0.2 high box: the floor's top is at y = 0.
  EXPECT_NEAR(item->position().y, 0.1f, 0.02f);
  EXPECT_GT(item->position().z, 1.0f);
}

TEST_F(BodyWorld, FreezesHoldPerAxis) {
  SceneObject* item = nullptr;
  world.Build([&](Scene& s) { item = Item(s, "Slider", {0, 5, 0}, {0.2f, 0.2f, 0.2f}); });
  auto* rb = item->GetComponent<Rigidbody>();
  // Freezing Y has to cancel both gravity and the upward speed of 5 set below, while X stays free.
  // 50 steps of 0.02 seconds at 1 unit per second move the body by 1.
  rb->constraints = RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation;
  rb->SetVelocity({1, 5, 0});
  world.Step(50);
  EXPECT_NEAR(item->position().y, 5.0f, 1e-4f);
  EXPECT_NEAR(item->position().x, 1.0f, 0.05f);
  EXPECT_LT(Angle(item->rotation(), Quat::Identity()), 0.01f);
}

TEST_F(BodyWorld, ItemsAtRestFallAsleepAndWakeWhenPushed) {
  SceneObject* item = nullptr;
  world.Build([&](Scene& s) {
    Floor(s, {0, 0, 0}, {40, 1, 40});
    item = Item(s, "Cup", {0, 0.2f, 0}, {0.2f, 0.2f, 0.2f});
  });
  auto* rb = item->GetComponent<Rigidbody>();
  // 4 seconds are 200 steps. The cup first drops 0.1 to its resting height, then has to lie still
  // long enough to be put to sleep.
  world.RunFor(4.0f);
  EXPECT_TRUE(rb->IsSleeping());
  rb->AddForce({2, 0, 0}, ForceMode::VelocityChange);
  // Checked before any step runs: the push itself must wake the body, otherwise the added speed
  // would have no effect on a sleeping one.
  EXPECT_FALSE(rb->IsSleeping());
  world.Step(10);
  EXPECT_GT(item->position().x, 0.1f);
}

TEST_F(BodyWorld, MovingTheObjectByCodeTeleportsTheBody) {
  SceneObject* item = nullptr;
  world.Build([&](Scene& s) {
    Floor(s, {0, 0, 0}, {40, 1, 40});
    item = Item(s, "Vase", {0, 0.2f, 0}, {0.2f, 0.2f, 0.2f});
  });
  world.RunFor(1.0f);
  // The body has already settled elsewhere, so if only the object moved, the next step would write
  // the old pose back over it. A height of 0.1 is the resting height, so nothing falls afterwards.
  item->SetPosition({5, 0.1f, 5});
  world.Step(20);
  EXPECT_NEAR(item->position().x, 5.0f, 0.01f);
  EXPECT_NEAR(item->position().z, 5.0f, 0.01f);
}

TEST_F(BodyWorld, NonFiniteInputsAreIgnoredAndABodyThatOverflowsIsPutBack) {
  SceneObject* item = nullptr;
  world.Build([&](Scene& s) {
    Floor(s, {0, 0, 0}, {40, 1, 40});
    // A fresh name each run: the put-back warning is given once per body name and process.
    static int run = 0;
    item = Item(s, "Gear" + std::to_string(++run), {0, 0.1f, 0}, {0.2f, 0.2f, 0.2f});
  });
  world.RunFor(1.0f);
  Vec3 rest = item->position();
  auto* rb = item->GetComponent<Rigidbody>();
  // Warnings are expected from here on, so they are kept off the console until the steps are done.
  // They are still counted.
  log::SetStderr(false);
  rb->AddForce({NAN, 0, 0}, ForceMode::Impulse);
  rb->SetVelocity({0, INFINITY, 0});
  rb->AddTorque({0, NAN, 0});
  world.Step(5);
  EXPECT_NEAR(Distance(item->position(), rest), 0.0f, 1e-3f);
  // Two huge but finite impulses add up to infinity inside Bullet.
  int warnings = log::WarningCount();
  // Each value is below the largest float, about 3.4e38, so a check on a single argument lets it
  // through. Their sum of 6e38 is not, so the bad state has to be caught after the step instead.
  rb->AddForce({3e38f, 0, 0}, ForceMode::Impulse);
  rb->AddForce({3e38f, 0, 0}, ForceMode::Impulse);
  world.Step(3);
  log::SetStderr(true);
  EXPECT_TRUE(item->position().IsFinite());
  EXPECT_TRUE(rb->velocity().IsFinite());
  // Being finite is not enough: the body must be back near where it last rested, not at some
  // arbitrary point.
  EXPECT_LT(Distance(item->position(), rest), 0.5f);
  EXPECT_GT(log::WarningCount(), warnings);
}

}  // namespace
}  // namespace fd
