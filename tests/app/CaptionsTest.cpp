// Captions in the real house: what is heard, from where, and nothing while they are off.
#include <gtest/gtest.h>

#include <cmath>

#include "app/OptionHooks.h"
#include "house/DoorScript.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/GameOptions.h"
#include "platform/core/Screen.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "player/Captions.h"
#include "player/PlayerController.h"
#include "player/PlayerOptions.h"
#include "tests/support/GameWorld.h"

using namespace fd;

namespace {

// Each test gets its own house with the player already awake. The player and captions pointers
// belong to world's scene, so they are good only while world lives and the house stays loaded.
class HouseCaptions : public testing::Test {
 protected:
  void SetUp() override {
    app::DefineOptions();
    world = test::MakeGameWorld();
    std::string error;
    player = test::LoadHouseAndWake(*world, &error);
    ASSERT_NE(player, nullptr) << error;
    world->Step();
    captions = world->scene().FindObjectOfType<Captions>();
    ASSERT_NE(captions, nullptr) << "the HUD carries the captions";
  }
  // The options are one process-wide object, so a setting left behind would reach the next test.
  void TearDown() override { GameOptions::Get().Clear(); }

  // An ASSERT that fails in here leaves only this helper; the test that called it runs on.
  void CaptionsOn(bool on) {
    std::string why;
    ASSERT_TRUE(GameOptions::Get().SetForRun(opt::kCaptions, on ? "on" : "off", &why)) << why;
  }
  // Turns the player so that p is at the given angle from the view (0 ahead, 90 right).
  void Face(Vec3 p, float angle) {
    Vec3 d = p - player->position();
    // atan2(x, z) is the bearing of p from +Z in degrees, and taking the angle off puts p that far
    // to the right. With p due +X the bearing is 90: angle 90 gives yaw 0, so p is on the right,
    // and angle 180 gives yaw -90, so p is behind.
    float yaw = std::atan2(d.x, d.z) * 57.29578f - angle;
    PlayerController* pc = player->GetComponent<PlayerController>();
    // The yaw goes into the controller's stored look angle as well as the body's rotation, so the
    // two agree when the next frame runs.
    pc->cameraSettings.MouseX = yaw;
    pc->cameraSettings.MouseY = 0;
    player->SetRotation(Quat::Euler(0, yaw, 0));
  }
  // The result points into the captions' own list, or is null when no line has that text. Read it
  // before the next Step, which may change the list.
  const Captions::Line* Showing(const std::string& caption) const {
    for (const Captions::Line& l : captions->lines())
      if (l.caption == caption) return &l;
    return nullptr;
  }

  std::unique_ptr<test::TestWorld> world;
  SceneObject* player = nullptr;
  Captions* captions = nullptr;
};

}  // namespace

TEST_F(HouseCaptions, TheWifeWalkingBehindThePlayerIsCaptionedBehind) {
  CaptionsOn(true);
  SceneObject* wife = world->scene().Find("Wife");
  ASSERT_NE(wife, nullptr);
  const Captions::Line* steps = nullptr;
  // Waits up to 1200 frames, 20 seconds at 60 a second, since her first step depends on where she
  // is walking.
  for (int i = 0; i < 60 * 20 && !(steps = Showing("[slow footsteps]")); ++i) {
    // She moves, so the player is turned away from her again before each frame; whenever the
    // caption comes, she is behind.
    Face(wife->position(), 180);
    world->Step();
  }
  ASSERT_NE(steps, nullptr) << "her steps were never captioned";
  // rfind with position 0 tests for a prefix. Only the side is checked, because her distance at
  // that moment is not fixed.
  EXPECT_EQ(steps->where.rfind("behind", 0), 0u) << steps->where;
  // Her steps repeat; they stay one line.
  for (int i = 0; i < 60; ++i) {
    Face(wife->position(), 180);
    world->Step();
  }
  int lines = 0;
  for (const Captions::Line& l : captions->lines()) lines += l.caption == "[slow footsteps]";
  EXPECT_EQ(lines, 1);
}

TEST_F(HouseCaptions, ADoorToTheLeftSaysLeftAboveTheMessageLine) {
  world->scene().Find("Wife")->SetActive(false);
  CaptionsOn(true);
  DoorScript* door = world->scene().Find("BedroomDoor")->GetComponent<DoorScript>();
  ASSERT_NE(door, nullptr);
  // -90 from the view is the left-hand side.
  Face(door->gameObject().position(), -90);
  world->Step();
  door->Action();
  world->Step(2);
  const Captions::Line* creak = Showing("[door creaks]");
  ASSERT_NE(creak, nullptr);
  EXPECT_EQ(creak->where.rfind("left", 0), 0u) << creak->where;

  // Laid out, the box stays clear of the message line.
  world->Step();
  auto* box = captions->gameObject().GetComponent<RectTransform>();
  auto* message = world->scene().Find("Message")->GetComponent<RectTransform>();
  ASSERT_TRUE(box->laidOut() && message->laidOut());
  float boxBottom = box->screenCorners()[0].y, messageTop = message->screenCorners()[1].y;
  EXPECT_LT(boxBottom, messageTop) << "screen y grows downwards: the box ends above the message";
  EXPECT_TRUE(captions->text->enabled());
}

TEST_F(HouseCaptions, ADoorSlammedShutToTheLeftSaysLeft) {
  world->scene().Find("Wife")->SetActive(false);
  CaptionsOn(true);
  DoorScript* door = world->scene().Find("BedroomDoor")->GetComponent<DoorScript>();
  ASSERT_NE(door, nullptr);
  Face(door->gameObject().position(), -90);
  // The first Action opens the door and the second, below, shuts it.
  door->Action();
  world->RunFor(2.5f);  // swung open, and the creak's line has gone
  const Captions::Line* shut = nullptr;
  door->Action();
  // The caption belongs to the end of the swing, not to the Action, so it is awaited for up to 300
  // frames.
  for (int i = 0; i < 60 * 5 && !(shut = Showing("[a door shuts]")); ++i) world->Step();
  ASSERT_NE(shut, nullptr) << "the door never slammed into its frame";
  EXPECT_EQ(shut->where.rfind("left", 0), 0u) << shut->where;
}

// Large captions at 1080p: the box holds each caption on one line, also when a longer one
// follows a short one (the box had hugged the short one).
TEST_F(HouseCaptions, LargeCaptionsAt1080pStayOneLineEachInsideTheirBox) {
  Screen::Set(1920, 1080);
  world->scene().Find("Wife")->SetActive(false);
  CaptionsOn(true);
  std::string why;
  ASSERT_TRUE(GameOptions::Get().SetForRun(opt::kCaptionSize, "large", &why)) << why;
  DoorScript* door = world->scene().Find("BedroomDoor")->GetComponent<DoorScript>();
  Face(door->gameObject().position(), -90);
  door->Action();
  world->Step(3);
  ASSERT_NE(Showing("[door creaks]"), nullptr);
  SceneObject* motor = world->scene().CreateObject("Motor");
  // Straight above the player, so the motor has next to no sideways offset.
  motor->SetPosition(player->position() + Vec3{0, 1, 0});
  auto* source = motor->AddComponent<SoundSource>();
  source->clip = SoundClip("sounds/garage_motor.json");
  source->spatialBlend = 1;
  source->Play();
  world->Step(3);
  ASSERT_NE(Showing("[garage door motor whirs]"), nullptr);
  // The creak's line must still be showing beside the longer one, or the box would not be tested
  // with a short and a long caption together.
  ASSERT_EQ(captions->lines().size(), 2u);
  const Text& text = *captions->text;
  auto* box = captions->gameObject().GetComponent<RectTransform>();
  // Two captions make two laid-out lines; one that wrapped would make it three.
  EXPECT_EQ(text.layout().lines, 2) << text.text;
  EXPECT_GE(box->sizeDelta.x, text.layout().contentWidth * text.layoutScale());
  EXPECT_GE(text.fontSize * box->pixelsPerUnit(), 46.0f) << "large is at least 46 px at 1080p";
}

TEST_F(HouseCaptions, CaptionsOffShowNothing) {
  world->scene().Find("Wife")->SetActive(false);
  CaptionsOn(false);
  DoorScript* door = world->scene().Find("BedroomDoor")->GetComponent<DoorScript>();
  // The same action gives a creak line when captions are on, so an empty list here comes from the
  // option.
  door->Action();
  world->Step(5);
  EXPECT_TRUE(captions->lines().empty());
  EXPECT_FALSE(captions->text->enabled());
  EXPECT_FALSE(captions->box->enabled());
}

TEST(CaptionWords, SidesAndNearness) {
  struct Case {
    Vec3 at;
    const char* says;
  } cases[] = {{{0, 0, 2}, "ahead, close"}, {{-5, 0, 0}, "left, near"},  {{5, 0, 1}, "right, near"},
               {{0, 0, -12}, "behind, far"}, {{3, 0, -3}, "behind, near"}, {{0, 2, 0.1f}, "here, close"}};
  // The side comes from the bearing on the ground: {5, 0, 1} lies about 79 degrees to the right,
  // and {3, 0, -3}, at 135, already counts as behind. A point 2 up but only 0.1 ahead is "here",
  // so height does not make a side.
  for (const Case& c : cases) EXPECT_EQ(Captions::Where({0, 0, 0}, Quat::Euler(0, 0, 0), c.at), c.says) << c.says;
  // Turned to face +X, a sound at +Z is on the left.
  EXPECT_EQ(Captions::Where({0, 0, 0}, Quat::Euler(0, 90, 0), {0, 0, 5}), "left, near");
  // 1080 / 720 is 1.5, so the large size must be at least about 30.7 units.
  EXPECT_GE(Captions::FontSize("large") * 1080.0f / 720.0f, 46.0f) << "large is at least 46 px at 1080p";
}

// Runs in a bare scene instead of the house, so the only sounds are the two made here. Without the
// fixture, the test defines and clears the options itself.
TEST(CaptionList, TheChaseMusicStartsAndStopsAndThePlayersOwnStepsStayUncaptioned) {
  app::DefineOptions();
  auto world = test::MakeGameWorld();
  Captions* captions = nullptr;
  SoundSource *music = nullptr, *steps = nullptr;
  world->Build([&](Scene& s) {
    captions = s.CreateObject("captions")->AddComponent<Captions>();
    music = s.CreateObject("music")->AddComponent<SoundSource>();
    music->clip = SoundClip("sounds/chase_music.json");
    music->loop = true;
    steps = s.CreateObject("steps")->AddComponent<SoundSource>();
    steps->clip = SoundClip("sounds/footstep_wood_1.json");
  });
  std::string why;
  ASSERT_TRUE(GameOptions::Get().SetForRun(opt::kCaptions, "on", &why));
  steps->Play();
  world->Step();
  EXPECT_TRUE(captions->lines().empty());
  music->Play();
  world->Step();
  ASSERT_EQ(captions->lines().size(), 1u);
  EXPECT_EQ(captions->lines()[0].caption, "[tense music]");
  EXPECT_TRUE(captions->lines()[0].where.empty()) << "music has no place";
  music->Stop();
  world->Step();
  // Looks at the newest line only, so it does not matter whether the starting line is still
  // listed.
  EXPECT_EQ(captions->lines().back().caption, "[tense music stops]");
  GameOptions::Get().Clear();
}
