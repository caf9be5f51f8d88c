/*
 * Drives the touch controls with virtual fingers: dragging the view, a latching button, and
 * hiding, showing and resetting the on-screen controls. Builder functions set up the scene, and
 * each test then alternates device calls with world steps, because a touch takes effect when a
 * frame processes it. Screen size and clock scale are reached outside the world object, so tests
 * that change them put them back.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Clock.h"
#include "platform/ui/OnScreenStick.h"
#include "player/MobileControls.h"
#include "player/MobileRotateScreen.h"
#include "player/MobileTouch.h"
#include "tests/game/player/PlayerWorld.h"

using namespace player_test;
using fd::Vec2;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// Declared before the world in each test, so it is destroyed after it and the size stays fixed for
// the world's whole life. The destructor sets 1280 x 720, not whatever size was there before.
struct ScreenGuard {
  explicit ScreenGuard(int width, int height = 720) { fd::Screen::Set(width, height); }
  ~ScreenGuard() { fd::Screen::Set(1280, 720); }
};

struct TouchPlayer {
  Player p;
  MobileRotateScreen* look = nullptr;
};

// No floor is built, so the player simply falls from y = 100; the tests read rotations and look
// angles, which do not depend on height. The closing step gets the first frame over before any
// finger goes down.
TouchPlayer BuildTouchPlayer(fd::test::TestWorld& world) {
  TouchPlayer t;
  world.Build([&](fd::Scene& s) {
    t.p = AddPlayer(s, {0, 100, 0});
    t.look = t.p.object->AddComponent<MobileRotateScreen>();
    t.look->GearTransform = t.p.gear;
    t.look->gearDelayRot = kGearRate;
  });
  world.Step();
  return t;
}

}  // namespace

TEST(TouchLook, OnlyFingersRightOfTheIntegerMiddleTurnTheView) {
  ScreenGuard screen(1081);  // half is 540, not 540.5
  struct Case {
    float x;
    bool turns;
  };
  // 540 does not turn but 540.25 does, so the comparison is strict and the touch position is not
  // rounded.
  const Case cases[] = {{100, false}, {540, false}, {540.25f, true}, {541, true}, {1080, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("x " + std::to_string(c.x));
    fd::test::TestWorld world(InstallPlayerWorld);
    TouchPlayer t = BuildTouchPlayer(world);
    Devices().TouchDown(1, {c.x, 400});
    // The finger rests for a frame at its starting point, so the next frame sees a motion of
    // exactly 100 px.
    world.Step();
    Devices().TouchMove(1, {c.x, 300});  // 100 px upwards: looks up
    world.Step();
    const CameraSettings& cs = t.p.controller->cameraSettings;
    // 100 px * 2 * 1.5 / 60 gives 5 degrees. MouseY grows as the finger's y falls, and the
    // camera's pitch is its negative.
    EXPECT_NEAR(cs.MouseY, c.turns ? 100 * kSensitivity * kMultiSensi * kDt : 0.0f, 1e-5f);
    EXPECT_EQ(cs.MouseX, 0.0f);
    if (c.turns) {
      EXPECT_LT(fd::Angle(t.p.camera->localRotation(), fd::Quat::Euler(-cs.MouseY, 0, 0)), 0.01f);
    }
  }
}

TEST(TouchLook, TwoFingersOnTheRightAddTheirMotions) {
  ScreenGuard screen(1280);
  fd::test::TestWorld world(InstallPlayerWorld);
  TouchPlayer t = BuildTouchPlayer(world);
  Devices().TouchDown(1, {800, 400});
  Devices().TouchDown(2, {1000, 400});
  Devices().TouchDown(3, {200, 400});  // on the stick side: ignored
  world.Step();
  Devices().TouchMove(1, {830, 400});
  Devices().TouchMove(2, {1010, 400});
  Devices().TouchMove(3, {500, 400});
  world.Step();
  // 30 + 10 = 40 px, which gives 40 * 2 * 1.5 / 60 = 2 degrees. Finger 3 moves 300 px but ends at
  // 500, still left of the middle at 640; counting it would give 17.
  EXPECT_NEAR(t.p.controller->cameraSettings.MouseX, 40 * kSensitivity * kMultiSensi * kDt, 1e-5f);
  EXPECT_LT(fd::Angle(t.p.object->rotation(), fd::Quat::Euler(0, t.p.controller->cameraSettings.MouseX, 0)), 0.01f);
}

TEST(TouchLook, RestingAndLiftedFingersOnTheRightEachGiveTheGearOneMoreStep) {
  ScreenGuard screen(1280);
  fd::test::TestWorld world(InstallPlayerWorld);
  TouchPlayer t = BuildTouchPlayer(world);
  t.p.controller->cameraSettings.MouseX = 90;
  Devices().TouchDown(1, {900, 300});
  Devices().TouchDown(2, {1100, 300});
  world.Step();
  Devices().TouchUp(2);  // a lifted slot keeps its last position
  world.Step(2);

  fd::Quat before = t.p.gear->rotation();
  world.Step();
  fd::Quat target = fd::Quat::Euler(0, 90, 0);
  float step = kDt * kGearRate;
  // Two eases in one frame, the second starting where the first ended. Each has a factor of 6/60 =
  // 0.1, so roughly 0.9 * 0.9 = 0.81 of the angle remains, against 0.9 after a single ease.
  fd::Quat expected = fd::Nlerp(fd::Nlerp(before, target, step), target, step);
  EXPECT_LT(fd::Angle(t.p.gear->rotation(), expected), 0.01f);
  // Near the target one ease and two would look the same, so the check above needs this distance
  // to mean anything.
  EXPECT_GT(fd::Angle(t.p.gear->rotation(), target), 1.0f) << "still converging";
  EXPECT_EQ(t.p.controller->cameraSettings.MouseX, 90.0f) << "no motion, no turn";
}

TEST(TouchLook, NothingWithoutATouchScreen) {
  ScreenGuard screen(1280);
  fd::test::TestWorld world(InstallPlayerWorld);
  TouchPlayer t = BuildTouchPlayer(world);
  t.p.controller->cameraSettings.MouseX = 90;
  Devices().TouchDown(1, {900, 300});
  world.Step();
  // The finger is already down when the screen goes away, so a leftover touch must not turn the
  // view either. Starting MouseX at 90 also shows up a reset to zero.
  Devices().SetTouchscreenPresent(false);
  Devices().TouchMove(1, {1000, 200});
  world.Step(3);
  EXPECT_EQ(t.p.controller->cameraSettings.MouseX, 90.0f);
  EXPECT_EQ(t.p.controller->cameraSettings.MouseY, 0.0f);
}

namespace {

// A pixel canvas with one touch button (100 x 100 at the top right) that carries MobileTouch.
MobileTouch* BuildTouchButton(fd::test::TestWorld& world) {
  MobileTouch* latch = nullptr;
  world.Build([&](fd::Scene& s) {
    fd::SceneObject* canvas = s.CreateObject("Canvas");
    canvas->AddComponent<fd::Canvas>()->scaleMode = fd::CanvasScaleMode::ConstantPixelSize;
    canvas->AddComponent<fd::RectTransform>();
    fd::SceneObject* b = s.CreateObject("Button", canvas);
    auto* rt = b->AddComponent<fd::RectTransform>();
    // Anchor and pivot are both the top left corner and y points up, so (1000, -100) puts the
    // button at x 1000 to 1100 and 100 to 200 px below the top. kOnButton is its centre.
    rt->anchorMin = rt->anchorMax = {0, 1};
    rt->pivot = {0, 1};
    rt->anchoredPosition = {1000, -100};
    rt->sizeDelta = {100, 100};
    b->AddComponent<fd::Image>();
    latch = b->AddComponent<MobileTouch>();
  });
  world.Step();
  return latch;
}

constexpr Vec2 kOnButton{1050, 150};

}  // namespace

TEST(MobileTouch, PressLatchesForHalfASecondAndNeedsALiftBeforeTheNext) {
  ScreenGuard screen(1280);
  fd::test::TestWorld world(InstallPlayerWorld);
  MobileTouch* latch = BuildTouchButton(world);

  Devices().TouchDown(1, kOnButton);
  world.Step();
  EXPECT_TRUE(latch->ClickDown());
  // The finger stays down throughout, so it is time and not a lift that ends the latch: still set
  // at 0.45 s, gone by 0.55 s.
  world.RunFor(0.45f);
  EXPECT_TRUE(latch->ClickDown());
  world.RunFor(0.1f);
  EXPECT_FALSE(latch->ClickDown());

  Devices().TouchDown(2, kOnButton);  // a second finger while the first still holds
  world.Step();
  EXPECT_FALSE(latch->ClickDown()) << "not accepted before a lift";

  Devices().TouchUp(1);
  Devices().TouchUp(2);
  world.Step();
  Devices().TouchDown(1, kOnButton);
  world.Step();
  EXPECT_TRUE(latch->ClickDown());
}

TEST(MobileTouch, FirstPressesClearingEndsALatchRenewedWithinHalfASecond) {
  ScreenGuard screen(1280);
  fd::test::TestWorld world(InstallPlayerWorld);
  MobileTouch* latch = BuildTouchButton(world);

  Devices().TouchDown(1, kOnButton);
  world.Step();
  double pressedAt = fd::GameClock().timeAsDouble();
  world.RunFor(0.1f);
  Devices().TouchUp(1);
  world.RunFor(0.1f);
  Devices().TouchDown(1, kOnButton);
  world.Step();
  EXPECT_TRUE(latch->ClickDown());
  // The second press comes about 0.2 s after the first, so a latch timed from it would last until
  // about 0.7 s. Working out the remainder from the clock reaches 0.51 s after the first press
  // whatever whole frames the earlier runs took.
  world.RunFor(static_cast<float>(pressedAt + 0.51 - fd::GameClock().timeAsDouble()));
  EXPECT_FALSE(latch->ClickDown()) << "cleared by the first press, 0.3 s after the second";

  fd::GameClock().timeScale = 0;  // paused: the game clock stops, and so do delayed calls
  Devices().TouchUp(1);
  world.Step();
  Devices().TouchDown(1, kOnButton);
  // Sixty frames would be a full second at normal speed, twice the latch time, yet the press is
  // still accepted and held while paused.
  world.Step(60);
  EXPECT_TRUE(latch->ClickDown());
  fd::GameClock().timeScale = 1;
  world.RunFor(0.51f);
  EXPECT_FALSE(latch->ClickDown());
}

namespace {

struct Controls {
  MobileControls* controls = nullptr;
  fd::SceneObject *stick = nullptr, *crouch = nullptr, *drop = nullptr;
  fd::RectTransform* knob = nullptr;
};

Controls BuildControls(fd::Scene& s) {
  Controls c;
  fd::SceneObject* canvas = s.CreateObject("Controls");
  canvas->AddComponent<fd::Canvas>()->scaleMode = fd::CanvasScaleMode::ConstantPixelSize;
  canvas->AddComponent<fd::RectTransform>();
  c.stick = s.CreateObject("Analogic", canvas);
  c.stick->AddComponent<fd::RectTransform>()->sizeDelta = {200, 200};
  fd::SceneObject* knob = s.CreateObject("Knob", c.stick);
  c.knob = knob->AddComponent<fd::RectTransform>();
  knob->AddComponent<fd::Image>();
  knob->AddComponent<fd::OnScreenStick>();
  c.crouch = s.CreateObject("CrouchBtn", canvas);
  c.crouch->AddComponent<fd::RectTransform>();
  c.drop = s.CreateObject("DropItem", canvas);
  c.drop->AddComponent<fd::RectTransform>();
  c.controls = canvas->AddComponent<MobileControls>();
  c.controls->analogicObject = c.stick;
  c.controls->rectTransformAnalogic = c.knob;
  c.controls->crouchBtn = c.crouch;
  c.controls->dropItemObj = c.drop;
  return c;
}

}  // namespace

TEST(MobileControls, HidingAndShowingBringsTheDropButtonBackOnlyIfItWasShowing) {
  for (bool dropShowing : {true, false}) {
    SCOPED_TRACE(dropShowing ? "drop button showing" : "drop button hidden");
    fd::test::TestWorld world(InstallPlayerWorld);
    Controls c;
    world.Build([&](fd::Scene& s) { c = BuildControls(s); });
    c.drop->SetActive(dropShowing);
    world.Step();

    c.controls->DisableControles();
    EXPECT_FALSE(c.stick->activeSelf());
    EXPECT_FALSE(c.crouch->activeSelf());
    EXPECT_FALSE(c.drop->activeSelf());
    EXPECT_EQ(c.controls->inUse, dropShowing);
    // The drop button is already hidden by now. Overwriting inUse with that state would make the
    // later EnableControles forget to bring it back.
    c.controls->DisableControles();  // twice, as a second hiding place might
    EXPECT_EQ(c.controls->inUse, dropShowing) << "a hidden button leaves inUse alone";

    c.controls->EnableControles();
    EXPECT_TRUE(c.stick->activeSelf());
    EXPECT_TRUE(c.crouch->activeSelf());
    EXPECT_EQ(c.drop->activeSelf(), dropShowing);
    EXPECT_FALSE(c.controls->inUse);
  }
}

TEST(MobileControls, ResetPutsTheKnobAtTheCentreEvenWhileHidden) {
  ScreenGuard screen(1280);
  fd::test::TestWorld world(InstallPlayerWorld);
  Controls c;
  world.Build([&](fd::Scene& s) { c = BuildControls(s); });
  world.Step();
  // Drag the knob off centre with a finger, through the real stick.
  Devices().TouchDown(1, {640, 360});
  world.Step();
  Devices().TouchMove(1, {680, 330});
  world.Step(2);
  // Without a real offset first, the zero checks below would pass even if the reset did nothing.
  ASSERT_GT(c.knob->localPosition().Length(), 10.0f);

  c.controls->DisableControles();
  // The knob is read straight after the call, with no step between, so the reset cannot wait for a
  // frame. The finger is never lifted, so the step after showing the controls also proves that the
  // old drag does not pull the knob away again.
  c.controls->ResetAnalogic();
  EXPECT_EQ(c.knob->localPosition(), fd::Vec3::Zero());
  c.controls->EnableControles();
  world.Step();
  EXPECT_EQ(c.knob->localPosition(), fd::Vec3::Zero());
}

TEST(MobileControls, FirstLiveOneKeepsTheInstance) {
  fd::test::TestWorld world(InstallPlayerWorld);
  Controls first, second;
  world.Build([&](fd::Scene& s) {
    first = BuildControls(s);
    second = BuildControls(s);
  });
  EXPECT_EQ(MobileControls::instance.Get(), first.controls);
  // The second component is still alive but does not move up when the holder goes; the place stays
  // free until a new component is added. The third has it straight after AddComponent, before any
  // step.
  fd::Component::Destroy(first.controls);
  world.Step();
  fd::SceneObject* late = world.scene().CreateObject("LateControls");
  auto* third = late->AddComponent<MobileControls>();
  EXPECT_EQ(MobileControls::instance.Get(), third) << "a destroyed holder counts as none";
}
