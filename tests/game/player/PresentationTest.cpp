/*
 * Runs the hand follower, the look-at component and the footstep player in headless worlds and
 * checks what they leave behind: a position, a rotation or a number of playing voices. Each case
 * builds its own world, steps it by fixed frames and then reads the result, so no pose carries
 * over. The expected values rest on an ease factor of speed times frame time, with a frame of 1/60
 * s.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Clock.h"
#include "player/LookTo.h"
#include "player/ObjectHandFollow.h"
#include "player/SteppController.h"
#include "tests/game/player/PlayerWorld.h"

using namespace player_test;
using fd::Quat;
using fd::Vec3;

// The hand starts at the origin and moves for one frame, so its position is the factor times the
// target's. Speed 15 gives 15/60 = 0.25 and lands on (2, 1, -1); speed 600 gives 10, which must be
// held to 1 or the hand would overshoot.
TEST(ObjectHandFollow, EasesTowardsTheTargetAndSnapsOnceSpeedTimesFrameTimeReachesOne) {
  struct Case {
    float speed, fraction;
  };
  // At 60 frames per second: speed 60 is a factor of exactly 1.
  const Case cases[] = {{0, 0}, {15, 0.25f}, {30, 0.5f}, {60, 1}, {600, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("speed " + std::to_string(c.speed));
    fd::test::TestWorld world(InstallPlayerWorld);
    fd::SceneObject *hand = nullptr, *target = nullptr;
    world.Build([&](fd::Scene& s) {
      target = s.CreateObject("Target");
      target->SetPosition({8, 4, -4});
      hand = s.CreateObject("Hand");
      hand->SetRotation(Quat::Euler(0, 33, 0));
      auto* follow = hand->AddComponent<ObjectHandFollow>();
      follow->target = target;
      follow->speed = c.speed;
    });
    world.Step();
    Vec3 p = hand->position();
    EXPECT_NEAR(p.x, 8 * c.fraction, 1e-5f);
    EXPECT_NEAR(p.y, 4 * c.fraction, 1e-5f);
    EXPECT_NEAR(p.z, -4 * c.fraction, 1e-5f);
    EXPECT_LT(fd::Angle(hand->rotation(), Quat::Euler(0, 33, 0)), 1e-3f) << "the rotation is left alone";
  }
}

namespace {

// A camera pitched down and turned a little, and an object elsewhere that looks to a target
// high up: from the camera the target lies 45 degrees to the right, from the object straight ahead.
struct LookScene {
  fd::SceneObject *camera = nullptr, *looker = nullptr, *target = nullptr;
  LookTo* look = nullptr;
};

// Camera to target is (10, 10) in x and z, a heading of 45 degrees; looker to target is (0, 10), a
// heading of 0. With the looker starting at 170, a result shows which object the heading was
// measured from.
LookScene BuildLookScene(fd::test::TestWorld& world, float speedLook, bool canLook) {
  LookScene l;
  world.Build([&](fd::Scene& s) {
    l.camera = s.CreateObject("Camera");
    l.camera->tag = "MainCamera";
    l.camera->AddComponent<fd::Camera>();
    l.camera->SetPosition({-5, 1.6f, 0});
    l.camera->SetRotation(Quat::Euler(30, 10, 0));
    l.target = s.CreateObject("Target");
    l.target->SetPosition({5, 12, 10});
    l.looker = s.CreateObject("Looker");
    l.looker->SetPosition({5, 0, 0});
    l.looker->SetRotation(Quat::Euler(0, 170, 0));
    l.look = l.looker->AddComponent<LookTo>();
    l.look->targetLook = l.target;
    l.look->speedLook = speedLook;
    l.look->canLook = canLook;
  });
  return l;
}

}  // namespace

TEST(LookTo, TurnsToTheTargetsHeadingFromTheCameraWithoutTilting) {
  fd::test::TestWorld world(InstallPlayerWorld);
  LookScene l = BuildLookScene(world, 60, true);  // factor 1 at 60 frames per second
  world.Step();
  EXPECT_LT(fd::Angle(l.looker->rotation(), Quat::Euler(0, 45, 0)), 0.01f);
  EXPECT_NEAR(l.looker->forward().y, 0.0f, 1e-5f) << "a target high up does not tilt it";
  EXPECT_NEAR(l.looker->up().y, 1.0f, 1e-5f);
}

// Halfway from the camera's rotation the result still carries part of its 30 degree pitch, so it
// is not level here. Starting from the looker's own 170 degrees would give a clearly different
// rotation.
TEST(LookTo, EasesFromTheCamerasRotationNotItsOwn) {
  fd::test::TestWorld world(InstallPlayerWorld);
  LookScene l = BuildLookScene(world, 30, true);  // factor 0.5
  world.Step();
  Quat expected = fd::Nlerp(Quat::Euler(30, 10, 0), Quat::Euler(0, 45, 0), 0.5f);
  EXPECT_LT(fd::Angle(l.looker->rotation(), expected), 0.01f);
}

TEST(LookTo, LeavesItsObjectAloneWhileCanLookIsOffOrThePauseStopsTheClock) {
  for (bool paused : {false, true}) {
    SCOPED_TRACE(paused ? "paused" : "canLook off");
    fd::test::TestWorld world(InstallPlayerWorld);
    // Passing paused as canLook leaves one cause per run: either canLook is off and the clock
    // runs, or canLook is on and the clock stands. In the paused run a factor of 0 would still
    // copy the camera's rotation onto the object, so staying at 170 means nothing was written.
    LookScene l = BuildLookScene(world, 60, paused);
    fd::GameClock().timeScale = paused ? 0.0f : 1.0f;
    world.Step();
    l.target->SetPosition({-20, 0, -3});
    world.Step(3);
    fd::GameClock().timeScale = 1;
    EXPECT_LT(fd::Angle(l.looker->rotation(), Quat::Euler(0, 170, 0)), 1e-3f);
  }
}

namespace {

fd::SoundClip StepClip(const std::string& name) {
  auto d = std::make_shared<fd::ClipData>();
  d->name = name;
  d->samples.assign(static_cast<std::size_t>(d->sampleRate), 1000);  // 1 s, long enough to overlap
  return fd::SoundClip::FromData(d);
}

}  // namespace

TEST(SteppController, AnimationEventPlaysOverlappingStepsAndAnEmptyListPlaysNothing) {
  fd::test::TestWorld world([](fd::Engine& e) {
    InstallPlayerWorld(e);
    fd::AudioOptions o;
    o.loopback = true;
    fd::InstallAudio(e, o);
    fd::RegisterAudioComponents(fd::Types());
  });
  SteppController *steps = nullptr, *silent = nullptr;
  world.Build([&](fd::Scene& s) {
    fd::SceneObject* feet = s.CreateObject("Feet");
    feet->AddComponent<fd::SoundSource>();
    steps = feet->AddComponent<SteppController>();
    steps->clipsWallk = {StepClip("test/step-a"), StepClip("test/step-b"), StepClip("test/step-c")};
    fd::SceneObject* bare = s.CreateObject("Bare");
    // The bare object has a sound source too, so the empty clip list is its one difference from
    // the feet.
    bare->AddComponent<fd::SoundSource>();
    silent = bare->AddComponent<SteppController>();
  });
  world.Step();
  auto& audio = *world.scene().System<fd::AudioSystem>();
  // A baseline of zero lets the final count be put down to the calls below.
  ASSERT_EQ(audio.activeVoices(), 0);

  // The walk clip's footfall events call the operation by name.
  EXPECT_TRUE(fd::CallOp(*steps, "PlayStepp"));
  EXPECT_TRUE(fd::CallOp(*steps, "PlayStepp"));
  // True here means the operation was found and called, not that a sound started.
  EXPECT_TRUE(fd::CallOp(*silent, "PlayStepp"));
  world.Step();
  // Two from the feet and none from the bare object; a second step that cut off the first would
  // leave one.
  EXPECT_EQ(audio.activeVoices(), 2);
}
