// The real house, headless: the first day's title over the intro, the hand-over to the player,
// and a catch by the Wife that costs a day.
#include <gtest/gtest.h>

#include "app/Platform.h"
#include "names/Names.h"
#include "platform/core/Clock.h"
#include "platform/nav/NavAgent.h"
#include "platform/ui/Text.h"
#include "player/InputController.h"
#include "player/PlayerController.h"
#include "run/GameController.h"
#include "tests/support/TestWorld.h"
#include "wife/WifeIA.h"

namespace {

class HouseRun : public testing::Test {
 protected:
  void SetUp() override {
    fd::names::RegisterLayers();
    fd::app::RegisterAllComponents();
    fd::app::Options o;
    o.headless = true;
    world = std::make_unique<fd::test::TestWorld>([o](fd::Engine& e) { fd::app::InstallPlatform(e, o, nullptr); });
    world->engine().RegisterScene(fd::names::scene::kHouse, std::string(fd::names::scene::kHouseFile));
    std::string error;
    ASSERT_TRUE(world->engine().LoadSceneNow(fd::names::scene::kHouse, &error)) << error;
  }
  void TearDown() override {
    PlayerController::isHidding = false;
    PlayerController::canMove = true;
  }
  std::unique_ptr<fd::test::TestWorld> world;
};

/// Runs the intro to its hand-over; the player, or null when it never came.
fd::SceneObject* PlayIntro(fd::test::TestWorld& world) {
  fd::SceneObject* player = nullptr;
  for (int i = 0; i < 60 * 15 && !(player = world.scene().FindWithTag(fd::names::tag::kPlayer)); ++i) world.Step();
  return player;
}

TEST_F(HouseRun, FirstTitleShowsOverTheIntroWhichHandsOverNearItsEnd) {
  fd::Scene& s = world->scene();
  GameController* run = s.FindObjectOfType<GameController>();
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(s.FindWithTag(fd::names::tag::kPlayer), nullptr) << "the player waits, switched off, for the intro";
  world->Step();
  EXPECT_EQ(run->textMeshProDay->text, "Day 1");

  fd::SceneObject* player = PlayIntro(*world);
  ASSERT_NE(player, nullptr) << "the intro never handed over control";
  const double handOver = fd::GameClock().timeAsDouble();
  EXPECT_GT(handOver, 3.5 + 6.0 - 0.2) << "only near the end of the 6 s intro";
  EXPECT_LT(handOver, 3.5 + 6.0);
  EXPECT_EQ(run->playerController->cameraSettings.MouseX, -90.0f);
  EXPECT_TRUE(run->playerController->gameObject().GetComponent<InputController>()->enabled());
  EXPECT_EQ(s.Find("Intro"), nullptr) << "the intro removed itself";
}

// The Wife arrives as the intro hands over; face to face with the player, she catches.
TEST_F(HouseRun, CatchAfterTheIntroCostsADay) {
  GameController* run = world->scene().FindObjectOfType<GameController>();
  fd::SceneObject* player = PlayIntro(*world);
  ASSERT_NE(player, nullptr);
  world->Step();  // her first frame
  WifeIA* wife = WifeIA::instance.Get();
  ASSERT_NE(wife, nullptr);
  ASSERT_NE(wife->agent.Get(), nullptr);
  wife->agent->Warp(player->position() + fd::Vec3{-1.2f, 0, 0});
  for (int i = 0; i < 30 && !wife->wasGot; ++i) world->Step();
  ASSERT_TRUE(wife->wasGot) << "she catches the player beside her";
  world->RunFor(3.5f);
  EXPECT_EQ(run->textMeshProDay->text, "Day 2");
}

}  // namespace
