// Drawers: the eased slide and the half-second toggle.
#include <gtest/gtest.h>

#include "house/DrawerScript.h"
#include "tests/game/house/HouseTestKit.h"

namespace {

struct DrawerWorld : ::testing::Test {
  fd::test::TestWorld world{house_test::InstallHouseWorld};  // 60 frames per second
  DrawerScript* drawer = nullptr;
  fd::SoundSource* sound = nullptr;

  void Make(float speed, float targetPos = 0.45f) {
    world.Build([&](fd::Scene& s) {
      fd::SceneObject* o = s.CreateObject("Drawer");
      o->SetLocalPosition({0.3f, 0.7f, -0.2f});
      sound = house_test::AddSound(o);
      drawer = o->AddComponent<DrawerScript>();
      drawer->speed = speed;
      drawer->targetPos = targetPos;
    });
    world.Step();  // first frame: the shut position is taken
  }
  float z() const { return drawer->gameObject().localPosition().z; }
};

TEST_F(DrawerWorld, FirstFrameMakesTheSoundFullyPositional) {
  Make(8);
  EXPECT_FLOAT_EQ(drawer->defaultPos, -0.2f);
  EXPECT_EQ(sound->spatialBlend, 1.0f);
  EXPECT_FLOAT_EQ(sound->minDistance, 1.1f);
  EXPECT_FLOAT_EQ(sound->maxDistance, 1.59f);
}

// speed x frame seconds below 1 eases without passing the stop; at 1 or more the drawer
// lands on the stop in one frame; 0 never moves it. Both ways, x and y untouched.
TEST_F(DrawerWorld, EasingNeverOvershootsAndJumpsWhenStepReachesOne) {
  struct Case {
    float speed;
    bool jumps;
  } cases[] = {{0, false}, {3, false}, {30, false}, {59.5f, false}, {60, true}, {600, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    Make(c.speed);
    for (bool opening : {true, false}) {
      drawer->Action();
      float goal = opening ? 0.45f : -0.2f, from = z();
      for (int frame = 0; frame < 40; ++frame) {  // 0.67 s: the next toggle is due after this
        float before = z();
        world.Step();
        float now = z();
        EXPECT_LE(std::abs(goal - now), std::abs(goal - before)) << "moved away from the stop";
        EXPECT_LE((now - from) * (goal - from), (goal - from) * (goal - from)) << "passed the stop";
        if (c.jumps) {
          EXPECT_EQ(now, goal);
        }
        if (c.speed == 0) {
          EXPECT_EQ(now, -0.2f);
        }
      }
      if (c.speed >= 30) {
        EXPECT_NEAR(z(), goal, 1e-4f);
      }
      EXPECT_FLOAT_EQ(drawer->gameObject().localPosition().x, 0.3f);
      EXPECT_FLOAT_EQ(drawer->gameObject().localPosition().y, 0.7f);
    }
  }
}

TEST_F(DrawerWorld, SecondActionWithinHalfSecondIsIgnoredAndSilent) {
  Make(8);
  drawer->Action();
  EXPECT_TRUE(drawer->isOpen);
  EXPECT_TRUE(sound->isPlaying());
  world.Step(18);  // 0.3 s: the click is over, the drawer still locked out
  EXPECT_FALSE(sound->isPlaying());
  drawer->Action();
  EXPECT_TRUE(drawer->isOpen);
  EXPECT_FALSE(sound->isPlaying());
  world.Step(14);  // 0.53 s
  drawer->Action();  // taken: closing sounds too, and reverses the slide mid-way
  EXPECT_FALSE(drawer->isOpen);
  EXPECT_TRUE(sound->isPlaying());
  float mid = z();
  world.Step();
  EXPECT_LT(z(), mid);
}

}  // namespace
