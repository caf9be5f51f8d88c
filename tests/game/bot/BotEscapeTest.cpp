// The bot plays the real house, headless, from the wake-up, with the Wife kept away: it
// escapes by the front door and by car, and it opens the study by its clock.
#include <gtest/gtest.h>

#include <map>

#include "bot/BotSession.h"
#include "bot/RouteBot.h"
#include "hazards/LevelController.h"
#include "house/DoorScript.h"
#include "names/Names.h"
#include "platform/core/GameOptions.h"
#include "platform/core/Random.h"
#include "platform/core/SettingsStore.h"
#include "platform/input/InputDevices.h"
#include "puzzles/GaragePuzzles.h"
#include "tests/support/GameWorld.h"
#include "wife/NoiseScript.h"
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

// A player who moved every key the route needs elsewhere: the bot presses what is bound.
TEST_F(BotHouse, EscapesByTheFrontDoorWithEveryKeyRebound) {
  const std::pair<const char*, const char*> rebound[] = {
      {"key_forward", "<Keyboard>/i"}, {"key_back", "<Keyboard>/k"}, {"key_left", "<Keyboard>/j"},
      {"key_right", "<Keyboard>/l"},   {"key_use", "<Keyboard>/u"},  {"key_pick_up", "<Keyboard>/r"},
      {"key_drop", "<Keyboard>/x"},    {"key_leave", "<Keyboard>/q"}};
  fd::GameOptions& options = fd::GameOptions::Get();
  std::vector<std::pair<std::string, std::string>> before;
  for (auto [key, path] : rebound) {
    before.emplace_back(key, options.Text(key));
    ASSERT_TRUE(options.SetText(key, path, false)) << key;
  }
  bot::BotSession s = Play(bot::Mode::Door, 3, 15);
  for (const auto& [key, path] : before) options.SetText(key, path, false);
  EXPECT_EQ(s.result(), bot::Result::Escaped) << s.Summary() << " | last: " << s.doing();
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

// The level the bot is told to play reaches the house the way the menu's slider sends it,
// and the summary names that level even when the run ends in the menu, which writes its own.
TEST_F(BotHouse, TheStoredLevelIsAppliedAndTheSummaryKeepsItAfterTheMenuRewritesIt) {
  for (int level : {0, 2}) {
    bot::StoreLevel(level);
    Load(11);
    auto found = world.scene().FindObjectsOfType<LevelController>();
    ASSERT_FALSE(found.empty());
    LevelController* levels = found.front();
    ASSERT_GT(levels->levels.size(), static_cast<std::size_t>(level));
    ASSERT_NE(levels->wifeIA.Get(), nullptr);
    EXPECT_EQ(levels->wifeIA->followPlayerSpeed, levels->levels[static_cast<std::size_t>(level)].followPlayerSpeed);
    bot::BotSession session(bot::Mode::Door, 5, 11);
    for (int frame = 0; frame < 30; ++frame) {
      session.BeforeFrame(world.engine());
      world.Step();
      session.AfterFrame(world.engine());
    }
    // Back in the menu, as after the fifth catch.
    std::string error;
    ASSERT_TRUE(world.engine().LoadSceneNow(fd::names::scene::kMenu, &error)) << error;
    world.Step();
    EXPECT_EQ(fd::Settings().GetFloat(fd::names::key::kLevel, -1.0f), 1.0f) << "the menu puts its own level back";
    session.BeforeFrame(world.engine());
    session.AfterFrame(world.engine());
    EXPECT_EQ(session.result(), bot::Result::CaughtOut);
    EXPECT_NE(session.Summary().find(" level=" + std::to_string(level) + " "), std::string::npos) << session.Summary();
  }
}

// From the menu by keys alone: the title, the 2 s lock, the slider moved to the level, Play;
// then the house at that level (traps and all), escaped by the front door.
TEST_F(BotHouse, StartsFromTheMenuAtTheLevelItIsGivenAndEscapes) {
  fd::Random::Seed(12);
  std::string error;
  ASSERT_TRUE(world.engine().LoadSceneNow(fd::names::scene::kMenu, &error)) << error;
  bot::BotSession session(bot::Mode::Door, 20, 12, 2);
  bool checked = false;
  while (!session.finished()) {
    session.BeforeFrame(world.engine());
    world.Step();
    KeepWifeAway();
    session.AfterFrame(world.engine());
    if (!checked && world.scene().buildIndex() == fd::names::scene::kHouse) {
      checked = true;
      EXPECT_EQ(fd::Settings().GetFloat(fd::names::key::kLevel, -1.0f), 2.0f);
      auto found = world.scene().FindObjectsOfType<LevelController>();
      ASSERT_FALSE(found.empty());
      ASSERT_NE(found.front()->wifeIA.Get(), nullptr);
      EXPECT_EQ(found.front()->wifeIA->followPlayerSpeed, found.front()->levels.at(2).followPlayerSpeed);
    }
  }
  EXPECT_TRUE(checked) << "never reached the house: " << session.doing();
  EXPECT_EQ(session.result(), bot::Result::Escaped) << session.Summary() << " | last: " << session.doing();
  EXPECT_NE(session.Summary().find(" level=2 "), std::string::npos) << session.Summary();
}

// At level 2 the corridor and two rooms have creaking boards. The first creak of each teaches
// the bot where it lies, and it steps round it on every later pass: no board sounds twice.
TEST_F(BotHouse, AtTheHardestLevelNoCreakingBoardSoundsTwiceUnderTheBot) {
  bot::StoreLevel(2);
  Load(3);
  bot::BotSession session(bot::Mode::Door, 20, 3);
  std::map<const NoiseScript*, int> creaks;
  std::map<const NoiseScript*, bool> was;
  while (!session.finished()) {
    session.BeforeFrame(world.engine());
    world.Step();
    KeepWifeAway();
    session.AfterFrame(world.engine());
    for (NoiseScript* n : world.scene().FindObjectsOfType<NoiseScript>()) {
      fd::SoundSource* sound = n->audioSource.Get();
      bool playing = sound && sound->isPlaying();
      if (playing && !was[n]) ++creaks[n];
      was[n] = playing;
    }
  }
  bot::StoreLevel(0);
  EXPECT_EQ(session.result(), bot::Result::Escaped) << session.Summary() << " | last: " << session.doing();
  int total = 0;
  for (auto [spot, count] : creaks) {
    total += count;
    EXPECT_LE(count, 1) << spot->gameObject().name << " at " << spot->gameObject().position().x << ", "
                        << spot->gameObject().position().z;
  }
  EXPECT_GT(total, 0) << "the route crossed no creaking board: the test shows nothing";
}

}  // namespace
