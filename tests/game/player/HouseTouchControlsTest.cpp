// The real house's on-screen controls under a finger: the stick drags its knob inside a ring
// that stays put, the reset puts the knob back, and the crouch button starts standing.
#include <gtest/gtest.h>

#include "platform/core/Screen.h"
#include "platform/input/InputDevices.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "player/MobileControls.h"
#include "player/PlayerController.h"
#include "tests/support/GameWorld.h"

using namespace fd;

namespace {

SceneObject* ById(Scene& s, std::string_view id) {
  SceneObject* found = nullptr;
  s.ForEachObject([&](SceneObject& o) {
    if (!found && o.fileId() == id) found = &o;
  });
  return found;
}

}  // namespace

TEST(HouseTouchControls, TheStickDragsItsKnobAndTheResetRecentresIt) {
  Screen::Set(1280, 720);
  auto world = test::MakeGameWorld();
  VirtualDevices& v = InputDevices::Get()->virtualDevices();
  v.SetTouchscreenPresent(true);
  std::string error;
  SceneObject* player = test::LoadHouseAndWake(*world, &error);
  ASSERT_NE(player, nullptr) << error;
  world->Step();
  RectTransform* ring = ById(world->scene(), "stick")->GetComponent<RectTransform>();
  RectTransform* knob = ById(world->scene(), "stickKnob")->GetComponent<RectTransform>();
  const Vec2 ringAt = ring->anchoredPosition, knobAt = knob->anchoredPosition;

  // The stick's centre is 170 units from the bottom left corner; drag 50 to the right.
  v.TouchDown(1, {170, 720 - 170});
  world->Step();
  v.TouchMove(1, {220, 720 - 170});
  world->Step(2);
  EXPECT_EQ(ring->anchoredPosition, ringAt) << "the ring stays where it is";
  EXPECT_NEAR(knob->anchoredPosition.x - knobAt.x, 50.0f, 1.0f) << "the knob follows the finger";
  EXPECT_GT(InputDevices::Get()->gamepad().leftStick.x, 0.5f) << "and drives the walk";

  MobileControls::instance->ResetAnalogic();
  EXPECT_EQ(knob->anchoredPosition, knobAt) << "the reset recentres the knob";
  v.TouchUp(1);
  world->Step();
  v.SetTouchscreenPresent(false);
}

TEST(HouseTouchControls, TheCrouchButtonStartsWithTheStandingPicture) {
  auto world = test::MakeGameWorld();
  std::string error;
  SceneObject* player = test::LoadHouseAndWake(*world, &error);
  ASSERT_NE(player, nullptr) << error;
  PlayerController* pc = player->GetComponent<PlayerController>();
  EXPECT_EQ(pc->imageCrouch->picture.name, pc->onUpSprite.name);
  EXPECT_NE(pc->imageCrouch->picture.name, pc->crouchSprite.name);
}
