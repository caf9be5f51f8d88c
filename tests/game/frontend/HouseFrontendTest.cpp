// The front end in the real house: the pause screen by its keys and buttons, what it stops,
// its sliders, the start panel, the FPS figure, the corridor marker and the tree's lights.
#include <gtest/gtest.h>

#include <climits>

#include "frontend/FPS.h"
#include "frontend/PiscaPiscaArvore.h"
#include "frontend/UIFlareLook.h"
#include "platform/core/Clock.h"
#include "platform/core/SettingsStore.h"
#include "platform/render/Material.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "player/InputController.h"
#include "player/PauseElementsController.h"
#include "player/PauseScript.h"
#include "player/PlayerController.h"
#include "tests/game/frontend/MenuKit.h"

using namespace fd;
using namespace fd::test;

namespace {

// Loads the real house with the seasonal theme on, wakes the player, and lets each fixture test
// work on the live pause screen, marker or tree. Some tests go through keys, pad and buttons,
// while others call the components directly to control the exact moment of an update. Results are
// read from the scene objects and from the game clock, whose timeScale is global and therefore has
// to be put back after each test. The FPS figure is plain arithmetic and is tested without a
// world.
class HouseFrontend : public testing::Test {
 protected:
  void SetUp() override {
    game = MakeGameWorld();
    Screen::Set(1280, 720);
    // Stored before the house loads, because the theme is read from the settings and the tree test
    // needs its tree.
    Settings().SetInt(names::key::kNatal, 1);
    std::string error;
    player = LoadHouseAndWake(*game, &error);
    ASSERT_TRUE(player) << error;
    pause = game->scene().FindObjectOfType<PauseScript>();
    ASSERT_TRUE(pause);
  }
  void TearDown() override {
    Devices().ReleaseAll();
    // A test that fails while paused would otherwise leave time stopped for the next one.
    GameClock().timeScale = 1;
  }
  TestWorld& w() { return *game; }
  // Needs both signs at once: time stopped and the pause canvas showing.
  bool Paused() const { return GameClock().timeScale == 0.0f && pause->canvasPause->activeSelf(); }
  std::unique_ptr<TestWorld> game;
  SceneObject* player = nullptr;
  PauseScript* pause = nullptr;
};

}  // namespace

TEST_F(HouseFrontend, PauseAndResumeByEscapePAndStartAndByTheScreensButtons) {
  InputController* input = player->GetComponent<InputController>();
  ASSERT_TRUE(input && input->enabled());
  SceneObject* controls = pause->objectCanvasAllControlles.Get();
  // Escape opens; Escape (the screen's cancel) closes.
  TapKey(w(), Key::Escape);
  EXPECT_TRUE(Paused());
  EXPECT_FALSE(controls->activeSelf());
  EXPECT_FALSE(input->enabled()) << "the listed input stops while paused";
  TapKey(w(), Key::Escape);
  EXPECT_FALSE(Paused());
  EXPECT_TRUE(controls->activeSelf());
  EXPECT_TRUE(input->enabled());
  TapKey(w(), Key::P);
  EXPECT_TRUE(Paused());
  TapKey(w(), Key::P);
  EXPECT_FALSE(Paused());
  TapPad(w(), GamepadButton::Start);
  EXPECT_TRUE(Paused());
  ASSERT_TRUE(ClickOn(w(), "ResumeButton"));
  EXPECT_FALSE(Paused());
  // While hiding, Escape is the hiding place's, not the pause screen's.
  PlayerController::isHidding = true;
  TapKey(w(), Key::Escape);
  EXPECT_FALSE(Paused());
  // isHidding is static and TearDown does not touch it, so the test sets it back itself.
  PlayerController::isHidding = false;
}

TEST_F(HouseFrontend, UnpauseWithoutAPauseAndAListedComponentComesBackOnEvenIfItWasOff) {
  std::vector<bool> heard;
  SceneObject* listener = w().scene().CreateObject("Listener");
  auto* owner = listener->AddComponent<PauseElementsController>();
  PauseScript::AddOnPause(*owner, [&](bool p) { heard.push_back(p); });
  // A speed other than 0 or 1 shows that Unpause sets the clock to 1 and does not return to an
  // earlier value.
  GameClock().timeScale = 0.5f;
  pause->Unpause();
  EXPECT_EQ(heard, std::vector<bool>{false});
  EXPECT_EQ(GameClock().timeScale, 1.0f);
  InputController* input = player->GetComponent<InputController>();
  input->SetEnabled(false);
  pause->PauseGame();
  pause->Unpause();
  EXPECT_TRUE(input->enabled());
  // A destroyed listener hears nothing more.
  Component::Destroy(listener);
  // Gives the destruction a frame to take effect before the next pause.
  w().Step();
  pause->PauseGame();
  pause->Unpause();
  // Three calls: false from the lone Unpause, then true and false from the first full pair. The
  // pair after the destruction adds none.
  EXPECT_EQ(heard.size(), 3u);
}

TEST_F(HouseFrontend, OpacityNeverBelowATenthOfTwoAndSensitivityFeltAtOnce) {
  Slider* opacity = pause->sliderOpacity.Get();
  EXPECT_EQ(opacity->minValue(), 0.2f);
  EXPECT_EQ(pause->tmp_ValueOpacity->text, "1") << "the first label is the general format";
  opacity->SetValue(0.0f);
  EXPECT_FLOAT_EQ(opacity->value(), 0.2f);
  EXPECT_FLOAT_EQ(pause->canvasGroupBtns->alpha, 0.2f);
  EXPECT_EQ(pause->tmp_ValueOpacity->text, "0.2");
  Slider* sens = pause->sliderSensitivity.Get();
  sens->SetValue(7.25f);
  auto* pc = player->GetComponent<PlayerController>();
  EXPECT_FLOAT_EQ(pc->cameraSettings.Sensitivity, 7.25f);
  // 7.25 is exact in binary, so this pins a half being rounded up; printf's "%.1f" would normally
  // give 7.2.
  EXPECT_EQ(pause->tmp_ValueSensitivity->text, "7.3");
  // The mouse look turns by the new sensitivity at once.
  float before = pc->cameraSettings.MouseX;
  Devices().MoveMouse({10, 0});
  w().Step();
  float turned = pc->cameraSettings.MouseX - before;
  EXPECT_NE(turned, 0.0f);
}

TEST_F(HouseFrontend, TheStartPanelOutlivesAPauseAndGoesAfterTwoAndAHalfSecondsOfPlay) {
  std::string error;
  // A fresh load starts the panel's time from zero. The fixture's player and pause belong to the
  // scene before it, so the pause script is looked up again.
  ASSERT_TRUE(w().engine().LoadSceneNow(names::scene::kHouse, &error)) << error;
  w().Step();
  auto* p = w().scene().FindObjectOfType<PauseScript>();
  ASSERT_TRUE(w().scene().Find("StartPanel"));
  w().RunFor(1.0f);
  p->PauseGame();
  w().Step(600);
  EXPECT_TRUE(w().scene().Find("StartPanel")) << "paused game time does not count";
  p->Unpause();
  // Play time is now about 2.3 s, just short of the 2.5 s limit; the 0.3 s below takes it to about
  // 2.6 s.
  w().RunFor(1.3f);
  EXPECT_TRUE(w().scene().Find("StartPanel"));
  w().RunFor(0.3f);
  EXPECT_FALSE(w().scene().Find("StartPanel"));
}

TEST(FpsFigure, IsTheWholeRunAverageWithTheEdgesOfTheConversion) {
  // 5 / 0 is infinite and 0 / 0 is not a number, and neither has an int value in C++, so the
  // expected results are fixed here. Ordinary figures are cut, not rounded: 599 / 10 = 59.9 gives
  // 59.
  EXPECT_EQ(FPS::Figure(5, 0.0f), INT_MIN) << "frames while the clock reads 0";
  EXPECT_EQ(FPS::Figure(0, 0.0f), 0);
  EXPECT_EQ(FPS::Figure(599, 10.0f), 59);
  EXPECT_EQ(FPS::Figure(60, 1.0f), 60);
}

TEST_F(HouseFrontend, TheMarkerHidesAtExactlyItsDistanceAndAimsAboveThePlayer) {
  auto* marker = w().scene().FindObjectOfType<UIFlareLook>();
  ASSERT_TRUE(marker);
  Vec3 at = marker->gameObject().position();
  player->SetPosition(at + Vec3{marker->distance, 0, 0});
  // Update is called directly, without a frame, so nothing else can move the player between
  // placing and checking.
  marker->Update();
  EXPECT_FALSE(marker->canvas->enabled()) << "exactly at the distance is too far";
  player->SetPosition(at + Vec3{marker->distance - 0.01f, 0, 0});
  marker->Update();
  EXPECT_TRUE(marker->canvas->enabled());
  // The aim point is 1.5 above the player, so standing 1.5 lower puts it level with the marker.
  player->SetPosition(at + Vec3{0, -1.5f, 2.0f});
  marker->Update();
  SceneObject& image = marker->rectImage->gameObject();
  Vec3 forward = image.rotation() * Vec3{0, 0, 1};
  Vec3 want = (player->position() + Vec3{0, 1.5f, 0}) - image.position();
  // The dot product of two unit vectors is 1 when they point the same way; the tolerance allows
  // roughly 2.5 degrees.
  EXPECT_NEAR(Dot(forward, want * (1.0f / want.Length())), 1.0f, 1e-3f);
}

TEST_F(HouseFrontend, TheTreeSwitchesEveryFrameAtZeroAndWaitsAFullIntervalAfterComingBack) {
  auto* tree = w().scene().FindObjectOfType<PiscaPiscaArvore>();
  ASSERT_TRUE(tree) << "the theme is on";
  ASSERT_EQ(tree->allMaterials.size(), 4u);
  tree->TimePisca = 0;
  tree->OnBecameVisible();
  int before = tree->colorIndex;
  tree->Update();
  int a = tree->colorIndex;
  tree->Update();
  EXPECT_NE(a, before);
  EXPECT_NE(tree->colorIndex, a);
  EXPECT_EQ(tree->allMaterials[0]->color, tree->colorIndex == 1 ? Rgba(1, 0, 0, 1) : tree->colorApagada);
  tree->TimePisca = 1.0f;
  // 0.6 s of the 1 s interval is already used. If it were kept, the 42 frames (0.7 s) would reach
  // 1.3 s and switch; starting again, the switch comes within the 63 frames (1.05 s).
  tree->timeCount = 0.6f;
  tree->OnBecameInvisible();
  tree->OnBecameVisible();
  int phase = tree->colorIndex;
  // Frames of 1/60 s: 0.7 s, then 0.35 s more.
  for (int i = 0; i < 42; ++i) tree->Update();
  EXPECT_EQ(tree->colorIndex, phase) << "left halfway: the interval starts again";
  for (int i = 0; i < 21; ++i) tree->Update();
  EXPECT_NE(tree->colorIndex, phase);
}
