// The run of days: the first title and its advertisement, the time table after a catch, the
// last day and the end of the run, the exit-hide list, dark mode and the flags a run leaves.
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/SettingsStore.h"
#include "platform/render/RenderSettings.h"
#include "tests/game/run/RunWorld.h"
#include "wife/LooktToPlayer.h"

namespace {

using Calls = std::vector<std::string>;
using run_test::kFrame;
using run_test::kLate;
using run_test::RunWorld;

// Compares on the ground plane and leaves height out. The tolerance is per axis and not a
// distance: with 0.1, an offset of 0.09 on both axes passes though the points are 0.127 apart.
bool NearXZ(fd::Vec3 a, fd::Vec3 b, float tolerance) {
  return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}

TEST_F(RunWorld, FirstDayTitleFadesInAndAnAdIsShownHalfASecondLater) {
  Make();
  const double start = Now();
  EXPECT_EQ(run->currentDay, 1);
  EXPECT_EQ(title->text, "Day 1");
  EXPECT_TRUE(FadeIs("FadeEnter"));
  // Take() hands over the recorded calls and empties the log, so the next comparison sees only
  // what comes after.
  ads->Take();

  world.Step();
  EXPECT_LT(TitleShows(), 0.1f) << "the title fades in";
  ASSERT_TRUE(Until([&] { return Shown(); }, 1));
  EXPECT_GE(Now() - start, 0.5 - 1e-6);
  EXPECT_LT(Now() - start, 0.5 + kFrame + 1e-6);
  EXPECT_EQ(ads->Take(), (Calls{"IsReady", "Load", "Show DayTitle"})) << "nothing was ready: a load, then the show";
  RunUntil(start + 1.0);
  EXPECT_FLOAT_EQ(TitleShows(), 1.0f) << "the title on black";

  ASSERT_TRUE(Until([&] { return FadeIs("FadeExit"); }, 4));
  EXPECT_GE(Now() - start, 3.5 - 1e-6);
  EXPECT_LT(Now() - start, 3.5 + kLate);
  EXPECT_EQ(ads->Take(), Calls{"Load"}) << "the next advertisement is preloaded as the title fades out";
}

// Every step of the game-over sequence and the day sequence it starts, standing and crouching.
TEST_F(RunWorld, CatchFollowsTheTimeTableAndCrouchingDelaysItByATenth) {
  // A crouching player is expected to reach each mark 0.1 s later, the freeze included: the fall
  // at 0.97 s instead of 0.87 s.
  struct Case {
    const char* name;
    bool crouched;
    double delay;
  } cases[] = {{"standing", false, 0.0}, {"crouching", true, 0.1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make();
    RunUntil(Now() + 7.0);  // the first day's title is over
    if (c.crouched) {
      pc->Crouch();
      // The call alone does not finish the crouch, so without this wait the catch could find a
      // standing player.
      ASSERT_TRUE(Until([&] { return pc->isCrouched; }, 2));
    }
    knob->SetLocalPosition({30, -20, 0});
    ads->Take();
    const double t0 = Catch();
    EXPECT_EQ(hider->calls, 1) << "hiding places let go of the player at once";
    EXPECT_EQ(ads->calls, Calls{"Load"}) << "an advertisement is preloaded at once";

    // at is the standing player's time in seconds after the catch, seen tells whether the moment
    // has come, and first stores when it was first seen, with -1 for not yet.
    struct Mark {
      const char* what;
      double at;
      std::function<bool()> seen;
      double first = -1;
    };
    // The title at 3.37 s starts the same sequence as on the first day: the advertisement 0.5 s
    // later at 3.87 s and the fade-out 3.5 s later at 6.87 s. The respawn at 4.57 s falls between
    // them, before the title fades out.
    std::vector<Mark> marks = {
        {"frozen", 0.0,
         [&] {
           return !pc->enabled() && !interactive->enabled() && !capsule->enabled() && !rotate->enabled() &&
                  !input->enabled() && !controls->activeSelf();
         }},
        {"fall", 0.87, [&] { return body->GetBool("Fall"); }},
        {"title", 3.37, [&] { return title->text == "Day 2" && FadeIs("FadeEnter"); }},
        {"ad", 3.87, [&] { return Shown(); }},
        {"respawn", 4.57,
         [&] { return pc->enabled() && !body->GetBool("Fall") && NearXZ(player->position(), PlayerSpawnAt(), 0.01f); }},
    };
    // FadeExit may still be the current fade from the first day's title, so alone it could match
    // at once; the title mark must have been seen first. The lambda holds the vector by reference
    // and finds the entry by index, so it stays valid when the vector grows.
    marks.push_back({"fade out", 6.87, [&] { return marks[2].first >= 0 && FadeIs("FadeExit"); }});

    const fd::Vec3 playerBefore = caughtAt;
    while (Now() - t0 < 7.3) {
      for (Mark& m : marks) {
        // Each mark is recorded once, and its detailed checks below run in that same frame, before
        // the world steps on.
        if (m.first >= 0 || !m.seen()) continue;
        m.first = Now() - t0;
        if (std::string(m.what) == "frozen") {
          SCOPED_TRACE("at the freeze");
          const fd::Vec3 death = deathPoint->position();
          EXPECT_EQ(player->position().x, death.x);
          EXPECT_EQ(player->position().z, death.z);
          EXPECT_NEAR(player->position().y, playerBefore.y, 0.05f) << "the player keeps their own height";
          // If the death point were at the player's height, the check before this one could not
          // show that the height is kept.
          EXPECT_NE(death.y, player->position().y);
          EXPECT_EQ(body->GetInteger("Move"), 0);
          EXPECT_EQ(knob->localPosition(), fd::Vec3::Zero()) << "the stick's knob is centred";
          EXPECT_FALSE(agent->enabled()) << "she turned to the player and stopped";
          if (!c.crouched) {
            // The camera turned from where it was, before the player was moved, to her head.
            const fd::Vec3 was = camera->position() - (player->position() - playerBefore);
            const fd::Vec3 want = (wife->position() + fd::Vec3{0, 1.5f, 0} - was).Normalized();
            // The dot product of two unit vectors is the cosine of the angle between them, so
            // above cos 2 degrees, about 0.9994, means within 2 degrees.
            EXPECT_GT(fd::Dot(camera->forward(), want), std::cos(2.0f * 3.14159265f / 180.0f));
          }
        }
        if (std::string(m.what) == "respawn") {
          SCOPED_TRACE("at the respawn");
          EXPECT_TRUE(wife->activeSelf());
          bool atSpawn = false;
          // Any of the spawn points will do, as the choice is not fixed here; the 0.1 allows for a
          // little movement.
          for (fd::SceneObject* s : wifeSpawns) atSpawn = atSpawn || NearXZ(wife->position(), s->position(), 0.1f);
          EXPECT_TRUE(atSpawn) << "she starts again from one of her spawn points";
          EXPECT_FALSE(ai->wasGot);
          EXPECT_TRUE(ai->canCheckPlayer);
          EXPECT_EQ(ai->state, State::Wallk);
          EXPECT_TRUE(agent->enabled());
          ASSERT_TRUE(ai->target);
          // Her target must be a child of the current WayPoints instance, so she is heading for a
          // patrol point and not for the player.
          EXPECT_EQ(ai->target->parent()->GetComponent<WayPoints>(), WayPoints::instance.Get());
          EXPECT_FALSE(LooktToPlayer::instance->canLook);
          EXPECT_EQ(pc->cameraSettings.MouseX, 0.0f);
          EXPECT_EQ(pc->cameraSettings.MouseY, 0.0f);
          EXPECT_TRUE(controls->activeSelf() && capsule->enabled() && input->enabled() && rotate->enabled() &&
                      interactive->enabled());
        }
      }
      world.Step();
    }
    for (const Mark& m : marks) {
      SCOPED_TRACE(m.what);
      ASSERT_GE(m.first, 0.0) << "never happened";
      EXPECT_GE(m.first, m.at + c.delay - 1e-6);
      EXPECT_LT(m.first, m.at + c.delay + kLate);
    }
    EXPECT_TRUE(Loaded()) << "preloaded again as the second title fades out";
    EXPECT_EQ(run->currentDay, 2);
    EXPECT_FALSE(pc->isCrouched) << "the crouching player was stood up";
  }
}

TEST_F(RunWorld, FourthCatchIsTheLastDayAndTheFifthEndsTheRunInTheMenu) {
  const int warnings = fd::log::WarningCount();
  Make();
  RunUntil(Now() + 7.0);
  const char* titles[] = {"Day 2", "Day 3", "Day 4", "Last Day"};
  for (const char* expected : titles) {
    Catch();
    // 7 s passes the fade-out at 6.87 s, so each catch starts after the sequence before it is
    // through.
    RunUntil(Now() + 7.0);
    EXPECT_EQ(title->text, expected);
  }

  ads->Take();
  const double t0 = Catch();
  ASSERT_TRUE(Until([&] { return FadeIs("FadeInOut"); }, 4));
  EXPECT_NEAR(Now() - t0, 3.37 + kLate / 2, kLate / 2);
  EXPECT_EQ(run->currentDay, 6);
  EXPECT_EQ(title->text, "Last Day") << "no day title on the sixth run";

  // Holds the highest visibility of the title on the way to the cut, since a flash could be over
  // by the last frame.
  float ghost = 0;
  ASSERT_TRUE(Until([&] {
    ghost = std::max(ghost, TitleShows());
    return !player->activeSelf();
  }, 2));
  EXPECT_NEAR(Now() - t0, 4.37 + kLate / 2, kLate / 2);
  EXPECT_LT(ghost, 0.12f) << "the final fade does not bring the last title back";
  EXPECT_NEAR(fadeGroup->alpha, 1.0f, 1e-4f) << "the cut to the cutscene happens on black";
  EXPECT_TRUE(director->activeSelf());
  EXPECT_EQ(directorTimeline->state(), fd::TimelineState::Playing);
  EXPECT_FALSE(Shown()) << "no advertisement after the sixth title-less run began";

  // The respawn still runs while the cutscene plays: controls back, the Wife on patrol.
  ASSERT_TRUE(Until([&] { return wife->activeSelf() && !ai->wasGot && ai->canCheckPlayer; }, 1));
  EXPECT_NEAR(Now() - t0, 4.57 + kLate / 2, kLate / 2);
  EXPECT_TRUE(controls->activeSelf());
  EXPECT_FALSE(player->activeSelf());
  EXPECT_TRUE(pc->enabled());

  // The run is lost: her reaching the (switched off) player now starts no seventh day.
  ads->Take();
  // She is put one unit away so that she gets the player within the half second allowed below.
  agent->Warp(player->position() + fd::Vec3{1, 0, 0});
  ASSERT_TRUE(Until([&] { return ai->wasGot; }, 0.5f));
  EXPECT_TRUE(controls->activeSelf()) << "nothing is frozen again";

  ASSERT_TRUE(Until([&] { return endCanvas->activeSelf(); }, 6));
  EXPECT_NEAR(Now() - t0, 9.37 + kLate / 2, kLate / 2);
  EXPECT_TRUE(gameOverText->activeSelf());
  EXPECT_FALSE(escaped->activeSelf());
  EXPECT_TRUE(ads->calls.empty()) << "the late catch asked for nothing";

  // A slowed clock: the menu load still starts with the clock at its normal pace.
  fd::GameClock().timeScale = 0.5f;
  fd::Engine& engine = world.engine();
  // Each frame of the wait checks that the house is still loaded, so the menu cannot come ahead of
  // the advertisement; the 14 s bound stops an endless wait.
  while (!Shown() && Now() - t0 < 14) {
    ASSERT_EQ(engine.activeSceneIndex(), fd::names::scene::kHouse);
    world.Step();
  }
  EXPECT_NEAR(Now() - t0, 13.37 + kLate / 2, kLate / 2);
  EXPECT_EQ(run->currentDay, 6);
  EXPECT_EQ(title->text, "Last Day");
  world.Step();
  EXPECT_EQ(engine.activeSceneIndex(), fd::names::scene::kMenu) << "requested with the advertisement";
  EXPECT_EQ(fd::GameClock().timeScale, 1.0f);
  EXPECT_EQ(fd::log::WarningCount(), warnings) << "every track, clip and operation resolved";
}

TEST_F(RunWorld, ExitHideCallsLiveSubscribersInOrderThenHidesTheButton) {
  Make();
  auto* pantry = world.scene().CreateObject("Pantry")->AddComponent<run_test::Hider>();
  pantry->log = &hideLog;
  pantry->name = "pantry";
  // A frame passes before the new hiding place is expected in the list, behind the wardrobe that
  // was there first.
  world.Step();
  run->ShowUIExitHide();
  EXPECT_TRUE(exitHideButton->activeSelf());
  run->ExitHide();
  EXPECT_EQ(hideLog, (Calls{"wardrobe", "pantry"}));
  EXPECT_FALSE(exitHideButton->activeSelf());

  fd::Component::Destroy(&pantry->gameObject());
  world.Step();
  hideLog.clear();
  run->ExitHide();
  EXPECT_EQ(hideLog, Calls{"wardrobe"}) << "a destroyed hiding place has left the list";

  // A new load of the house: the old scene's hiding places are gone with it.
  Make();
  // onExitHide is static and outlives the scene: 2 here would mean that a hiding place of the old
  // house was still listed.
  EXPECT_EQ(GameController::onExitHide.size(), 1u);
  fd::Component::Destroy(&hider->gameObject());
  world.Step();
  EXPECT_TRUE(GameController::onExitHide.empty());
  run->ShowUIExitHide();
  run->ExitHide();
  EXPECT_FALSE(exitHideButton->activeSelf()) << "with no subscriber it only hides the button";
}

TEST_F(RunWorld, DarkModeFogOnlyForAStoredOne) {
  struct Case {
    const char* name;
    int stored;  // < 0: no key
    bool fog;
  } cases[] = {{"no key", -1, false}, {"0", 0, false}, {"1", 1, true}, {"2", 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.stored < 0)
      fd::Settings().DeleteKey(fd::names::key::kDarkMode);
    else
      fd::Settings().SetInt(fd::names::key::kDarkMode, c.stored);
    world.Activate(Build());
    // Set to the opposite of the expected value first, so that a load that leaves the fog alone
    // fails.
    fd::RenderSettings::fog = !c.fog;
    world.Step();
    EXPECT_EQ(fd::RenderSettings::fog, c.fog);
  }
  fd::Settings().DeleteKey(fd::names::key::kDarkMode);
  fd::RenderSettings::fog = false;
}

TEST_F(RunWorld, HouseLoadClearsTheHidingAndHeldFlagsOfAnEarlierRun) {
  // An earlier run ended while the player hid, or while a trap held them.
  PlayerController::isHidding = true;
  PlayerController::canMove = false;
  world.Activate(Build());
  EXPECT_FALSE(PlayerController::isHidding) << "cleared on load, before any first frame";
  EXPECT_TRUE(PlayerController::canMove);
  world.Step();
  Catch();  // she sees a player who is not hiding
  // The day has not moved on yet: the next one is titled 3.37 s after a catch, and no time has
  // been run since.
  EXPECT_EQ(run->currentDay, 1);
}

}  // namespace
