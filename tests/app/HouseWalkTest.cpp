// The real house, headless: the player gets out of bed, opens the bedroom door with the use
// press and walks into the corridor, all through virtual keys and the real physics.
#include <gtest/gtest.h>

#include "house/DoorScript.h"
#include "names/Names.h"
#include "platform/input/InputDevices.h"
#include "player/GamepadUse.h"
#include "player/PlayerController.h"
#include "tests/support/GameWorld.h"

using namespace fd;

namespace {

class HouseWalk : public testing::Test {
 protected:
  void SetUp() override {
    world = test::MakeGameWorld();
    std::string error;
    player = test::LoadHouseAndWake(*world, &error);
    ASSERT_NE(player, nullptr) << error;
    world->Step();
    // This walk is about the player and the doors: keep the Wife out of it.
    SceneObject* wife = world->scene().Find("Wife");
    ASSERT_NE(wife, nullptr) << "the Wife arrives when the intro hands over";
    wife->SetActive(false);
  }
  VirtualDevices& keys() { return InputDevices::Get()->virtualDevices(); }

  // Walks forward until pred holds or the time runs out.
  template <class Pred>
  bool WalkUntil(Pred pred, float seconds) {
    keys().PressKey(Key::W);
    int frames = static_cast<int>(seconds * 60);
    bool ok = false;
    for (int i = 0; i < frames && !(ok = pred()); ++i) world->Step();
    keys().ReleaseKey(Key::W);
    world->Step();
    return ok;
  }

  std::unique_ptr<test::TestWorld> world;
  SceneObject* player = nullptr;
};

}  // namespace

TEST_F(HouseWalk, FromTheBedThroughTheBedroomDoorIntoTheCorridor) {
  PlayerController* pc = player->GetComponent<PlayerController>();
  ASSERT_NE(pc, nullptr);
  DoorScript* door = world->scene().Find("BedroomDoor")->GetComponent<DoorScript>();
  ASSERT_NE(door, nullptr);
  ASSERT_FALSE(door->isOpen);

  // The look adds pixels x sensitivity x frame time to the yaw; yaw 0 faces +Z, 90 faces +X.
  auto turnTo = [&](float yaw) {
    float perPixel = pc->cameraSettings.Sensitivity * pc->cameraSettings.MultiSensi / 60.0f;
    keys().MoveMouse({(yaw - pc->cameraSettings.MouseX) / perPixel, 0});
    world->Step();
    EXPECT_NEAR(pc->cameraSettings.MouseX, yaw, 0.5f);
  };
  const Vec3 inFront{3.5f, 0, 11.8f};
  auto flat = [](Vec3 v) { return Vec3{v.x, 0, v.z}; };
  Vec3 to = inFront - flat(player->position());
  turnTo(std::atan2(to.x, to.z) * kRad2Deg);
  ASSERT_TRUE(WalkUntil([&] { return Distance(flat(player->position()), inFront) < 0.25f; }, 6.0f))
      << "stopped at " << player->position().x << ", " << player->position().z;

  // Face the door and use it (Space on a machine without a touch screen).
  turnTo(-180.0f);
  keys().PressKey(Key::Space);
  world->Step();
  keys().ReleaseKey(Key::Space);
  world->Step();
  EXPECT_TRUE(door->isOpen);
  world->RunFor(1.5f);

  ASSERT_TRUE(WalkUntil([&] { return player->position().z < 9.2f; }, 6.0f))
      << "stuck at " << player->position().x << ", " << player->position().z;
  Vec3 p = player->position();
  EXPECT_GT(p.z, 8.0f) << "still inside the corridor, not through its far wall";
  EXPECT_GT(p.x, 0.0f);
  EXPECT_LT(p.x, 19.0f);
  EXPECT_NEAR(p.y, 0.87f, 0.05f) << "standing on the corridor floor (the pivot is the capsule's centre)";
}

TEST(GamepadUse, TheNorthButtonIsOneUsePressOnTheNextFrame) {
  test::TestWorld world([](Engine& e) { e.AddModule(std::make_unique<InputDevices>(false)); });
  world.Build([](Scene& s) { s.CreateObject("Player")->AddComponent<GamepadUse>(); });
  VirtualDevices& v = InputDevices::Get()->virtualDevices();
  world.Step();
  v.PressButton(GamepadButton::North);
  world.Step();  // seen by the component
  world.Step();  // its Space press is sampled
  EXPECT_TRUE(InputDevices::Get()->keyboard().WasPressedThisFrame(Key::Space));
  for (int i = 0; i < 5; ++i) {
    world.Step();
    EXPECT_FALSE(InputDevices::Get()->keyboard().WasPressedThisFrame(Key::Space)) << "one press per press";
  }
  EXPECT_FALSE(InputDevices::Get()->keyboard().IsDown(Key::Space));
}

TEST_F(HouseWalk, ThePadsRightStickTurnsTheView) {
  PlayerController* pc = player->GetComponent<PlayerController>();
  float yaw = pc->cameraSettings.MouseX, pitch = pc->cameraSettings.MouseY;
  keys().SetRightStick({1.0f, 0.5f});
  world->Step(30);
  keys().SetRightStick({0, 0});
  world->Step();
  EXPECT_GT(pc->cameraSettings.MouseX, yaw + 10.0f) << "right turns right";
  EXPECT_GT(pc->cameraSettings.MouseY, pitch + 5.0f) << "up looks up";
  float held = pc->cameraSettings.MouseX;
  world->Step(10);
  EXPECT_FLOAT_EQ(pc->cameraSettings.MouseX, held) << "a centred stick leaves the view alone";
}
