// The interaction ray, its prompts and the message line, driven through the virtual devices.
#include <gtest/gtest.h>

#include "interaction/IItem.h"
#include "interaction/InteractiveScript.h"
#include "interaction/ObjectInteractive.h"
#include "platform/input/InputDevices.h"
#include "platform/input/Pointer.h"
#include "platform/render/Camera.h"
#include "platform/render/Render.h"
#include "player/InputController.h"
#include "tests/fixtures/physics/PhysicsFixtures.h"
#include "tests/support/TestWorld.h"

namespace {

using fd::Key;
using fd::SceneObject;
using fd::Vec2;

class TestItem : public fd::Component, public IItem {
 public:
  std::string nameItem = "Gear";
  int taken = 0;
  void GetItem() override { ++taken; }
  std::string GetNameItem() override { return nameItem; }
};

class TestLever : public ObjectInteractive {
 public:
  int actions = 0;
  void Action() override { ++actions; }
};

// The camera stands at the origin. Straight ahead (yaw 0) an item 2 away, to the right
// (yaw 90) a lever 2 away, behind (yaw 180) nothing, to the left (yaw 270) an item 5 away.
struct RayWorld : ::testing::Test {
  fd::test::TestWorld world{[](fd::Engine& e) {
    e.AddModule(std::make_unique<fd::InputDevices>(false));
    fd::InstallPhysics(e);
    fd::InstallRender(e, nullptr);
  }};
  InteractiveScript* ray = nullptr;
  SceneObject* camera = nullptr;
  SceneObject* hand = nullptr;
  fd::Text* message = nullptr;
  fd::Text* nameLabel = nullptr;
  fd::Image* crosshair = nullptr;
  TestItem* item = nullptr;
  TestItem* farItem = nullptr;
  TestLever* lever = nullptr;

  void SetUp() override {
    world.Build([&](fd::Scene& s) {
      camera = s.CreateObject("Camera");
      camera->tag = "MainCamera";
      camera->AddComponent<fd::Camera>();
      hand = s.CreateObject("Hand");
      message = s.CreateObject("Message")->AddComponent<fd::Text>();
      nameLabel = s.CreateObject("NameItem")->AddComponent<fd::Text>();
      SceneObject* point = s.CreateObject("Point");
      point->AddComponent<fd::RectTransform>();
      crosshair = point->AddComponent<fd::Image>();
      item = fd::fixtures::Box(s, "Item", {0, 0, 2}, {0.4f, 0.4f, 0.4f})->AddComponent<TestItem>();
      lever = fd::fixtures::Box(s, "Lever", {2, 0, 0}, {0.4f, 0.4f, 0.4f})->AddComponent<TestLever>();
      farItem = fd::fixtures::Box(s, "FarItem", {-5, 0, 0}, {0.4f, 0.4f, 0.4f})->AddComponent<TestItem>();

      SceneObject* player = s.CreateObject("Player");
      player->AddComponent<InputController>();
      ray = player->AddComponent<InteractiveScript>();
      ray->range = 3;
      ray->handObjUI = hand;
      ray->textMessageInteractive = message;
      ray->textNameItem = nameLabel;
      ray->imagePointInteractive = crosshair;
      ray->spritePoint = fd::Picture{"dot"};
      ray->spriteInteractive = fd::Picture{"hand"};
    });
  }

  fd::VirtualDevices& devices() { return fd::InputDevices::Get()->virtualDevices(); }
  void Aim(float yaw) {
    camera->SetLocalEulerAngles({0, yaw, 0});
    world.Step();
  }
  // One frame with the key going down in it, then one with it released.
  void Press(Key k) {
    devices().PressKey(k);
    world.Step();
    devices().ReleaseKey(k);
    world.Step();
  }
  Vec2 crosshairSize() const { return crosshair->gameObject().GetComponent<fd::RectTransform>()->sizeDelta; }
  void ExpectResting() const {
    EXPECT_FALSE(hand->activeSelf());
    EXPECT_EQ(crosshair->picture.name, "dot");
    EXPECT_EQ(crosshairSize(), (Vec2{12, 12}));
    EXPECT_FALSE(fd::PointerVisible());
    EXPECT_TRUE(fd::PointerLocked());
  }
  void ExpectOnTarget() const {
    EXPECT_TRUE(hand->activeSelf());
    EXPECT_EQ(crosshair->picture.name, "hand");
    EXPECT_EQ(crosshairSize(), (Vec2{16, 16}));
    // With a mouse the pointer stays hidden and locked over a target, so the look goes on.
    EXPECT_FALSE(fd::PointerVisible());
    EXPECT_TRUE(fd::PointerLocked());
  }
};

TEST_F(RayWorld, ItemShowsPromptLargeCrosshairAndName) {
  Aim(0);
  ExpectOnTarget();
  EXPECT_TRUE(nameLabel->enabled());
  EXPECT_EQ(nameLabel->text, "Gear");
}

TEST_F(RayWorld, OnATouchScreenTheHandFreesAndShowsThePointer) {
  devices().SetTouchscreenPresent(true);
  Aim(0);
  EXPECT_TRUE(hand->activeSelf());
  EXPECT_TRUE(fd::PointerVisible());
  EXPECT_FALSE(fd::PointerLocked());
  Aim(180);
  EXPECT_FALSE(fd::PointerVisible());
  EXPECT_TRUE(fd::PointerLocked());
}

TEST_F(RayWorld, InteractiveObjectShowsPromptWithoutName) {
  Aim(90);
  ExpectOnTarget();
  EXPECT_FALSE(nameLabel->enabled());
  EXPECT_EQ(nameLabel->text, "");
}

TEST_F(RayWorld, NothingOutOfRangeAndZeroRangeAllCountAsNothing) {
  struct Case {
    const char* what;
    float range, yaw;
  } cases[] = {{"nothing ahead", 3, 180}, {"item beyond range", 3, 270}, {"range left at 0", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ray->range = 3;
    Aim(0);  // start from a shown prompt and name
    ray->range = c.range;
    Aim(c.yaw);
    ExpectResting();
    EXPECT_FALSE(nameLabel->enabled());
    EXPECT_EQ(ray->currentTextNameItem, "");
  }
}

TEST_F(RayWorld, PickUpPressTakesItemAndClearsNameInSameFrame) {
  Aim(0);
  devices().PressKey(Key::E);
  world.Step();
  EXPECT_EQ(item->taken, 1);
  EXPECT_FALSE(nameLabel->enabled());
  devices().ReleaseKey(Key::E);
  world.Step();  // still aimed, nothing carried: the name is back
  EXPECT_EQ(item->taken, 1);
  EXPECT_EQ(nameLabel->text, "Gear");
}

// Without a touch screen E only takes items and Space only operates objects; with one,
// both come from the Interact action and Space does nothing.
TEST_F(RayWorld, PickUpAndUsePressesFollowTouchScreen) {
  struct Case {
    bool touch;
    Key key;
    int taken, actions;
  } cases[] = {{false, Key::E, 1, 0}, {false, Key::Space, 0, 1}, {true, Key::E, 1, 1}, {true, Key::Space, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.touch ? "touch " : "no touch ") + (c.key == Key::E ? "E" : "Space"));
    devices().SetTouchscreenPresent(c.touch);
    item->taken = lever->actions = 0;
    Aim(0);
    Press(c.key);
    Aim(90);
    Press(c.key);
    EXPECT_EQ(item->taken, c.taken);
    EXPECT_EQ(lever->actions, c.actions);
  }
}

TEST_F(RayWorld, CarryingAnItemHidesNamesKeepsPromptAndStillOperatesObjects) {
  ray->hasItem = true;
  Aim(180);
  Aim(0);  // another item: no name, and the resting prompt of the last frame stays
  ExpectResting();
  EXPECT_FALSE(nameLabel->enabled());
  Aim(90);
  ExpectOnTarget();
  Press(Key::Space);
  EXPECT_EQ(lever->actions, 1);
  Aim(0);  // back on the item: the prompt of the lever stays up
  ExpectOnTarget();
  EXPECT_FALSE(nameLabel->enabled());
  Press(Key::E);
  EXPECT_EQ(item->taken, 0);
}

TEST_F(RayWorld, SecondMessageShowsAtOnceAndGoesWhenFirstTimerRunsOut) {
  ray->ShowMessage("I can't escape.");
  EXPECT_TRUE(message->enabled());
  world.Step(120);  // 2 s
  ray->ShowMessage("The clock needs a gear.");
  EXPECT_TRUE(message->enabled());
  EXPECT_EQ(message->text, "The clock needs a gear.");
  world.Step(54);  // 2.9 s after the first
  EXPECT_TRUE(message->enabled());
  world.Step(12);  // 3.1 s after the first, 1.1 s after the second
  EXPECT_FALSE(message->enabled());
}

TEST_F(RayWorld, SecondInteractiveScriptRemovesItself) {
  SceneObject* other = world.scene().CreateObject("Other");
  fd::Handle<InteractiveScript> second = other->AddComponent<InteractiveScript>();
  world.Step();
  EXPECT_EQ(InteractiveScript::instance.Get(), ray);
  EXPECT_FALSE(second);
  EXPECT_TRUE(other->IsAlive());
}

}  // namespace
