// The intro: 3.5 s of waiting, the wake-up timeline, and control handed over only within
// 0.1234 s (the 32-bit constant, widened) of the timeline's end, facing yaw -90.
#include <cmath>

#include "run/WakeUp.h"
#include "tests/game/run/RunWorld.h"

namespace {

using run_test::kFrame;

// A smaller world than RunWorld, without navigation, audio or UI modules: just a switched-off
// player and an intro object with its camera, timeline and WakeUp. Each test calls Make() first,
// then moves the clock or sets the timeline's time directly.
class WakeUpTest : public ::testing::Test {
 protected:
  fd::test::TestWorld world{[](fd::Engine& e) {
    e.AddModule(std::make_unique<fd::InputDevices>(false));
    fd::InstallPhysics(e);
    fd::InstallAnimation(e);
    fd::InstallTimeline(e);
    fd::InstallRender(e, nullptr);
    run_test::RegisterAll();
  }};
  fd::SceneObject* player = nullptr;
  PlayerController* pc = nullptr;
  InputController* input = nullptr;
  fd::SceneObject* intro = nullptr;
  fd::SceneObject* introCamera = nullptr;
  fd::TimelinePlayer* timeline = nullptr;
  WakeUp* wake = nullptr;

  void SetUp() override { fd::GameClock().timeScale = 1.0f; }
  void TearDown() override { fd::GameClock().timeScale = 1.0f; }

  void Make() {
    world.Build([&](fd::Scene& s) {
      player = s.CreateObject("Player");
      player->tag = std::string(fd::names::tag::kPlayer);
      player->SetPosition({4.4f, 0.02f, 15.4f});
      player->AddComponent<fd::CharacterCapsule>();
      input = player->AddComponent<InputController>();
      // Input is switched off separately from the player object, so the hand-over has two switches
      // to turn on, and the tests check both.
      input->SetEnabled(false);
      pc = player->AddComponent<PlayerController>();
      // Values other than the expected -90 and 0, so the later checks show that WakeUp really set
      // the view.
      pc->cameraSettings.MouseX = 25;
      pc->cameraSettings.MouseY = -10;
      player->SetActive(false);

      intro = s.CreateObject("WakeUp");
      introCamera = s.CreateObject("IntroCamera", intro);
      introCamera->AddComponent<fd::Camera>()->depth = 1;
      timeline = intro->AddComponent<fd::TimelinePlayer>();
      timeline->timeline.path = "timelines/WakeUp.timeline.json";
      timeline->timeline.asset = fd::LoadTimelineAsset(timeline->timeline.path);
      timeline->bindings = {{"IntroCamera", introCamera}, {"IntroCameraMove", introCamera}};
      wake = intro->AddComponent<WakeUp>();
      // Only the player and its controller are wired. playableDirector is left unset, and the
      // first test checks that it ends up as the timeline on the same object.
      wake->playerObject = player;
      wake->playerController = pc;
    });
    world.Step();
  }
  double Now() const { return fd::GameClock().timeAsDouble(); }
};

TEST_F(WakeUpTest, IntroWaitsThreeAndAHalfSecondsAndStandsStillWhilePaused) {
  Make();
  // Taken after the first frame, in which the wait begins, so the limits below count from there.
  const double start = Now();
  EXPECT_EQ(pc->cameraSettings.MouseX, -90.0f);
  EXPECT_EQ(pc->cameraSettings.MouseY, 0.0f);
  EXPECT_EQ(wake->playableDirector.Get(), timeline);
  // Leaves about 0.2 s of the 3.5 s wait, so the timeline must still be standing.
  world.RunFor(3.3f);
  EXPECT_EQ(timeline->state(), fd::TimelineState::Paused);
  fd::GameClock().timeScale = 0.0f;
  // At 60 frames a second this is 10 s, far more than the rest of the wait, so a wait that ignored
  // the time scale would be over.
  world.Step(600);
  EXPECT_EQ(timeline->state(), fd::TimelineState::Paused) << "the wait stands still while paused";
  fd::GameClock().timeScale = 1.0f;
  while (timeline->state() != fd::TimelineState::Playing && Now() - start < 5) world.Step();
  EXPECT_GE(Now() - start, 3.5 - 1e-6);
  // The wait is checked once a frame, so it may end up to one frame late, at about 3.517 s.
  EXPECT_LT(Now() - start, 3.5 + kFrame + 1e-6);
  EXPECT_FALSE(player->activeSelf());

  // Paused mid-intro, the timeline stands still too.
  world.RunFor(1.0f);
  fd::GameClock().timeScale = 0.0f;
  const double at = timeline->time();
  world.Step(120);
  // Exact equality is meant: at time scale 0 not even a tiny amount may be added.
  EXPECT_EQ(timeline->time(), at);
  EXPECT_FALSE(player->activeSelf());
}

TEST_F(WakeUpTest, ControlIsHandedOverOnlyWithinTheMarginOfTheEnd) {
  Make();
  // Just past the 3.5 s wait, so the timeline has been playing for only about 0.1 s.
  world.RunFor(3.6f);
  ASSERT_EQ(timeline->state(), fd::TimelineState::Playing);
  // Paused, so the per-frame check sees exactly the time set here.
  fd::GameClock().timeScale = 0.0f;
  // Widened, 0.1234f is about 0.1234000027, so the threshold lies some 2.7e-9 s earlier than with
  // the double 0.1234. The two checks below make sure that neither that margin nor a subtraction
  // done in float gives the same number.
  const double threshold = timeline->duration() - static_cast<double>(0.1234f);
  ASSERT_NE(threshold, timeline->duration() - 0.1234) << "the two margins must differ for this test";
  ASSERT_NE(threshold, static_cast<double>(static_cast<float>(timeline->duration()) - 0.1234f));

  // The nearest double below the threshold. Together with the exact threshold set later, it pins
  // the comparison: equal hands over, the smallest step less does not.
  timeline->SetTime(std::nextafter(threshold, 0.0));
  world.Step(3);
  EXPECT_FALSE(player->activeSelf()) << "one step short of the margin";
  EXPECT_FALSE(input->enabled());

  // Taken while the intro still exists. The raw pointer cannot tell that its object is gone, but
  // the handle turns false.
  fd::Handle<fd::SceneObject> introHandle(intro);
  timeline->SetTime(threshold);
  world.Step();
  EXPECT_TRUE(player->activeSelf());
  EXPECT_TRUE(input->enabled());
  EXPECT_EQ(pc->cameraSettings.MouseX, -90.0f) << "control begins facing yaw -90";
  EXPECT_EQ(pc->cameraSettings.MouseY, 0.0f);
  EXPECT_FALSE(introHandle) << "the intro removes itself, and with it these checks";
}

// The intro's last pose is the player's own view, so taking over shows no jump.
TEST_F(WakeUpTest, IntroEndsWhereThePlayersCameraLooksAlongYawMinus90) {
  Make();
  world.RunFor(3.6f);
  fd::GameClock().timeScale = 0.0f;
  // Earlier than the 0.1234 s margin, so the intro has not removed itself and its camera can still
  // be read.
  timeline->SetTime(timeline->duration() - 0.2);
  world.Step();
  const fd::Vec3 eye = introCamera->position();
  EXPECT_NEAR(eye.x, 4.4f, 1e-3f);
  // The player's own height of 0.02 plus an eye height of 1.6, the same height as the camera rig
  // in RunWorld.
  EXPECT_NEAR(eye.y, 0.02f + 1.6f, 1e-3f);
  EXPECT_NEAR(eye.z, 15.4f, 1e-3f);
  const fd::Vec3 f = introCamera->forward();
  // Yaw -90 turns the forward axis from +z to -x: sin(-90°) is -1 for x and cos(-90°) is 0 for z.
  EXPECT_NEAR(f.x, -1.0f, 1e-4f);
  EXPECT_NEAR(f.y, 0.0f, 1e-4f);
  EXPECT_NEAR(f.z, 0.0f, 1e-3f);
}

}  // namespace
