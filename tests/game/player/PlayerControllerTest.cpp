/*
 * Runs PlayerController in small worlds built for each test and checks walking, falling, looking,
 * crouching, trap contact and loading from scene text. A typical test builds the player, steps
 * once or more so that start-up and settling are over, then drives the virtual devices or calls
 * Crouch and compares positions and angles after a fixed number of frames. Expected values come
 * from the constants used to set the player up, so changing those moves both sides together.
 * PlayerController::canMove is static and outlives a world, which is why tests that change it hold
 * a FlagGuard.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/ui/Button.h"
#include "player/TrapContact.h"
#include "tests/game/player/PlayerWorld.h"

using namespace player_test;
using fd::Key;
using fd::Vec2;
using fd::Vec3;

namespace {

// One frame of the test world. Sixty steps make one second, so distances over 60 steps read
// directly as units per second.
constexpr float kDt = 1.0f / 60.0f;

// Drops the height, so that settling or falling does not count as walking.
Vec3 Horizontal(Vec3 v) { return {v.x, 0, v.z}; }

void ExpectNear(Vec3 got, Vec3 want, float tol) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

}  // namespace

// The controller moves twice a frame, once by speed and once at 1 unit per second, hence speed +
// 1. At yaw 90 the same W key must carry the player along +x.
TEST(PlayerMovement, FullDeflectionWalksSpeedPlusOneUnitsPerSecondAlongTheBody) {
  struct Case {
    float speed, yaw;
    Key key;
    Vec3 perSecond;
  };
  const Case cases[] = {
      {kSpeed, 0, Key::W, {0, 0, kSpeed + 1}},
      {0.0f, 0, Key::W, {0, 0, 1}},  // the second move alone still walks
      {kSpeed, 90, Key::W, {kSpeed + 1, 0, 0}},
      {kSpeed, 0, Key::A, {-(kSpeed + 1), 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("speed " + std::to_string(c.speed) + " yaw " + std::to_string(c.yaw));
    fd::test::TestWorld world(InstallPlayerWorld);
    Player p;
    world.Build([&](fd::Scene& s) {
      AddFloor(s);
      p = AddPlayer(s, {0, 0.02f, 0}, c.yaw);
      p.controller->speed = c.speed;
    });
    world.Step(10);  // settle onto the floor
    // Taken after settling, so the small drop from 0.02 onto the floor is not part of the measured
    // walk.
    Vec3 start = p.object->position();
    Devices().PressKey(c.key);
    world.Step(60);
    ExpectNear(Horizontal(p.object->position() - start), c.perSecond, 0.02f * (kSpeed + 1));
    EXPECT_NEAR(p.object->position().y, start.y, 0.01f) << "pressed into the floor, not through it";
  }
}

TEST(PlayerMovement, FallsAtConstantGravityForceWithNoBuildUp) {
  fd::test::TestWorld world(InstallPlayerWorld);
  Player p;
  // There is no floor, and the start is high up, so nothing interrupts the fall.
  world.Build([&](fd::Scene& s) { p = AddPlayer(s, {0, 100, 0}); });
  world.Step();
  float y0 = p.object->position().y;
  world.Step(60);
  float y1 = p.object->position().y;
  world.Step(60);
  float y2 = p.object->position().y;
  // Two successive seconds must cover the same distance. If speed built up, the second would be
  // longer.
  EXPECT_NEAR(y0 - y1, kGravity, 1e-3f);
  EXPECT_NEAR(y1 - y2, kGravity, 1e-3f);
}

TEST(PlayerMovement, CanMoveFalseStopsWalkingButNotTheFallOrTheLook) {
  FlagGuard flags;
  fd::test::TestWorld world(InstallPlayerWorld);
  Player p;
  world.Build([&](fd::Scene& s) { p = AddPlayer(s, {0, 100, 0}); });
  world.Step();
  PlayerController::canMove = false;
  // 7 is a marker: the controller writes 0 or 1 here, so a surviving 7 proves that it wrote
  // nothing.
  p.body->SetInteger("Move", 7);
  Vec3 start = p.object->position();
  // Key and stick both ask for forward movement, so neither source may get past canMove.
  Devices().PressKey(Key::W);
  Devices().SetLeftStick({0, 1});
  for (int i = 0; i < 30; ++i) {
    Devices().MoveMouse({20, 0});
    world.Step();
  }
  Vec3 moved = p.object->position() - start;
  EXPECT_NEAR(Horizontal(moved).Length(), 0.0f, 1e-4f);
  // 30 frames are half a second, so the fall is half of kGravity.
  EXPECT_NEAR(moved.y, -kGravity * 0.5f, 1e-3f);
  EXPECT_NEAR(p.controller->cameraSettings.MouseX, 30 * 20 * kSensitivity * kMultiSensi * kDt, 1e-3f);
  EXPECT_EQ(p.body->GetInteger("Move"), 7) << "a trapped player leaves the body's parameter alone";
}

TEST(PlayerMovement, BodyParameterFollowsInputOnlyWhileStanding) {
  struct Case {
    const char* name;
    bool crouched, stick, canMove;
    int expected;  // 7: untouched
  };
  const Case cases[] = {
      {"standing, walking", false, true, true, 1},
      {"standing, still", false, false, true, 0},
      {"crouched, still", true, false, true, 0},
      {"crouched, walking", true, true, true, 7},
      {"trapped, walking", false, true, false, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FlagGuard flags;
    fd::test::TestWorld world(InstallPlayerWorld);
    Player p;
    world.Build([&](fd::Scene& s) {
      AddFloor(s);
      p = AddPlayer(s);
    });
    world.Step();
    if (c.crouched) {
      p.controller->Crouch();
      // Half a second is 30 frames, well beyond the 8 steps a crouch takes, so the crouch is
      // complete before the parameter is watched.
      world.RunFor(0.5f);
      ASSERT_TRUE(p.controller->isCrouched);
    }
    PlayerController::canMove = c.canMove;
    Devices().SetLeftStick(c.stick ? Vec2{0, 1} : Vec2{});
    for (int frame = 0; frame < 3; ++frame) {
      // Written again before each step, so every frame is judged alone and an earlier write cannot
      // pass for a new one.
      p.body->SetInteger("Move", 7);
      world.Step();
      EXPECT_EQ(p.body->GetInteger("Move"), c.expected) << "frame " << frame;
    }
  }
}

TEST(PlayerLook, MouseTurnsByPixelsTimesSensitivityAndClampsPitchToEighty) {
  fd::test::TestWorld world(InstallPlayerWorld);
  Player p;
  world.Build([&](fd::Scene& s) { p = AddPlayer(s, {0, 100, 0}); });
  CameraSettings& cs = p.controller->cameraSettings;
  world.Step();

  Devices().MoveMouse({60, -10});  // screen y grows downwards: this looks up
  world.Step();
  // 60 pixels times 1/60 cancel out, leaving exactly kSensitivity * kMultiSensi degrees.
  EXPECT_NEAR(cs.MouseX, 60 * kSensitivity * kMultiSensi * kDt, 1e-5f);
  EXPECT_NEAR(cs.MouseY, 10 * kSensitivity * kMultiSensi * kDt, 1e-5f);

  Devices().MoveMouse({0, -100000});
  world.Step();
  EXPECT_EQ(cs.MouseY, 80.0f);
  // MouseY is positive upwards, but a positive rotation about x looks down, so the camera's angle
  // is the negated pitch.
  EXPECT_LT(fd::Angle(p.camera->localRotation(), fd::Quat::Euler(-80, 0, 0)), 0.01f);
  Devices().MoveMouse({0, 100000});
  world.Step();
  EXPECT_EQ(cs.MouseY, -80.0f);

  for (int i = 0; i < 10; ++i) {
    Devices().MoveMouse({1000, 0});
    world.Step();
  }
  EXPECT_GT(cs.MouseX, 360.0f) << "yaw is not wrapped";
  // The body takes yaw only. The camera adds pitch and inherits the yaw, and since MouseY is still
  // -80 its world rotation is (80, MouseX).
  EXPECT_LT(fd::Angle(p.object->rotation(), fd::Quat::Euler(0, cs.MouseX, 0)), 0.01f);
  EXPECT_LT(fd::Angle(p.camera->rotation(), fd::Quat::Euler(80, cs.MouseX, 0)), 0.01f);
}

namespace {

// The touch crouch button: a finger tap on it calls PlayerController.Crouch through the
// button's click event, the way the scene wires it.
struct CrouchButton {
  // Pixels from the top left corner, as touches report them.
  Vec2 centre{100, 600};

  void Add(fd::Scene& s, const Player& p) {
    fd::SceneObject* canvas = s.CreateObject("ButtonCanvas");
    auto* c = canvas->AddComponent<fd::Canvas>();
    // One canvas unit is one pixel, so the touch point and the button's position use the same
    // scale.
    c->scaleMode = fd::CanvasScaleMode::ConstantPixelSize;
    canvas->AddComponent<fd::RectTransform>();
    fd::SceneObject* b = s.CreateObject("CrouchBtn", canvas);
    auto* rt = b->AddComponent<fd::RectTransform>();
    // Anchored to the top left, where canvas y grows upwards, so a touch at y = 600 corresponds to
    // an anchored y of -600.
    rt->anchorMin = rt->anchorMax = {0, 1};
    rt->pivot = {0.5f, 0.5f};
    rt->anchoredPosition = {centre.x, -centre.y};
    rt->sizeDelta = {120, 120};
    b->AddComponent<fd::Image>();
    auto* button = b->AddComponent<fd::Button>();
    // The target method is found by component and operation name at run time, so renaming either
    // breaks this without a compile error.
    fd::SceneEventListener l;
    l.target = p.object;
    l.component = "PlayerController";
    l.op = "Crouch";
    button->onClick.listeners.push_back(l);
  }
  // Down in one frame, up (the click) in the next.
  void Tap(fd::test::TestWorld& world, std::int64_t finger = 1) const {
    Devices().TouchDown(finger, centre);
    world.Step();
    Devices().TouchUp(finger);
    world.Step();
  }
};

// Parallel lists with one entry per frame: the same index in each describes the same moment.
struct Trace {
  std::vector<float> height;
  std::vector<bool> bodyOn;
  std::vector<float> speed;
};

// Samples after each step, so entry 0 is the state one frame after the call, not the state at the
// call.
Trace Record(fd::test::TestWorld& world, const Player& p, int frames) {
  Trace t;
  for (int i = 0; i < frames; ++i) {
    world.Step();
    t.height.push_back(p.rig->localPosition().y);
    t.bodyOn.push_back(p.body->enabled());
    t.speed.push_back(p.controller->speed);
  }
  return t;
}

}  // namespace

TEST(PlayerCrouch, TapCrouchesToTheExactHeightAndStandsBackUpWithTheBodyOffMeanwhile) {
  fd::test::TestWorld world(InstallPlayerWorld);
  Player p;
  CrouchButton button;
  world.Build([&](fd::Scene& s) {
    AddFloor(s);
    p = AddPlayer(s);
    button.Add(s, p);
  });
  world.Step(2);

  button.Tap(world);
  // The first step runs inside the click: speed, icon and body switch at once.
  EXPECT_NEAR(p.rig->localPosition().y, kStandHeight - kCrouchStep, 1e-5f);
  EXPECT_EQ(p.controller->speed, kCrouchWalk);
  EXPECT_EQ(p.crouchIcon->picture.name, "ring");
  EXPECT_FALSE(p.body->enabled());
  Trace down = Record(world, p, 12);
  // Exact equality holds because the last step snaps to the target instead of stopping near it.
  EXPECT_EQ(down.height.back(), kCrouchHeight);
  EXPECT_TRUE(p.controller->isCrouched);
  EXPECT_EQ(std::count(down.bodyOn.begin(), down.bodyOn.end(), true), 0);
  // One step per frame: 1.6 - 7 steps is still above 0.85, the 8th overshoots and snaps.
  EXPECT_GT(down.height[5], kCrouchHeight);
  // The click already took the first step, so index 5 holds the seventh and index 6 the eighth.
  EXPECT_EQ(down.height[6], kCrouchHeight);
  EXPECT_EQ(p.rig->localPosition().x, 0.0f);

  button.Tap(world);
  // Speed and icon change as soon as standing up begins, while the body waits until the rig has
  // arrived.
  EXPECT_EQ(p.controller->speed, kSpeed);
  EXPECT_EQ(p.crouchIcon->picture.name, "knob");
  Trace up = Record(world, p, 12);
  EXPECT_EQ(up.height.back(), kStandHeight);
  EXPECT_FALSE(p.controller->isCrouched);
  EXPECT_TRUE(p.body->enabled());
  auto firstOn = std::find(up.bodyOn.begin(), up.bodyOn.end(), true) - up.bodyOn.begin();
  auto firstStanding = std::find(up.height.begin(), up.height.end(), kStandHeight) - up.height.begin();
  EXPECT_EQ(firstOn, firstStanding) << "the body comes back on exactly when the rig is up";
}

TEST(PlayerCrouch, SecondTapWhileGoingDownFinishesTheCrouchAndThenStandsUp) {
  fd::test::TestWorld world(InstallPlayerWorld);
  Player p;
  CrouchButton button;
  world.Build([&](fd::Scene& s) {
    AddFloor(s);
    p = AddPlayer(s);
    button.Add(s, p);
  });
  world.Step(2);
  button.Tap(world);
  // The first crouch is still running and isCrouched is not yet set, so this tap overlaps it
  // instead of starting from a finished crouch.
  button.Tap(world);
  float afterSecondTap = p.rig->localPosition().y;
  ASSERT_GT(afterSecondTap, kCrouchHeight) << "the second tap lands mid-way down";
  Trace t = Record(world, p, 30);
  // Two running sequences each lower the rig by one step, so a single frame drops it by two.
  EXPECT_NEAR(afterSecondTap - t.height[0], 2 * kCrouchStep, 1e-4f) << "both sequences step in one frame";
  // Even at double pace the rig must not pass below the crouch height.
  EXPECT_EQ(*std::min_element(t.height.begin(), t.height.end()), kCrouchHeight);
  EXPECT_EQ(t.height.back(), kStandHeight);
  EXPECT_FALSE(p.controller->isCrouched);
  EXPECT_TRUE(p.body->enabled());
  EXPECT_EQ(p.controller->speed, kSpeed);
  auto lowest = std::find(t.height.begin(), t.height.end(), kCrouchHeight) - t.height.begin();
  auto firstOn = std::find(t.bodyOn.begin(), t.bodyOn.end(), true) - t.bodyOn.begin();
  EXPECT_GT(firstOn, lowest) << "the body stays off through the whole round trip";
}

TEST(PlayerCrouch, SequenceKeepsRunningWhileTheControllerIsSwitchedOff) {
  fd::test::TestWorld world(InstallPlayerWorld);
  Player p;
  world.Build([&](fd::Scene& s) {
    AddFloor(s);
    p = AddPlayer(s);
  });
  world.Step();
  p.controller->Crouch();
  // Switched off right after the call, with the crouch barely begun, so the remaining steps must
  // run without an enabled controller.
  p.controller->SetEnabled(false);
  world.RunFor(0.5f);
  EXPECT_TRUE(p.controller->isCrouched);
  EXPECT_EQ(p.rig->localPosition().y, kCrouchHeight);
}

namespace {

// Keeps the argument of each call beside the player's position at that moment. The player pointer
// must be set before the first contact, because CloseTrap reads it.
class RecordingTrap : public fd::Component, public TrapContact {
 public:
  fd::SceneObject* player = nullptr;
  std::vector<Vec3> calls, playerAtCall;
  void CloseTrap(Vec3 forceDirection) override {
    calls.push_back(forceDirection);
    // Read inside the call, because the player may have moved again by the time the test compares.
    playerAtCall.push_back(player->position());
  }
};

}  // namespace

TEST(PlayerContacts, WalkingIntoATrapClosesItWithThePlayersPosition) {
  struct Case {
    const char* tag;
    bool withTrapScript, expectCall;
  };
  // A trap closes only when the object has both the tag and a TrapContact component. The last case
  // has the tag alone, and walking into it must simply be a blocked move.
  const Case cases[] = {{"Trap", true, true}, {"Untagged", true, false}, {"Trap", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + (c.withTrapScript ? " with" : " without") + " a trap script");
    fd::test::TestWorld world(InstallPlayerWorld);
    Player p;
    RecordingTrap* trap = nullptr;
    world.Build([&](fd::Scene& s) {
      AddFloor(s);
      p = AddPlayer(s);
      fd::SceneObject* t = s.CreateObject("TrapBox");
      t->tag = c.tag;
      t->SetPosition({0, 0.5f, 2.0f});
      // Centred at z = 2 and 0.5 deep, the box has its near face at z = 1.75, straight in the path
      // of W.
      t->AddComponent<fd::BoxCollider>()->size = {2, 1, 0.5f};
      if (c.withTrapScript) {
        trap = t->AddComponent<RecordingTrap>();
        trap->player = p.object;
      }
    });
    world.Step(5);
    Devices().PressKey(Key::W);
    world.Step(60);
    EXPECT_LT(p.object->position().z, 2.0f) << "the box stops the capsule";
    if (!trap) continue;
    // Only the presence of calls is checked, because W stays down and contact may be reported in
    // several frames.
    ASSERT_EQ(!trap->calls.empty(), c.expectCall);
    for (std::size_t i = 0; i < trap->calls.size(); ++i) ExpectNear(trap->calls[i], trap->playerAtCall[i], 1e-6f);
  }
}

TEST(PlayerSceneData, SceneFileFillsTheControllerAndItsNestedCameraSettings) {
  fd::test::TestWorld world(InstallPlayerWorld);
  std::string error;
  // The player hangs at y = 50 with no floor. It falls during the test, but the rig's height is
  // local to it and is unaffected.
  ASSERT_TRUE(world.LoadText(R"({
    "name": "PlayerOnly",
    "objects": [
      {"id": "player", "name": "Player", "tag": "Player", "position": [0, 50, 0],
       "components": [
         {"type": "CharacterCapsule"}, {"type": "InputController"},
         {"type": "PlayerController", "speed": 2.5, "gravityForce": 4,
          "cameraSettings": {"CameraTransform": "cam", "Sensitivity": 2, "MultiSensi": 0.5, "MouseX": -90},
          "CrouChTransform": "rig", "CrouchCamera": 0.9, "SpeedCrouch": 0.5, "SpeedWallkCrouch": 1,
          "crouchSprite": "ring", "onUpSprite": "knob"}],
       "children": [
         {"id": "rig", "name": "Rig", "position": [0, 1.6, 0],
          "children": [{"id": "cam", "name": "Camera", "components": [{"type": "Camera"}]}]}]}
    ]})", &error)) << error;
  auto* c = world.scene().FindObjectOfType<PlayerController>();
  ASSERT_NE(c, nullptr);
  // The scene text names the camera by its id "cam", and the reference must resolve even though
  // that object appears further down, among the children.
  EXPECT_EQ(c->cameraSettings.CameraTransform.Get(), world.scene().Find("Camera"));
  EXPECT_EQ(c->cameraSettings.Sensitivity, 2.0f);
  EXPECT_EQ(c->cameraSettings.MouseX, -90.0f);
  EXPECT_EQ(c->crouchSprite.name, "ring");
  world.Step();
  // The defaults are taken from the loaded speed and the rig's height at start, so they can be
  // checked only after a step.
  EXPECT_EQ(c->defaultSpeed, 2.5f);
  EXPECT_NEAR(c->defaultHeight, 1.6f, 1e-6f);
  EXPECT_TRUE(fd::CallOp(*c, "Crouch"));
  // Six frames, plus the step made inside the call, are enough to go from 1.6 down to 0.9 with
  // this SpeedCrouch.
  world.RunFor(0.1f);
  EXPECT_TRUE(c->isCrouched);
  EXPECT_EQ(world.scene().Find("Rig")->localPosition().y, 0.9f);
}
