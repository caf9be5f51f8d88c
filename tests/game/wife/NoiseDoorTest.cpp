// Noise spots and door volumes against the real Wife: a spot calls her only outside a chase
// and rests for timerEnable; at a closed door she opens it, waits a second and walks on; at a
// locked one she turns back, once a visit.
#include "house/DoorScript.h"
#include "tests/game/wife/WifeWorld.h"
#include "wife/CheckDoorWife.h"
#include "wife/NoiseScript.h"

namespace {

using wife_test::Layout;
using wife_test::WifeWorld;

TEST_F(WifeWorld, NoiseSpotCallsHerOnlyOutsideAChaseAndRestsForTimerEnable) {
  for (bool chasing : {false, true}) {
    SCOPED_TRACE(chasing ? "during a chase" : "on patrol");
    NoiseScript* spot = nullptr;
    fd::SoundSource* creak = nullptr;
    Layout l;
    l.wifeAt = {0, 0, -6};
    l.playerAt = {-6, 0, 6};
    l.extra = [&](fd::Scene& s, fd::SceneObject*) {
      fd::SceneObject* o = fd::fixtures::Volume(s, "Creak", {4, 0.25f, 4}, {1.5f, 0.5f, 1.5f});
      s.CreateObject("NoisePoint", o)->SetPosition({4, 0, 5});
      creak = o->AddComponent<fd::SoundSource>();
      creak->clip = fd::SoundClip("sounds/door_creak.json");
      spot = o->AddComponent<NoiseScript>();
    };
    Make(l);
    EXPECT_EQ(creak->spatialBlend, 1.0f);
    EXPECT_EQ(creak->maxDistance, 3.0f);
    ai->isFollowingPlayer = chasing;  // her sight is off, so nothing clears it
    fd::SceneObject* before = ai->target.Get();
    player->SetPosition({4, 0, 4});
    world.Step(3);
    if (chasing) {
      EXPECT_TRUE(spot->canCheck) << "the spot stays armed";
      EXPECT_EQ(ai->target.Get(), before);
      EXPECT_FALSE(creak->isPlaying());
      continue;
    }
    EXPECT_FALSE(spot->canCheck);
    EXPECT_EQ(ai->target.Get(), spot->pointNoise.Get());
    EXPECT_EQ(ai->target.Get()->name, "NoisePoint");
    EXPECT_TRUE(creak->isPlaying());
    // Out and back in within timerEnable: nothing; armed again after it.
    ai->SetTarget(before);
    player->SetPosition({-6, 0, 6});
    Seconds(1);
    player->SetPosition({4, 0, 4});
    Seconds(1);
    EXPECT_EQ(ai->target.Get(), before);
    Seconds(2.1f);
    EXPECT_TRUE(spot->canCheck);
  }
}

// Two rooms joined by a doorway at x = 5 with a door; she starts in the left room and her
// first patrol point lies in the right one.
struct DoorWorld : WifeWorld {
  DoorScript* door = nullptr;
  CheckDoorWife* volume = nullptr;

  void MakeRooms(bool locked) {
    Layout l;
    l.floor = false;
    l.wifeAt = {1.5f, 0, 2.5f};
    l.wifeYaw = 90;
    l.playerAt = {9, 0, 4.5f};
    l.points = {{1.0f, 0, 1.0f}, {8.5f, 0, 2.5f}};
    l.extra = [&](fd::Scene& s, fd::SceneObject* level) {
      // The rooms' walls, under the level so the mesh leads round them.
      fd::Vec3 rooms[][2] = {{{-0.5f, -0.2f, -0.5f}, {10.5f, 0, 5.5f}}, {{-0.1f, 0, -0.1f}, {10.1f, 2.5f, 0.1f}},
                             {{-0.1f, 0, 4.9f}, {10.1f, 2.5f, 5.1f}},     {{-0.1f, 0, -0.1f}, {0.1f, 2.5f, 5.1f}},
                             {{9.9f, 0, -0.1f}, {10.1f, 2.5f, 5.1f}},     {{4.9f, 0, 0}, {5.1f, 2.5f, 1.9f}},
                             {{4.9f, 0, 3.1f}, {5.1f, 2.5f, 5}}};
      for (auto& r : rooms) fd::fixtures::Block(s, level, "Wall", r[0], r[1]);
      level->GetChild(0)->tag = "Floor";
      // The leaf turns about its hinge at the doorway's far edge, from across it (90) to
      // along the right room's wall (0).
      fd::SceneObject* hinge = s.CreateObject("Door");
      hinge->SetPosition({5, 0, 3.1f});
      hinge->SetRotation(fd::Quat::Euler(0, 90, 0));
      auto* leaf = hinge->AddComponent<fd::BoxCollider>();
      leaf->center = {0.6f, 1, 0};
      leaf->size = {1.2f, 2, 0.06f};
      door = hinge->AddComponent<DoorScript>();
      door->axis = Axis::Y;
      door->timerRotation = 180;
      door->degreeRotation = 0;
      door->isMax = true;
      door->state = DoorScript::StateDoor::Close;
      door->isLocked = locked;
      fd::SceneObject* v = fd::fixtures::Volume(s, "DoorVolume", {5, 1, 2.5f}, {2.4f, 2, 1.6f});
      volume = v->AddComponent<CheckDoorWife>();
      volume->doorScript = door;
    };
    Make(l);
    ASSERT_EQ(ai->target.Get(), Point(1));
  }
};

TEST_F(DoorWorld, SheOpensAClosedDoorWaitsASecondAndWalksOn) {
  MakeRooms(false);
  ASSERT_TRUE(Until([&] { return door->isOpen; }, 5)) << "she opens the door in her way";
  float opened = Now();
  fd::Vec3 at = wife->position();
  EXPECT_LT(at.x, 5.0f);
  EXPECT_EQ(ai->state, State::Iddle);
  EXPECT_TRUE(agent->isStopped);
  EXPECT_FALSE(volume->canCheck);
  ASSERT_TRUE(Until([&] { return ai->state == State::Wallk; }, 2));
  EXPECT_NEAR(Now() - opened, 1.0f, 1.5f * wife_test::kFrame);
  EXPECT_LT(fd::Distance(wife->position(), at), 0.1f) << "she stood while it swung";
  ASSERT_TRUE(Until([&] { return wife->position().x > 7.0f; }, 6)) << "through the doorway";
  EXPECT_TRUE(door->isOpen) << "an open door is left alone";
  EXPECT_TRUE(volume->canCheck) << "re-armed once she left the volume";
}

TEST_F(DoorWorld, SheTurnsBackOnceAtALockedDoor) {
  MakeRooms(true);
  int redirects = 0;
  fd::SceneObject* last = ai->target.Get();
  bool stopped = false;
  float maxX = -1;
  // Until she reaches the point she was sent back to.
  for (int i = 0; i < 60 * 12 && ai->state != State::Iddle; ++i) {
    world.Step();
    if (ai->target.Get() != last) ++redirects;
    last = ai->target.Get();
    stopped = stopped || agent->isStopped;
    maxX = std::max(maxX, wife->position().x);
  }
  EXPECT_EQ(ai->state, State::Iddle) << "she reached the point she was sent to";
  EXPECT_EQ(redirects, 1);
  EXPECT_EQ(ai->target.Get(), Point(0));
  EXPECT_FALSE(door->isOpen);
  EXPECT_LT(maxX, 5.0f) << "she never passed the locked door";
  EXPECT_LT(fd::Distance(wife->position(), Point(0)->position()), WifeIA::kArriveDistance);
  // Paused at point 0 she is out of the volume, which is ready for her next visit.
  EXPECT_TRUE(volume->canCheck);
  (void)stopped;
}

}  // namespace
