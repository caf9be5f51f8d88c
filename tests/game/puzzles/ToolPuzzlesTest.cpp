// The chain and the prised plank.
#include "puzzles/ToolPuzzles.h"
#include "tests/game/puzzles/PuzzleWorld.h"

namespace {

using puzzle_test::PuzzleWorld;

// The chain and the plank each count a step on a shared manager a moment after the use. The
// manager has three steps for the two pieces, so it does not complete here.
struct Tools : PuzzleWorld {
  PuzzleManager* manager = nullptr;
  PickupItem* cutter = nullptr;
  PickupItem* bar = nullptr;
  ChainCutter* chain = nullptr;
  Crowbar* plank = nullptr;
  void SetUp() override {
    Build([&](fd::Scene& s) {
      manager = s.CreateObject("Puzzle")->AddComponent<PuzzleManager>();
      manager->madePuzzle.assign(3, false);
      cutter = Item(s, "BoltCutter");
      bar = Item(s, "Crowbar");
      chain = fd::fixtures::Box(s, "Chain", {0, 1.2f, 2}, {0.4f, 0.1f, 0.1f})->AddComponent<ChainCutter>();
      chain->pickupItem = cutter;
      chain->puzzleManager = manager;
      chain->message = "A chain holds it shut.";
      chain->clipCut = puzzle_test::Tone("test/cut", 1.0);
      // The plank faces -Z (its back towards +Z), held still until prised.
      fd::SceneObject* p = fd::fixtures::Box(s, "Plank", {2, 1.2f, 2}, {1.2f, 0.15f, 0.05f});
      auto* body = p->AddComponent<fd::Rigidbody>();
      body->isKinematic = true;
      body->useGravity = false;
      // At mass 1 an impulse equals the change of speed it causes, which the speed checks below
      // rely on.
      body->mass = 1.0f;
      plank = p->AddComponent<Crowbar>();
      plank->pickupItem = bar;
      plank->puzzleManager = manager;
      plank->message = "It is nailed shut.";
    });
  }
};

TEST_F(Tools, EitherWithoutItsToolOnlyShowsItsMessage) {
  // Each piece is tried with the other's tool, which shows that a full hand is not enough.
  Carry(bar);
  chain->Action();
  EXPECT_TRUE(Shows("A chain holds it shut."));
  Drop(bar);
  Carry(cutter);
  plank->Action();
  EXPECT_TRUE(Shows("It is nailed shut."));
  // 0.5 s is longer than the 0.2 s delay, so a step wrongly begun would have counted by now.
  RunFor(0.5f);
  EXPECT_EQ(manager->incrementPuzzle, 0);
  EXPECT_TRUE(plank->canUse);
  EXPECT_TRUE(chain->canUse);
}

TEST_F(Tools, DoubleCutCountsOnceAndItsSoundOutlivesTheChain) {
  Carry(cutter);
  fd::Handle<fd::SceneObject> chainObject = &chain->gameObject();
  chain->Action();
  chain->Action();
  EXPECT_EQ(audio().activeVoices(), 1) << "one cutting sound";
  RunFor(0.15f);
  EXPECT_EQ(manager->incrementPuzzle, 0) << "the step counts 0.2 s after the use";
  RunFor(0.1f);
  EXPECT_EQ(manager->incrementPuzzle, 1);
  EXPECT_FALSE(chainObject);
  // 0.75 s after the use the 1 s clip is still sounding; at 1.25 s, after the next run, it has
  // ended.
  RunFor(0.5f);
  EXPECT_EQ(audio().activeVoices(), 1) << "still heard after the chain is gone";
  RunFor(0.5f);
  EXPECT_EQ(audio().activeVoices(), 0);
  EXPECT_EQ(manager->incrementPuzzle, 1);
  EXPECT_TRUE(cutter->equiped) << "the tool stays in the hand";
}

TEST_F(Tools, PlankFallsBackwardWithNoLiftAndJumpsWithALargeOne) {
  struct Case {
    float forceFall;
    bool rises;
  } cases[] = {{0.0f, false}, {6.0f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.forceFall);
    // The test runner has called SetUp() once already. This further call gives each case an
    // unspent plank, and the pointers below must be taken after it.
    SetUp();
    plank->forceFall = c.forceFall;
    // The Crowbar component removes itself once spent; the plank object stays.
    fd::SceneObject* plankObject = &plank->gameObject();
    fd::Vec3 start = plankObject->position();
    fd::Rigidbody* body = plank->gameObject().GetComponent<fd::Rigidbody>();
    Carry(bar);
    plank->Action();
    RunFor(0.15f);
    EXPECT_EQ(manager->incrementPuzzle, 0);
    EXPECT_EQ(plankObject->position(), start) << "held still during the prise";
    RunFor(0.1f);
    EXPECT_EQ(manager->incrementPuzzle, 1) << "the step counts as it starts to fall";
    EXPECT_FALSE(body->isKinematic);
    EXPECT_TRUE(body->useGravity);
    fd::Vec3 v = body->velocity();
    EXPECT_LT(v.z, -0.5f) << "one unit of impulse backwards, along its -forward";
    // With forceFall 0 nothing pushes up, so gravity keeps v.y at or below 0; with 6 the plank is
    // still rising fast just after its release.
    if (c.rises) EXPECT_GT(v.y, 3.0f);
    else EXPECT_LE(v.y, 0.0f);
    // Long enough for the jumping plank too: thrown up at 6 units per second under a gravity of
    // 9.81, it would be back at its height after 2 x 6 / 9.81, about 1.2 s.
    RunFor(2.0f);
    EXPECT_LT(plankObject->position().y, start.y) << "and it drops under gravity";
  }
}

TEST_F(Tools, ToolCannotBeDroppedDuringThePriseAndIsFreeAfter) {
  Carry(bar);
  plank->Action();
  fd::Handle<Crowbar> piece = plank;
  // The step counts about 0.2 s after the use, but the tool stays locked past 0.65 s and is free
  // by 0.75 s.
  for (float step : {0.1f, 0.3f, 0.25f}) {  // at 0.1, 0.4 and 0.65 s
    RunFor(step);
    EXPECT_FALSE(bar->canDrop);
  }
  RunFor(0.1f);
  EXPECT_TRUE(bar->canDrop);
  EXPECT_FALSE(piece) << "the loose plank is an ordinary body now";
  EXPECT_TRUE(bar->equiped);
}

}  // namespace
