// Room doors and wardrobe doors: the shared swing and toggle, each kind's differences, and
// the swing's quirks (unclamped last step, the closed angle always about Y, a door left at the
// defaults opening by itself).
#include <gtest/gtest.h>

#include "house/DoorArmario.h"
#include "house/DoorScript.h"
#include "tests/game/house/HouseTestKit.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

template <class Door>
struct DoorWorld : ::testing::Test {
  fd::test::TestWorld world{house_test::InstallHouseWorld};
  Door* door = nullptr;
  fd::SoundSource* sound = nullptr;
  fd::BoxCollider* leaf = nullptr;

  // A closed leaf turning about Y from 0 to 90 degrees at 90 degrees per second, unless the
  // test sets it up otherwise.
  void Make(const std::function<void(Door&)>& tune = {}, fd::Vec3 startEuler = {}) {
    world.Build([&](fd::Scene& s) {
      fd::SceneObject* o = s.CreateObject("Door");
      o->SetLocalEulerAngles(startEuler);
      leaf = o->AddComponent<fd::BoxCollider>();
      leaf->size = {1, 2, 0.1f};
      sound = house_test::AddSound(o);
      door = o->AddComponent<Door>();
      door->axis = Axis::Y;
      door->timerRotation = 90;
      door->degreeRotation = 90;
      door->state = Door::StateDoor::Close;
      if (tune) tune(*door);
    });
    world.Step();  // first frame
  }
  void Seconds(float s) { world.Step(static_cast<int>(s * 60.0f + 0.5f)); }
};

using DoorKinds = ::testing::Types<DoorScript, DoorArmario>;
TYPED_TEST_SUITE(DoorWorld, DoorKinds);

TYPED_TEST(DoorWorld, ToggleWithinOneSecondIsIgnored) {
  this->Make();
  this->door->Action();
  EXPECT_TRUE(this->door->isOpen);
  EXPECT_EQ(this->door->state, TypeParam::StateDoor::Open);
  EXPECT_FALSE(this->leaf->enabled()) << "the ray passes through a swinging leaf";
  this->Seconds(0.95f);
  this->door->Action();
  EXPECT_TRUE(this->door->isOpen);
  EXPECT_FALSE(this->door->canInteract);
  this->Seconds(0.1f);
  EXPECT_TRUE(this->leaf->enabled());
  EXPECT_TRUE(this->door->canInteract);
  this->door->Action();
  EXPECT_FALSE(this->door->isOpen);
  EXPECT_EQ(this->door->state, TypeParam::StateDoor::Close);
}

// At 70 degrees per second a frame turns 7/6 degrees, so 90 is not a whole number of steps.
TYPED_TEST(DoorWorld, SwingsPastGoalByLessThanOneStepAndRests) {
  this->Make([](TypeParam& d) { d.timerRotation = 70; });
  const float step = 70.0f * kFrame;
  this->door->Action();
  this->Seconds(0.5f);
  EXPECT_NEAR(this->door->axisValue, 35.0f, step);
  fd::Vec3 e = this->door->gameObject().localEulerAngles();
  EXPECT_NEAR(e.y, this->door->axisValue, 1e-3f);
  EXPECT_NEAR(e.x, 0.0f, 1e-3f);
  this->Seconds(1.5f);
  float open = this->door->axisValue;
  EXPECT_GT(open, 90.5f) << "the last step is not clamped";
  EXPECT_LT(open, 90.0f + step);
  this->Seconds(0.5f);
  EXPECT_EQ(this->door->axisValue, open) << "at rest nothing moves";
  this->door->Action();
  this->Seconds(2.0f);
  EXPECT_LE(this->door->axisValue, 0.0f);
  EXPECT_GT(this->door->axisValue, -step);
}

// isMax: the open angle lies below the closed one, so opening turns the angle down.
TYPED_TEST(DoorWorld, IsMaxOpensByDecreasingTheAngle) {
  this->Make([](TypeParam& d) { d.isMax = true; d.degreeRotation = 60; }, {0, 150, 0});
  EXPECT_FLOAT_EQ(this->door->defaultRotation, 150.0f);
  this->door->Action();
  this->Seconds(1.5f);
  EXPECT_LE(this->door->axisValue, 60.0f);
  EXPECT_GT(this->door->axisValue, 60.0f - 90.0f * kFrame);
  this->door->Action();
  this->Seconds(1.5f);
  EXPECT_GE(this->door->axisValue, this->door->defaultRotation);
}

TYPED_TEST(DoorWorld, ZeroSpeedNeverMoves) {
  this->Make([](TypeParam& d) { d.timerRotation = 0; }, {0, 20, 0});
  this->door->Action();
  this->Seconds(1.2f);
  EXPECT_NEAR(this->door->gameObject().localEulerAngles().y, 20.0f, 1e-3f);
}

// A leaf turning about X still takes its closed angle from its starting angle about Y, and
// its first step drops that Y angle, as only the turning axis is written.
TYPED_TEST(DoorWorld, ClosedAngleComesFromStartingAngleAboutY) {
  this->Make([](TypeParam& d) { d.axis = Axis::X; d.degreeRotation = 60; }, {0, 30, 0});
  EXPECT_FLOAT_EQ(this->door->defaultRotation, 30.0f);
  EXPECT_NEAR(this->door->axisValue, 0.0f, 1e-3f);
  this->door->Action();
  this->Seconds(1.2f);
  fd::Vec3 e = this->door->gameObject().localEulerAngles();
  EXPECT_NEAR(e.x, this->door->axisValue, 1e-2f);
  EXPECT_NEAR(e.y, 0.0f, 1e-3f);
  this->door->Action();
  this->Seconds(1.5f);
  EXPECT_LE(this->door->axisValue, 30.0f);
  EXPECT_GT(this->door->axisValue, 28.0f) << "closes to 30, not to where it started";
}

// Scene values left at the defaults (state Open, isOpen false) swing the door open on the
// first frames; its first toggle then counts it open and leaves it driven open.
TYPED_TEST(DoorWorld, DoorLeftAtDefaultsOpensByItself) {
  this->Make([](TypeParam& d) { d.state = TypeParam::StateDoor::Open; });
  this->Seconds(1.2f);
  EXPECT_GE(this->door->axisValue, 90.0f);
  EXPECT_FALSE(this->door->isOpen);
  this->door->Action();
  EXPECT_TRUE(this->door->isOpen);
  EXPECT_EQ(this->door->state, TypeParam::StateDoor::Open);
}

// A room door sounds only when it opens; a wardrobe door on every toggle.
TYPED_TEST(DoorWorld, SoundFollowsTheKindOfDoor) {
  const bool soundsOnClose = std::is_same_v<TypeParam, DoorArmario>;
  this->Make();
  this->door->Action();
  EXPECT_TRUE(this->sound->isPlaying());
  this->Seconds(1.1f);
  EXPECT_FALSE(this->sound->isPlaying());
  this->door->Action();
  EXPECT_EQ(this->sound->isPlaying(), soundsOnClose);
}

using RoomDoorWorld = DoorWorld<DoorScript>;

TEST_F(RoomDoorWorld, LockedDoorFreezesMidSwingAndContinuesWhenUnlocked) {
  Make();
  door->Action();
  Seconds(0.5f);
  door->LockOrDeslock(true);
  float frozen = door->axisValue;
  fd::Quat pose = door->gameObject().localRotation();
  Seconds(2.0f);
  EXPECT_EQ(door->axisValue, frozen);
  EXPECT_EQ(door->gameObject().localRotation(), pose);
  // Refused without a word: no toggle and no sound.
  door->Action();
  EXPECT_TRUE(door->isOpen);
  EXPECT_FALSE(sound->isPlaying());
  EXPECT_TRUE(fd::CallOp(*door, "LockOrDeslock", fd::Arg{false}));
  EXPECT_FALSE(door->isLocked);
  Seconds(0.6f);
  EXPECT_GE(door->axisValue, 90.0f);
}

}  // namespace
