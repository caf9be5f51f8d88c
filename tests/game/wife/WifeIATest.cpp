// The Wife's own rules: the catch by distance alone, the arrival runs started every frame, the
// pause, the search with its late angry sound, and what cancels them.
#include "tests/game/wife/WifeWorld.h"

namespace {

using wife_test::kChaseSpeed;
using wife_test::kFrame;
using wife_test::kPatrolSpeed;
using wife_test::kTimeStopped;
using wife_test::Layout;
using wife_test::WifeWorld;

// A Wife who stands: no patrol point, no sight.
Layout Standing() {
  Layout l;
  l.points.clear();
  l.wifeAt = {2, 0, 2};
  l.playerAt = {-8, 0, 8};
  return l;
}

TEST_F(WifeWorld, CatchesAtExactlyCatchDistanceAndNeverWhileHiding) {
  struct Case {
    const char* name;
    float offset;  // < 0: just beyond -offset
    bool hiding;
    bool caught;
  } cases[] = {
      {"at exactly 1.8", 1.8f, false, true},
      {"one step beyond", -1.8f, false, false},
      {"hiding on her very spot", 0.0f, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(Standing());
    PlayerController::isHidding = c.hiding;
    // A negative offset: the least representable step beyond its size.
    PutAtDistance(player, std::fabs(c.offset));
    ASSERT_EQ(fd::Distance(wife->position(), player->position()), std::fabs(c.offset));
    if (c.offset < 0) {
      fd::Vec3 p = player->position();
      p.z = std::nextafter(p.z, 1e9f);
      player->SetPosition(p);
      ASSERT_GT(fd::Distance(wife->position(), player->position()), WifeIA::kCatchDistance);
    }
    Seconds(1);
    EXPECT_EQ(ai->wasGot, c.caught);
    EXPECT_EQ(run->gameOvers, c.caught ? 1 : 0);
    PlayerController::isHidding = false;
  }
  // The check stays armed while the player hides: leaving the hiding place beside her is fatal.
  world.Step(2);
  EXPECT_TRUE(ai->wasGot);
}

// As the house names it: the prefab's WifeIA given the run controller's id.
TEST_F(WifeWorld, CatchReachesTheRunControllerTheSceneNames) {
  std::string error;
  ASSERT_TRUE(world.LoadText(R"({"name": "Catch", "objects": [
    {"id": "level", "name": "Level", "components": [{"type": "NavMeshSource"}], "children": [
      {"name": "Floor", "tag": "Floor", "position": [0, -0.1, 0], "components": [{"type": "BoxCollider", "size": [10, 0.2, 10]}]}]},
    {"id": "run", "name": "GameController", "components": [{"type": "GameController"}]},
    {"id": "player", "name": "Player", "tag": "Player", "position": [0, 0, 1.5], "components": [{"type": "CharacterCapsule"}]},
    {"id": "wife", "prefab": "prefabs/Wife.json", "components": [{"type": "WifeIA", "gameController": "run"}]}
  ]})", &error)) << error;
  world.Step(3);
  auto* caught = world.scene().FindObjectOfType<WifeIA>();
  auto* controller = world.scene().FindObjectOfType<GameController>();
  ASSERT_EQ(caught->gameController.Get(), controller);
  EXPECT_TRUE(caught->wasGot);
  EXPECT_EQ(controller->gameOvers, 1);
}

TEST_F(WifeWorld, CatchStrikesStopsTheMusicAndHandsOverOnce) {
  Layout l;
  l.sight = 10;
  l.playerAt = {0, 0, 6};
  Make(l);
  world.Step(2);
  ASSERT_TRUE(ai->isFollowingPlayer);
  ASSERT_TRUE(music->isPlaying());
  ASSERT_TRUE(Until([&] { return ai->wasGot; }, 5));
  EXPECT_LE(fd::Distance(wife->position(), player->position()), WifeIA::kCatchDistance);
  EXPECT_EQ(ai->state, State::Hit);
  EXPECT_FALSE(ai->canCheckPlayer);
  EXPECT_TRUE(agent->isStopped);
  EXPECT_FALSE(anim->GetBool("Move"));
  EXPECT_EQ(anim->GetLayerWeight(1), 1.0f);
  EXPECT_EQ(ai->followSpeed, kPatrolSpeed) << "the respawn walks at patrol speed";
  EXPECT_EQ(run->gameOvers, 1);
  world.Step();
  EXPECT_FALSE(music->isPlaying()) << "the frame after a catch silences the chase";
  EXPECT_FALSE(ai->isFollowingPlayer);
  // Nothing moves her and nothing catches again until the run controller respawns her.
  ai->SetTarget(Point(0));
  Seconds(0.5f);  // braking
  fd::Vec3 at = wife->position();
  Seconds(2);
  EXPECT_EQ(run->gameOvers, 1);
  EXPECT_LT(fd::Distance(wife->position(), at), 0.05f);
}

TEST_F(WifeWorld, ArrivesOnlyStrictlyCloserThanArrivalDistance) {
  for (float offset : {1.2f, 1.19f}) {
    SCOPED_TRACE(offset);
    Layout l = Standing();
    l.points = {{-8, 0, -8}};
    // At speed 0 she stays where she is, so the point is exactly where the test puts it.
    l.extra = [&](fd::Scene&, fd::SceneObject*) { ai->followSpeed = 0; };
    Make(l);
    PutAtDistance(Point(0), offset);
    ASSERT_EQ(fd::Distance(wife->position(), Point(0)->position()), offset);
    world.Step(3);
    bool arrived = offset < WifeIA::kArriveDistance;
    EXPECT_EQ(ai->state, arrived ? State::Iddle : State::Wallk);
    EXPECT_EQ(agent->isStopped, arrived);
  }
}

TEST_F(WifeWorld, ATargetBeyondAWallEndsWhereHerWayEnds) {
  Layout l;
  l.points = {{0, 0, 6}};
  // A wall across the whole floor: the point beyond it can't be reached.
  l.extra = [&](fd::Scene& s, fd::SceneObject* level) { fd::fixtures::Block(s, level, "Wall", {-10, 0, 2}, {10, 3, 2.4f}); };
  Make(l);
  ASSERT_EQ(ai->target.Get(), Point(0));
  ASSERT_TRUE(Until([&] { return ai->state == State::Iddle; }, 15)) << "she stood at the wall, walking";
  EXPECT_GT(fd::Distance(wife->position(), Point(0)->position()), WifeIA::kArriveDistance);
  EXPECT_LT(wife->position().z, 2.0f);
  EXPECT_TRUE(agent->isStopped);
  EXPECT_FALSE(anim->GetBool("Move"));
}

TEST_F(WifeWorld, PauseLastsTimeStoppedFromTheFirstArrivalRun) {
  for (float stopped : {kTimeStopped, 0.5f, 0.0f}) {
    SCOPED_TRACE(stopped);
    Layout l;
    l.points = {{0, 0, -6}, {0, 0, 3}};
    Make(l);
    ai->timeStopped = stopped;
    ASSERT_EQ(ai->target.Get(), Point(1));
    ASSERT_TRUE(Until([&] { return ai->state == State::Iddle; }, 6));
    float arrived = Now();  // the run started in the frame just stepped
    EXPECT_FALSE(anim->GetBool("Move"));
    ASSERT_TRUE(Until([&] { return ai->state == State::Wallk; }, 4));
    float resumed = Now();
    float expected = stopped > 0 ? stopped : kFrame;  // a zero wait ends on the next frame
    EXPECT_NEAR(resumed - arrived, expected, 1.5f * kFrame);
    EXPECT_EQ(ai->target.Get(), Point(0)) << "the next patrol point, never the same one";
  }
}

// A chase that ends where the player hid: she reaches their spot and searches.
struct Search : WifeWorld {
  float started = -1;
  float angrySince = -1;

  void ChaseToHidingPlayer(float timeStopped) {
    Layout l;
    l.sight = 10;
    l.playerAt = {0, 0, 4};
    Make(l);
    ai->timeStopped = timeStopped;
    world.Step(2);
    ASSERT_TRUE(ai->isFollowingPlayer);
    PlayerController::isHidding = true;
    ASSERT_TRUE(Until([&] { return !ai->isFollowingPlayer; }, 5)) << "she reaches the hiding player";
    started = Now();
  }
  // Steps for seconds, noting when the angry sound first plays.
  void Watch(float seconds) {
    for (int i = static_cast<int>(seconds * 60.0f); i > 0; --i) {
      if (angrySince < 0 && angry->isPlaying()) angrySince = Now();
      world.Step();
    }
  }
};

TEST_F(Search, BeginsWithLookAroundAndEndsTheChase) {
  ChaseToHidingPlayer(kTimeStopped);
  EXPECT_LT(fd::Distance(wife->position(), player->position()), WifeIA::kArriveDistance);
  EXPECT_FALSE(ai->wasGot) << "a hiding player is never caught";
  EXPECT_FALSE(music->isPlaying());
  EXPECT_FALSE(look->canLook);
  EXPECT_EQ(ai->followSpeed, kPatrolSpeed);
  EXPECT_EQ(agent->speed, kPatrolSpeed);
  EXPECT_FALSE(view->outView);
  EXPECT_EQ(view->timerStoppIncrement, 0.0f);
  EXPECT_EQ(anim->currentStateHash(0), fd::AnimationController::StringToHash("LookAround"));
}

TEST_F(Search, AngrySoundOnlyWhenTheSearchLastsASecond) {
  struct Case {
    const char* name;
    float timeStopped;
    float setTargetAfter;  // < 0: nothing interrupts
    bool angry;
  } cases[] = {
      {"search outlasts a second", kTimeStopped, -1, true},
      {"the pause run ends it first", 0.5f, -1, false},
      {"a new target ends it", 10.0f, 0.5f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    angrySince = -1;
    ChaseToHidingPlayer(c.timeStopped);
    if (c.setTargetAfter >= 0) {
      Watch(c.setTargetAfter);
      ai->SetTarget(Point(0));
    }
    Watch(3);
    if (c.angry) {
      EXPECT_NEAR(angrySince - started, 1.0f, 1.5f * kFrame);
    } else {
      EXPECT_LT(angrySince, 0) << "played " << angrySince - started << " s into the search";
    }
    // However it ended, she is back on patrol.
    EXPECT_EQ(ai->state, State::Wallk);
    EXPECT_NE(ai->target.Get(), player);
    PlayerController::isHidding = false;
  }
}

TEST_F(WifeWorld, SecondWifeAndSecondLookAtRemoveThemselves) {
  Make(Standing());
  fd::SceneObject* other = world.scene().CreateObject("OtherWife");
  WifeIA* second = other->AddComponent<WifeIA>();
  LooktToPlayer* secondLook = other->AddComponent<LooktToPlayer>();
  world.Step();
  EXPECT_EQ(WifeIA::instance.Get(), ai);
  EXPECT_EQ(LooktToPlayer::instance.Get(), look);
  EXPECT_EQ(other->GetComponent<WifeIA>(), nullptr);
  EXPECT_EQ(other->GetComponent<LooktToPlayer>(), nullptr);
  (void)second;
  (void)secondLook;
}

}  // namespace
