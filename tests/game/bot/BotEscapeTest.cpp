// The bot plays the real house, headless, from the wake-up, with the Wife kept away: it
// escapes by the front door and by car, and it opens the study by its clock.
#include <gtest/gtest.h>

#include "bot/BotSession.h"
#include "bot/RouteBot.h"
#include "house/DoorScript.h"
#include "names/Names.h"
#include "platform/core/Random.h"
#include "platform/input/InputDevices.h"
#include "puzzles/GaragePuzzles.h"
#include "tests/support/GameWorld.h"
#include "wife/WifeIA.h"

namespace {

// She arrives with the intro; these tests are about the route, so she leaves again at once.
void KeepWifeAway() {
  if (WifeIA* wife = WifeIA::instance.Get(); wife && wife->gameObject().activeSelf()) wife->gameObject().SetActive(false);
}

struct BotHouse : ::testing::Test {
  std::unique_ptr<fd::test::TestWorld> game = fd::test::MakeGameWorld();
  fd::test::TestWorld& world = *game;

  void Load(std::uint64_t seed) {
    fd::Random::Seed(seed);
    std::string error;
    ASSERT_TRUE(world.engine().LoadSceneNow(fd::names::scene::kHouse, &error)) << error;
  }
  bot::BotSession Play(bot::Mode mode, std::uint64_t seed, double minutes) {
    Load(seed);
    bot::BotSession session(mode, minutes, seed);
    while (!session.finished()) {
      session.BeforeFrame(world.engine());
      world.Step();
      KeepWifeAway();
      session.AfterFrame(world.engine());
    }
    return session;
  }
};

TEST_F(BotHouse, EscapesByTheFrontDoor) {
  bot::BotSession s = Play(bot::Mode::Door, 3, 15);
  EXPECT_EQ(s.result(), bot::Result::Escaped) << s.Summary() << " | last: " << s.doing();
  EXPECT_EQ(s.catches(), 0);
  EXPECT_EQ(s.ExitCode(), 0);
}

TEST_F(BotHouse, EscapesByCarAndTheNextRunStartsWithTheSwitchDeadAndTheWheelsStill) {
  bot::BotSession s = Play(bot::Mode::Garage, 5, 15);
  ASSERT_EQ(s.result(), bot::Result::Escaped) << s.Summary() << " | last: " << s.doing();
  fd::SceneObject* garageDoor = nullptr;
  world.scene().ForEachObject([&](fd::SceneObject& o) {
    if (o.fileId() == "garageShutter") garageDoor = &o;
  });
  ASSERT_NE(garageDoor, nullptr);
  EXPECT_GT(garageDoor->localPosition().y, DoorGarageTurnOn::kOpenHeight) << "the car left through a raised door";
  // The wheels start 4 s after the car does; the end canvas comes later still.
  EXPECT_TRUE(RotateWheel::canRotate);
  EXPECT_TRUE(DoorGarageTurnOn::active);
  Load(6);
  EXPECT_FALSE(DoorGarageTurnOn::active);
  EXPECT_FALSE(RotateWheel::canRotate);
  fd::SceneObject* wheel = world.scene().Find("Wheel0");
  ASSERT_NE(wheel, nullptr);
  fd::Quat still = wheel->localRotation();
  world.RunFor(2.0f);
  EXPECT_EQ(wheel->localRotation(), still);
}

TEST_F(BotHouse, StudyOpensAfterTheClockIsMendedByRealInput) {
  Load(7);
  auto* door = [&]() -> DoorScript* {
    DoorScript* found = nullptr;
    world.scene().ForEachObject([&](fd::SceneObject& o) {
      if (o.fileId() == "studyDoor") found = o.GetComponent<DoorScript>();
    });
    return found;
  }();
  ASSERT_NE(door, nullptr);
  EXPECT_TRUE(door->isLocked);
  bot::RouteBot player({{"studyClock", "itemGear"}, {"clockPanel", "itemScrewdriver"}, {"studyDoor", ""}}, 7);
  fd::VirtualDevices& v = fd::InputDevices::Get()->virtualDevices();
  bool unlockedBeforeOpen = false;
  for (int frame = 0; frame < 60 * 60 * 8 && !door->isOpen; ++frame) {
    player.Step(world.scene(), v, 1.0f / 60.0f);
    world.Step();
    KeepWifeAway();
    if (!door->isLocked && player.stepIndex() >= 2) unlockedBeforeOpen = true;
  }
  EXPECT_TRUE(unlockedBeforeOpen) << player.doing();
  EXPECT_FALSE(door->isLocked);
  EXPECT_TRUE(door->isOpen) << player.doing();
}

}  // namespace
