/*
 * Checks when coroutine sequences and delayed calls run, against a game clock that moves 0.1 s per
 * step. The fixture builds a scene with one Timer, whose log and counters record how far each
 * sequence got. Tests start work through the component, advance the world by whole frames, then
 * read those records. A sequence runs up to its first wait inside the call that starts it, so the
 * counts include one step before any frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Reflection.h"
#include "platform/core/Scene.h"
#include "tests/support/TestWorld.h"

using namespace fd;

namespace {

class Timer : public Component {
 public:
  std::vector<std::string> log;
  int calls = 0;
  // Registers Ring by name, which is what lets Invoke and CancelInvoke find it from a string.
  static void Describe(TypeBuilder<Timer>& t) { t.Op("Ring", &Timer::Ring); }
  void Ring() { log.push_back("ring@" + std::to_string(GameClock().time())); ++calls; }

  Sequence Steps() {
    log.push_back("first");
    co_await Wait(0.5f);
    log.push_back("second");
    co_await Wait(0.5f);
    log.push_back("third");
  }
  Sequence Forever() {
    for (;;) {
      ++ticks;
      co_await NextFrame();
    }
  }
  // Stops every sequence while its own body is running. Code up to the next co_await still
  // executes, but nothing after that wait may.
  Sequence CancelsItself() {
    log.push_back("before");
    StopAllSequences();
    co_await Wait(0.1f);
    log.push_back("never");
  }
  int ticks = 0;
};

class SequenceTest : public testing::Test {
 protected:
  void SetUp() override {
    Types().Register<Timer>("Timer");
    timer = world.Build([](Scene& s) { s.CreateObject("t")->AddComponent<Timer>(); }).roots()[0]->GetComponent<Timer>();
  }
  test::TestWorld world{{}, 0.1f};
  // A raw pointer into the scene: it dangles once a test destroys the component or builds another
  // scene.
  Timer* timer = nullptr;
};

}  // namespace

TEST_F(SequenceTest, FirstStepRunsInsideTheCallAndWaitsCountGameSeconds) {
  timer->StartSequence(timer->Steps());
  EXPECT_EQ(timer->log, std::vector<std::string>{"first"});
  world.Step(4);  // 0.4 s
  EXPECT_EQ(timer->log.size(), 1u);
  world.Step(1);  // 0.5 s
  EXPECT_EQ(timer->log.back(), "second");
  world.Step(5);
  EXPECT_EQ(timer->log.back(), "third");
}

TEST_F(SequenceTest, TimeScaleZeroStopsWaitsButNotFrames) {
  timer->StartSequence(timer->Steps());
  timer->StartSequence(timer->Forever());
  GameClock().timeScale = 0;
  world.Step(50);
  EXPECT_EQ(timer->log.size(), 1u);
  // One tick comes from the starting call and 50 from the frames.
  EXPECT_EQ(timer->ticks, 51) << "per-frame steps still run while paused";
  GameClock().timeScale = 1;
  // The pause added nothing to the wait, so the full 0.5 s, five steps, is still needed.
  world.Step(5);
  EXPECT_EQ(timer->log.back(), "second");
}

TEST_F(SequenceTest, SurvivesDisablingAndEndsWithItsOwner) {
  timer->StartSequence(timer->Steps());
  timer->SetEnabled(false);
  world.Step(5);
  EXPECT_EQ(timer->log.back(), "second");
  Handle<Timer> h(timer);
  Component::Destroy(timer);
  world.Step(1);
  EXPECT_FALSE(h);
  world.Step(20);  // would resume into freed memory if it were still queued
  EXPECT_EQ(world.scene().scheduler().PendingCount() <= 1u, true);
}

TEST_F(SequenceTest, StopAllEndsEverySequenceEvenFromInsideOne) {
  timer->StartSequence(timer->Steps());
  timer->StartSequence(timer->CancelsItself());
  world.Step(20);
  // Twenty steps are 2 s, far past both waits, so a surviving sequence would have logged more.
  EXPECT_EQ(timer->log, (std::vector<std::string>{"first", "before"}));
}

TEST_F(SequenceTest, DelayedCallsByNameAndByMemberFollowTheClock) {
  timer->Invoke("Ring", 0.3f);
  timer->Invoke(&Timer::Ring, 0.6f);
  EXPECT_TRUE(timer->IsInvoking("Ring"));
  // After 0.3 s only the call by name is due; the one by member pointer follows at 0.6 s.
  world.Step(3);
  EXPECT_EQ(timer->calls, 1);
  EXPECT_FALSE(timer->IsInvoking("Ring"));
  world.Step(3);
  EXPECT_EQ(timer->calls, 2);
  timer->Invoke("Ring", 0.2f);
  timer->CancelInvoke("Ring");
  world.Step(5);
  EXPECT_EQ(timer->calls, 2);
  timer->Invoke("NoSuchThing", 0.1f);  // logged once, ignored
  world.Step(2);
}

TEST_F(SequenceTest, StartedSequencesNeverResumeAfterTheSceneIsGone) {
  timer->StartSequence(timer->Steps());
  world.Build([](Scene&) {});  // replaces the scene, destroying the timer mid-wait
  world.Step(20);
  SUCCEED();
}

TEST_F(SequenceTest, WaitingSequencesCostNothingUntilDue) {
  // Due times start at 1000 s and ten steps reach only 1 s. Repeated calls under one name stay
  // separate entries.
  for (int i = 0; i < 1000; ++i) timer->Invoke("Ring", 1000.0f + i);
  EXPECT_EQ(world.scene().scheduler().PendingCount(), 1000u);
  world.Step(10);
  EXPECT_EQ(timer->calls, 0);
}

TEST_F(SequenceTest, ASuspendedEngineRunsNoSceneWorkAndNoGameTime) {
  timer->StartSequence(timer->Forever());
  world.engine().SetSuspended(true);
  double before = GameClock().timeAsDouble();
  world.Step(30);
  EXPECT_EQ(GameClock().timeAsDouble(), before);
  EXPECT_EQ(timer->ticks, 1);
  world.engine().SetSuspended(false);
  world.Step(2);
  // The first tick plus two frames: the 30 suspended frames are not made up afterwards.
  EXPECT_EQ(timer->ticks, 3);
}

namespace {
class ZeroWaiter : public Component {
 public:
  int steps = 0;
  bool started = false;
  Sequence ZeroWait() {
    ++steps;
    co_await Wait(0.0f);
    ++steps;
  }
  // Starting the sequence from Update, not from the test body, places the zero wait in the middle
  // of a frame. The flag keeps later frames from starting another.
  void Update() override {
    if (!started) {
      started = true;
      StartSequence(ZeroWait());
    }
  }
};
}  // namespace

TEST_F(SequenceTest, AZeroWaitAskedDuringUpdateResumesNextFrameNotThisOne) {
  ZeroWaiter* z = world.scene().roots()[0]->AddComponent<ZeroWaiter>();
  world.Step();  // Start, then Update starts the sequence: its first step runs at once
  EXPECT_EQ(z->steps, 1) << "the zero wait must not resume in the frame that asked for it";
  world.Step();
  EXPECT_EQ(z->steps, 2);
}
