// The puzzle manager's counting, the two general pieces, and the loader's check of their events.
#include <algorithm>
#include <array>

#include "puzzles/PuzzleManager.h"
#include "puzzles/PuzzlePieces.h"
#include "tests/game/puzzles/PuzzleWorld.h"

namespace {

using puzzle_test::PuzzleWorld;

// Builds no scene on its own: each test calls Make() or Build() itself and so chooses the number
// of steps. fired counts the runs of eventPuzzle.
struct Manager : PuzzleWorld {
  PuzzleManager* manager = nullptr;
  int fired = 0;
  // steps sets the length of madePuzzle, which is how many MakePuzzle() calls complete the puzzle;
  // 0 is allowed and completes at the first call.
  void Make(std::size_t steps) {
    Build([&](fd::Scene& s) {
      manager = s.CreateObject("Puzzle")->AddComponent<PuzzleManager>();
      manager->madePuzzle.assign(steps, false);
      manager->eventPuzzle.AddListener([this] { ++fired; });
    });
  }
};

TEST_F(Manager, ThreePiecesCompleteOnTheThirdUseInAnyOrderAndFireAgainAfter) {
  // next_permutation visits every order only from a sorted start; from {0, 1, 2} the loop runs 3!
  // = 6 times, ending with {2, 1, 0}.
  std::array<int, 3> order = {0, 1, 2};
  do {
    SCOPED_TRACE(testing::PrintToString(order));
    // The counter belongs to the fixture and survives the rebuild, so it starts again from 0 for
    // each order.
    fired = 0;
    std::array<GlobalPuzzle*, 3> pieces{};
    PickupItem* tool = nullptr;
    // A used GlobalPuzzle ignores further uses, so each order needs fresh pieces and a fresh
    // manager.
    Build([&](fd::Scene& s) {
      manager = s.CreateObject("Puzzle")->AddComponent<PuzzleManager>();
      manager->madePuzzle.assign(3, false);
      manager->eventPuzzle.AddListener([this] { ++fired; });
      tool = Item(s, "Tool");
      for (auto*& p : pieces) {
        p = s.CreateObject("Piece")->AddComponent<GlobalPuzzle>();
        p->puzzleManager = manager;
        p->pickupItem = tool;
      }
    });
    Carry(tool);
    for (int i = 0; i < 3; ++i) {
      EXPECT_FALSE(manager->made);
      EXPECT_EQ(fired, 0);
      // For order {2, 0, 1} the third piece is used first, yet the count goes 1, 2, 3: it follows
      // the calls, not which piece made them.
      pieces[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])]->Action();
      EXPECT_EQ(manager->incrementPuzzle, i + 1);
    }
    EXPECT_TRUE(manager->made);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(manager->madePuzzle, (std::vector<bool>{true, true, true}));
    manager->MakePuzzle();
    EXPECT_EQ(fired, 2) << "a call after completion fires again";
    // The event repeats but the count stays at 3, the length of the list, and does not run past
    // its end.
    EXPECT_EQ(manager->incrementPuzzle, 3);
  } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(Manager, EmptyListCompletesAtTheFirstCall) {
  Make(0);
  // An empty list is not made from the start: completion is decided inside MakePuzzle(), and the
  // count stays 0 as there is no entry to mark.
  EXPECT_FALSE(manager->made);
  manager->MakePuzzle();
  EXPECT_TRUE(manager->made);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(manager->incrementPuzzle, 0);
}

// Two kinds of piece share a two-step manager: the clock (ObjectPuzzle) consumes its item and
// shows the fitted one, while the panel (GlobalPuzzle) needs an item but leaves it in the hand.
struct Pieces : PuzzleWorld {
  PuzzleManager* manager = nullptr;
  PickupItem* gear = nullptr;
  PickupItem* other = nullptr;
  ObjectPuzzle* clock = nullptr;
  GlobalPuzzle* panel = nullptr;
  fd::SceneObject* gearInClock = nullptr;
  void SetUp() override {
    Build([&](fd::Scene& s) {
      manager = s.CreateObject("Puzzle")->AddComponent<PuzzleManager>();
      manager->madePuzzle.assign(2, false);
      gear = Item(s, "Gear");
      other = Item(s, "Cup");
      fd::SceneObject* c = fd::fixtures::Box(s, "Clock", {0, 1.5f, 2}, {0.5f, 0.5f, 0.1f});
      auto* sound = c->AddComponent<fd::SoundSource>();
      sound->clip = puzzle_test::Tone("test/clock", 0.5);
      clock = c->AddComponent<ObjectPuzzle>();
      clock->puzzleManager = manager;
      clock->pickupItem = gear;
      clock->message = "Something is missing here.";
      gearInClock = s.CreateObject("GearInClock");
      gearInClock->SetActive(false);
      clock->objPuzzle = gearInClock;
      fd::SceneObject* p = fd::fixtures::Box(s, "Panel", {1, 1.5f, 2}, {0.3f, 0.3f, 0.05f});
      p->AddComponent<fd::SoundSource>()->clip = puzzle_test::Tone("test/screw", 0.5);
      panel = p->AddComponent<GlobalPuzzle>();
      panel->puzzleManager = manager;
      panel->pickupItem = other;
      panel->message = "It needs a tool.";
    });
  }
};

TEST_F(Pieces, ObjectPuzzleWithoutItsItemOnlyShowsItsMessage) {
  // Empty hands come first because the other item, once carried, stays carried for the rest of the
  // loop.
  for (bool carryOther : {false, true}) {
    SCOPED_TRACE(carryOther ? "another item carried" : "empty hands");
    if (carryOther) Carry(other);
    clock->Action();
    EXPECT_TRUE(Shows("Something is missing here."));
    EXPECT_EQ(manager->incrementPuzzle, 0);
    EXPECT_FALSE(gearInClock->activeSelf());
    // Without this the second pass could succeed on the message left by the first.
    ClearMessage();
  }
}

TEST_F(Pieces, ObjectPuzzleTakesTheItemWithItsDropButtonAndFreesTheHand) {
  Carry(gear);
  fd::SceneObject* button = gear->DropButtonObj.Get();
  fd::SceneObject* gearObject = &gear->gameObject();
  clock->Action();
  EXPECT_TRUE(gearInClock->activeSelf());
  EXPECT_EQ(manager->incrementPuzzle, 1);
  EXPECT_TRUE(clock->gameObject().GetComponent<fd::SoundSource>()->isPlaying());
  EXPECT_FALSE(button->activeSelf());
  EXPECT_FALSE(ray->hasItem) << "the player can pick up another item at once";
  // The handle is made after the use but before a frame passes, which relies on the item still
  // existing until the next Step().
  fd::Handle<fd::SceneObject> gone = gearObject;
  fd::Handle<fd::SceneObject> station = &clock->gameObject();
  Step();
  EXPECT_FALSE(gone) << "the item is consumed";
  ASSERT_TRUE(station) << "the clock stays";
  EXPECT_EQ(station->GetComponent<ObjectPuzzle>(), nullptr) << "and is no longer interactive";
}

TEST_F(Pieces, GlobalPuzzleCountsOnceKeepsTheItemAndGoesTwoSecondsLater) {
  Carry(other);
  panel->Action();
  EXPECT_EQ(manager->incrementPuzzle, 1);
  EXPECT_TRUE(panel->gameObject().GetComponent<fd::SoundSource>()->isPlaying());
  fd::Handle<GlobalPuzzle> piece = panel;
  RunFor(1.0f);
  ASSERT_TRUE(piece) << "still there, showing its prompt";
  // With the item, a spent piece does nothing; without it, the piece still shows its message, so a
  // missing item is answered even after the step has counted.
  piece->Action();
  EXPECT_EQ(manager->incrementPuzzle, 1) << "a second use counts nothing";
  Drop(other);
  piece->Action();
  EXPECT_TRUE(Shows("It needs a tool.")) << "without the item it still says what it needs";
  Carry(other);
  // 1.0 + 1.05 = 2.05 s after the first use, just past the 2 s the piece stays; the later uses do
  // not restart that time.
  RunFor(1.05f);
  EXPECT_FALSE(piece);
  EXPECT_TRUE(other->equiped);
  EXPECT_TRUE(ray->hasItem);
  EXPECT_TRUE(other->DropButtonObj->activeSelf());
}

TEST_F(Pieces, TwoPiecesInDifferentPlacesCompleteOneManager) {
  int fired = 0;
  manager->eventPuzzle.AddListener([&] { ++fired; });
  Carry(other);
  panel->Action();
  Drop(other);
  Carry(gear);
  clock->Action();
  EXPECT_TRUE(manager->made);
  EXPECT_EQ(fired, 1);
}

// A scene whose puzzle event names an operation or a target that does not exist.
TEST_F(PuzzleWorld, LoaderRefusesAnEventWhoseTargetOrOperationIsMissingNamingBoth) {
  struct Case {
    const char* what;
    const char* listener;
    std::vector<std::string> named;
  } cases[] = {
      {"no such operation", R"({"target": "door", "component": "PuzzleManager", "op": "Unlock"})",
       {"PuzzleManager", "Unlock", "eventPuzzle"}},
      {"no such object", R"({"target": "nowhere", "component": "PuzzleManager", "op": "MakePuzzle"})",
       {"nowhere", "eventPuzzle"}},
      {"object without that component", R"({"target": "plain", "component": "PuzzleManager", "op": "MakePuzzle"})",
       {"plain", "PuzzleManager", "eventPuzzle"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The plain and door objects are valid, so only the spliced listener is wrong in each case.
    // The tail after it closes, from the inside, the event list, the component, the component
    // list, the object, the object list and the root.
    std::string scene = std::string(R"({"name": "T", "objects": [
        {"id": "plain", "name": "Plain"},
        {"id": "door", "name": "Door", "components": [{"type": "PuzzleManager"}]},
        {"id": "study", "name": "Study", "components": [
          {"type": "PuzzleManager", "madePuzzle": [false, false], "eventPuzzle": [)") + c.listener + "]}]}]}";
    std::string error;
    EXPECT_FALSE(world.LoadText(scene, &error));
    for (const std::string& n : c.named) EXPECT_NE(error.find(n), std::string::npos) << error;
  }
}

}  // namespace
