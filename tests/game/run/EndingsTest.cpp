// The two escapes and the scene switch: the front door refuses until released, then ends the
// run; the garage cutscene; ChangeScene starts the next scene with the clock running.
#include "platform/core/Layers.h"
#include "platform/input/Pointer.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Button.h"
#include "run/DoorFrontEndGame.h"
#include "tests/game/run/RunWorld.h"

namespace {

using run_test::kLate;
using run_test::RunWorld;

// The door begins disabled and on a layer other than the interactive one, yet Action() still
// answers with the refusal. SetLayerDoorEnd() moves it to the interactive layer and enables it,
// and the next Action() ends the run.
TEST_F(RunWorld, FrontDoorRefusesUntilReleasedThenEndsTheRun) {
  world.Activate(Build());
  fd::SceneObject* doorObject = world.scene().CreateObject("FrontDoor");
  doorObject->SetLayer(fd::Layers::NameToLayer(fd::names::layer::kInterrompePorta));
  auto* door = doorObject->AddComponent<DoorFrontEndGame>();
  door->gameController = run;
  door->SetEnabled(false);
  world.Step();
  RunUntil(Now() + 4.0);
  // Started here so that its stop at the ending can be seen.
  music->Play();

  door->Action();
  EXPECT_EQ(message->text, "I can't escape.");
  EXPECT_TRUE(message->enabled());
  // 2 s is longer than the 1.3 s the ending takes to show its canvas, so an ending begun by
  // mistake would be noticed.
  RunUntil(Now() + 2.0);
  EXPECT_FALSE(endCanvas->activeSelf()) << "a locked door starts nothing";
  EXPECT_TRUE(ai->enabled());
  EXPECT_FLOAT_EQ(fade->speed, 1.0f);

  door->SetLayerDoorEnd();
  EXPECT_EQ(doorObject->layer(), fd::Layers::NameToLayer(fd::names::layer::kInteractive));
  EXPECT_TRUE(door->enabled());
  // Cleared first, or the old refusal would hide whether a new one was shown.
  message->SetText("");
  door->Action();
  const double t0 = Now();
  EXPECT_EQ(message->text, "") << "no refusal once released";
  EXPECT_EQ(ai->state, State::Iddle);
  EXPECT_FALSE(ai->enabled());
  EXPECT_FALSE(agent->enabled());
  EXPECT_FALSE(view->enabled());
  EXPECT_TRUE(FadeIs("FadeInOut"));
  EXPECT_FLOAT_EQ(fade->speed, 1.2f);

  ASSERT_TRUE(Until([&] { return endCanvas->activeSelf(); }, 2));
  // The centre is shifted by half of kLate and the tolerance is the same half, so the accepted
  // range runs from 1.3 s to 1.3 s + kLate: early fails, slightly late passes.
  EXPECT_NEAR(Now() - t0, 1.3 + kLate / 2, kLate / 2);
  EXPECT_TRUE(escaped->activeSelf());
  EXPECT_FALSE(gameOverText->activeSelf());
  EXPECT_FALSE(music->isPlaying());
  world.Step(3);
  EXPECT_TRUE(fd::PointerVisible() && !fd::PointerLocked()) << "the end canvas's button can be clicked";
  RunUntil(Now() + 5.0);
  EXPECT_FLOAT_EQ(fade->speed, 1.2f) << "nothing sets the fade's speed back";
  EXPECT_EQ(world.engine().activeSceneIndex(), fd::names::scene::kHouse) << "the ending loads nothing";
}

TEST_F(RunWorld, GarageEndingPlaysTheDriveOutThenTheEscapedMessage) {
  Make();
  RunUntil(Now() + 7.0);  // the first title is over
  music->Play();
  run->EscapeGarage();
  const double t0 = Now();
  EXPECT_FALSE(wife->activeSelf());
  EXPECT_FALSE(music->isPlaying());
  EXPECT_TRUE(FadeIs("FadeInOut"));

  // Keeps the strongest title seen on the way to the cut; a single look at the end would miss a
  // brief flash.
  float ghost = 0;
  ASSERT_TRUE(Until([&] {
    ghost = std::max(ghost, TitleShows());
    return !player->activeSelf();
  }, 2));
  EXPECT_NEAR(Now() - t0, 1.0 + kLate / 2, kLate / 2);
  EXPECT_LT(ghost, 0.12f) << "no day title over the ending";
  EXPECT_NEAR(fadeGroup->alpha, 1.0f, 1e-4f) << "the player is switched off on black";
  EXPECT_FALSE(macaquinho->activeSelf());
  EXPECT_TRUE(garageCamera->activeSelf());
  EXPECT_EQ(garageTimeline->state(), fd::TimelineState::Playing);
  EXPECT_FALSE(endCanvas->activeSelf());

  ASSERT_TRUE(Until([&] { return endCanvas->activeSelf(); }, 8));
  EXPECT_NEAR(Now() - t0, 8.0 + kLate / 2, kLate / 2);
  EXPECT_TRUE(escaped->activeSelf());
  EXPECT_TRUE(fd::PointerVisible() && !fd::PointerLocked()) << "the end canvas's button can be clicked";
  // The cutscene starts at 1 s and the canvas comes at 8 s, which leaves 7 s of drive-out; 6.9
  // allows for a few frames.
  EXPECT_GT(garageTimeline->time(), 6.9) << "the drive-out played to its end";
  EXPECT_GT(car->position().x, 30.0f) << "out through the garage door at x = 25";
  EXPECT_NEAR(car->position().z, 9.0f, 2.9f);
}

// From the pause screen (time scale 0), through the controller or the end canvas's button.
TEST_F(RunWorld, ChangeSceneWhilePausedLoadsTheMenuWithTheClockRunning) {
  const char* callers[] = {"SceneController", "end canvas button"};
  for (const char* caller : callers) {
    SCOPED_TRACE(caller);
    // Built again for each caller, as the first pass leaves the menu loaded.
    Make();
    fd::GameClock().timeScale = 0.0f;
    if (std::string(caller) == "SceneController") {
      run->gameObject().GetComponent<SceneController>()->ChangeScene(fd::names::scene::kMenu);
    } else {
      endCanvas->SetActive(true);
      endCanvas->FindChild("MenuButton")->GetComponent<fd::Button>()->onClick.Invoke();
    }
    // The clock is set back before the step that carries out the load, so the menu does not start
    // at time scale 0.
    EXPECT_EQ(fd::GameClock().timeScale, 1.0f) << "set before the load";
    world.Step();
    EXPECT_EQ(world.engine().activeSceneIndex(), fd::names::scene::kMenu);
    EXPECT_EQ(fd::GameClock().timeScale, 1.0f);
  }
}

}  // namespace
