#include <gtest/gtest.h>

#include "platform/ui/OnScreenButton.h"
#include "platform/ui/OnScreenStick.h"
#include "player/InputController.h"
#include "tests/platform/ui/UiTestKit.h"

using namespace fd;
using fd::test::UiWorld;

namespace {

// A 120 x 120 knob centred at (160, 560) that travels 50 pixels, an "Interact" button
// (gamepad south) at the right, and the player's input controller.
class OnScreenControls : public testing::Test {
 protected:
  void SetUp() override {
    ui.world.Build([&](Scene& s) {
      SceneObject* canvas = UiWorld::PixelCanvas(s);
      SceneObject* base = UiWorld::Element(s, canvas, 100, 500, 120, 120, "Stick");
      UiWorld::Fill(base, {0.2f, 0.2f, 0.2f, 0.5f})->raycastTarget = false;
      SceneObject* knob = s.CreateObject("Knob", base);
      knobRect = knob->AddComponent<RectTransform>();
      knobRect->sizeDelta = {120, 120};
      UiWorld::Fill(knob, {1, 1, 1, 1})->picture.name = "knob";
      stick = knob->AddComponent<OnScreenStick>();
      stick->movementRange = 50;
      SceneObject* use = UiWorld::Element(s, canvas, 1100, 500, 100, 100, "Use");
      UiWorld::Fill(use, {1, 1, 1, 1});
      use->AddComponent<OnScreenButton>()->control.button = GamepadButton::South;
      input = s.CreateObject("Player")->AddComponent<InputController>();
    });
    ui.Step();
  }
  // The stick writes in the UI pass; the actions read it when the next frame samples devices.
  Vec2 AxisNextFrame() {
    ui.Step();
    return input->GetAxis();
  }

  UiWorld ui;
  RectTransform* knobRect = nullptr;
  OnScreenStick* stick = nullptr;
  InputController* input = nullptr;
};

}  // namespace

TEST_F(OnScreenControls, DraggingTheStickMovesTheMoveAction) {
  ui.FingerDown(1, {160, 560});
  ui.FingerMove(1, {160 + 15, 560 - 20});  // right and up, inside the range
  Vec2 axis = AxisNextFrame();
  EXPECT_NEAR(axis.x, 0.3f, 1e-4f);
  EXPECT_NEAR(axis.y, 0.4f, 1e-4f);
  EXPECT_EQ(knobRect->anchoredPosition, Vec2(15, 20));

  // Past the range the knob stops at the rim and the value at length 1.
  ui.FingerMove(1, {160 + 30, 560 - 60});
  axis = AxisNextFrame();
  EXPECT_NEAR(axis.Length(), 1.0f, 1e-4f);
  EXPECT_NEAR(axis.x / axis.y, 0.5f, 1e-4f);
  EXPECT_NEAR(knobRect->anchoredPosition.Length(), 50.0f, 1e-3f);

  ui.FingerUp(1);
  axis = AxisNextFrame();
  EXPECT_EQ(axis, Vec2(0, 0));
  EXPECT_EQ(knobRect->anchoredPosition, Vec2(0, 0));
}

TEST_F(OnScreenControls, StickFollowsOnlyItsOwnFinger) {
  ui.FingerDown(1, {160, 560});
  ui.FingerMove(1, {160 - 25, 560});
  // A second finger looks around on the right half, another lands on the stick itself.
  ui.FingerDown(2, {900, 300});
  ui.FingerMove(2, {1000, 200});
  ui.FingerDown(3, {170, 570});
  ui.FingerMove(3, {210, 610});
  EXPECT_NEAR(AxisNextFrame().x, -0.5f, 1e-4f);
  ui.FingerUp(3);
  ui.FingerUp(2);
  EXPECT_NEAR(AxisNextFrame().x, -0.5f, 1e-4f) << "other fingers lifting leave the stick alone";
  ui.FingerUp(1);
  EXPECT_EQ(AxisNextFrame(), Vec2(0, 0));
}

TEST_F(OnScreenControls, MouseDragsTheStickToo) {
  ui.MouseDown({160, 560});
  ui.MouseMove({100, 560});
  EXPECT_NEAR(AxisNextFrame().x, -1.0f, 1e-4f);
  ui.MouseUp({100, 560});
  EXPECT_EQ(AxisNextFrame(), Vec2(0, 0));
}

TEST_F(OnScreenControls, HidingTheStickWhileHeldLetsItGo) {
  ui.FingerDown(1, {160, 560});
  ui.FingerMove(1, {200, 560});
  EXPECT_GT(AxisNextFrame().x, 0.5f);
  stick->gameObject().parent()->SetActive(false);
  EXPECT_EQ(AxisNextFrame(), Vec2(0, 0));
  EXPECT_EQ(knobRect->anchoredPosition, Vec2(0, 0));
  ui.FingerUp(1);
}

TEST_F(OnScreenControls, OnScreenButtonPressesTheGamepadButtonOnce) {
  int presses = 0;
  ui.FingerDown(5, {1150, 550});
  for (int i = 0; i < 5; ++i) {
    ui.Step();
    presses += input->Interact() ? 1 : 0;
  }
  EXPECT_EQ(presses, 1);
  EXPECT_TRUE(InputDevices::Get()->gamepad().IsDown(GamepadButton::South));
  ui.FingerUp(5);
  ui.Step();
  EXPECT_FALSE(InputDevices::Get()->gamepad().IsDown(GamepadButton::South));
}
