// The look in the real house at different frame rates: the same mouse motion turns the same
// angle, the pad at full tilt turns at the same rate, nothing turns while paused, and with a
// mouse the pointer stays locked and hidden while the crosshair crosses a door.
#include <gtest/gtest.h>

#include <cmath>

#include "names/Names.h"
#include "platform/core/Clock.h"
#include "platform/input/InputDevices.h"
#include "platform/input/Pointer.h"
#include "player/PlayerController.h"
#include "tests/support/GameWorld.h"

using namespace fd;

namespace {

struct House {
  std::unique_ptr<test::TestWorld> world;
  PlayerController* pc = nullptr;
  explicit House(float fps) {
    world = test::MakeGameWorld(1.0f / fps);
    std::string error;
    SceneObject* player = test::LoadHouseAndWake(*world, &error);
    if (!player) {
      ADD_FAILURE() << error;
      return;
    }
    world->Step();
    world->scene().Find("Wife")->SetActive(false);
    pc = player->GetComponent<PlayerController>();
  }
  ~House() { GameClock().timeScale = 1.0f; }
  VirtualDevices& devices() { return InputDevices::Get()->virtualDevices(); }
};

const float kRates[] = {30.0f, 60.0f, 144.0f};

}  // namespace

// 240 px of motion, spread over whatever frames the rate gives in half a second.
TEST(HouseLook, TheSameMouseMotionTurnsTheSameAngleAtAnyFrameRate) {
  for (float fps : kRates) {
    SCOPED_TRACE(fps);
    House h(fps);
    ASSERT_NE(h.pc, nullptr);
    const float start = h.pc->cameraSettings.MouseX;
    const int frames = static_cast<int>(fps / 2);
    for (int i = 0; i < frames; ++i) {
      h.devices().MoveMouse({240.0f / frames, 0});
      h.world->Step();
    }
    const CameraSettings& c = h.pc->cameraSettings;
    // At 60 fps this is the turn the look always gave: pixels x sensitivity x 1/60.
    EXPECT_NEAR(c.MouseX - start, 240.0f * c.Sensitivity * c.MultiSensi / 60.0f, 0.01f);
  }
}

TEST(HouseLook, NothingTurnsWhilePaused) {
  House h(60);
  ASSERT_NE(h.pc, nullptr);
  const float start = h.pc->cameraSettings.MouseX;
  GameClock().timeScale = 0;
  for (int i = 0; i < 10; ++i) {
    h.devices().MoveMouse({30, 0});
    h.world->Step();
  }
  EXPECT_EQ(h.pc->cameraSettings.MouseX, start);
}

TEST(HouseLook, ThePadAtFullTiltTurnsAtTheSameRateAtAnyFrameRate) {
  float rates[3];
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(kRates[k]);
    House h(kRates[k]);
    ASSERT_NE(h.pc, nullptr);
    const float start = h.pc->cameraSettings.MouseX;
    h.devices().SetRightStick({1, 0});
    h.world->RunFor(1.0f);
    h.devices().SetRightStick({0, 0});
    h.world->Step();
    rates[k] = h.pc->cameraSettings.MouseX - start;
    EXPECT_GT(rates[k], 20.0f) << "degrees in a second";
  }
  EXPECT_NEAR(rates[0], rates[1], rates[1] * 0.05f);
  EXPECT_NEAR(rates[2], rates[1], rates[1] * 0.05f);
}

// Standing in the bedroom, the view sweeps across the shut bedroom door: the hand shows over it,
// but the pointer stays locked and hidden and every frame turns by the same amount.
TEST(HouseLook, TurningAcrossADoorWithAMouseKeepsThePointerLockedAndTheRateSteady) {
  House h(60);
  ASSERT_NE(h.pc, nullptr);
  SceneObject* player = &h.pc->gameObject();
  player->SetPosition({3.5f, 0.87f, 11.3f});
  CameraSettings& c = h.pc->cameraSettings;
  const float perPixel = c.Sensitivity * c.MultiSensi / 60.0f;
  h.devices().MoveMouse({(150.0f - c.MouseX) / perPixel, 0});  // just left of the door, which is at 180
  h.world->Step(5);
  SceneObject* hand = nullptr;
  h.world->scene().ForEachObject([&](SceneObject& o) {
    if (o.fileId() == "handPrompt") hand = &o;
  });
  ASSERT_NE(hand, nullptr);
  bool handShown = false;
  for (int i = 0; i < 60; ++i) {
    const float before = c.MouseX;
    h.devices().MoveMouse({6.0f, 0});  // 0.9 degrees a frame, on to 204
    h.world->Step();
    EXPECT_NEAR(c.MouseX - before, 6.0f * perPixel, 1e-3f) << "frame " << i;
    EXPECT_TRUE(PointerLocked()) << "frame " << i;
    EXPECT_FALSE(PointerVisible()) << "frame " << i;
    handShown = handShown || hand->activeSelf();
  }
  EXPECT_TRUE(handShown) << "the sweep crossed the door";
}
