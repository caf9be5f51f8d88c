// The Wife's sight: range and cone (both strict), the line from above her pivot to the
// player's blocked by walls and closed doors on her layers, and the lost-sight count that
// adds up over a whole chase.
#include "house/DoorScript.h"
#include "tests/game/wife/WifeWorld.h"

namespace {

using wife_test::kChaseSpeed;
using wife_test::kPatrolSpeed;
using wife_test::Layout;
using wife_test::WifeWorld;

// The Wife starts at yaw 0, facing +z, so the angle is measured from her facing towards +x:
// AtAngle(55, 5) gives about x 4.10, z 2.87, still 5 units away.
fd::Vec3 AtAngle(float degrees, float distance) {
  return {distance * std::sin(degrees * fd::kDeg2Rad), 0, distance * std::cos(degrees * fd::kDeg2Rad)};
}

TEST_F(WifeWorld, SeesOnlyInsideRangeAndConeWithAClearLine) {
  fd::BoxCollider *wall = nullptr, *glass = nullptr, *low = nullptr;
  DoorScript* door = nullptr;
  Layout l;
  // Without patrol points she has no target to walk to and stays at the origin, so the blockers,
  // placed in world coordinates, remain between her and the offsets straight ahead.
  l.points.clear();
  l.extra = [&](fd::Scene& s, fd::SceneObject*) {
    wall = fd::fixtures::Box(s, "Wall", {0, 1, 3}, {2, 2, 0.2f})->GetComponent<fd::BoxCollider>();
    glass = fd::fixtures::Box(s, "Glass", {0, 1, 3}, {2, 2, 0.2f}, "Untagged", fd::names::layer::kItemsIndex)
                ->GetComponent<fd::BoxCollider>();
    // Below the line's start but above its end near the player: still in the way.
    low = fd::fixtures::Box(s, "Step", {0, 0.15f, 4.3f}, {1, 0.3f, 0.1f})->GetComponent<fd::BoxCollider>();
    // The pivot is the leaf's edge: the box centre of 0.6 puts the closed leaf at x -0.6 to 0.6,
    // across the line, and a quarter turn about Y lays it along z at x -0.6, clear of it.
    fd::SceneObject* hinge = s.CreateObject("Door");
    hinge->SetPosition({-0.6f, 0, 3});
    auto* leaf = hinge->AddComponent<fd::BoxCollider>();
    leaf->center = {0.6f, 1, 0};
    leaf->size = {1.2f, 2, 0.06f};
    door = hinge->AddComponent<DoorScript>();
    door->axis = Axis::Y;
    door->timerRotation = 180;
    door->degreeRotation = 90;
    door->state = DoorScript::StateDoor::Close;
    for (fd::Collider* c : {static_cast<fd::Collider*>(wall), static_cast<fd::Collider*>(glass),
                            static_cast<fd::Collider*>(low), static_cast<fd::Collider*>(leaf)})
      c->SetEnabled(false);
  };
  // Make runs l.extra, so the collider pointers and door are null before this call; the table
  // below copies them and must come after it.
  Make(l);
  view->distanceView = 8;
  // Counted to either side of her facing: the table expects 55 degrees to be seen and 65 not, so
  // this is half the cone's full width.
  view->degrees = 60;
  view->SetEnabled(false);  // Look() alone: she neither chases nor turns
  auto* leaf = door->gameObject().GetComponent<fd::BoxCollider>();

  struct Case {
    const char* name;
    fd::Vec3 offset;
    fd::Collider* blocker;
    bool seen;
  } cases[] = {
      {"ahead in range", {0, 0, 5}, nullptr, true},
      {"just inside the range", {0, 0, 7.99f}, nullptr, true},
      {"at exactly the range", {0, 0, 8}, nullptr, false},
      {"inside the cone", AtAngle(55, 5), nullptr, true},
      {"outside the cone", AtAngle(65, 5), nullptr, false},
      {"behind her", {0, 0, -5}, nullptr, false},
      {"wall between", {0, 0, 5}, wall, false},
      {"wall on a layer she looks through", {0, 0, 5}, glass, true},
      {"low step near the player", {0, 0, 5}, low, false},
      {"closed door between", {0, 0, 5}, leaf, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.blocker) c.blocker->SetEnabled(true);
    PutPlayerFromWife(c.offset);
    world.Step(3);
    EXPECT_EQ(view->Look(), c.seen);
    // The wall and the glass are equal boxes in the same place, so a wall left on would hide the
    // player in the glass row.
    if (c.blocker) c.blocker->SetEnabled(false);
  }
  // The same door, opened: its leaf swings out of the line.
  leaf->SetEnabled(true);
  door->Action();
  Seconds(1.5f);
  // The leaf must still be solid, or the clear line would come from a missing collider and not
  // from the swing.
  ASSERT_TRUE(leaf->enabled());
  PutPlayerFromWife({0, 0, 5});
  world.Step(3);
  EXPECT_TRUE(view->Look());
}

TEST_F(WifeWorld, SightStartsTheChaseUnlessThePlayerHides) {
  for (bool hiding : {false, true}) {
    SCOPED_TRACE(hiding ? "hiding" : "in the open");
    // Set before Make, which already runs a frame with her sight on; set later, the hiding pass
    // could begin with a chase.
    PlayerController::isHidding = hiding;
    Layout l;
    l.sight = 10;
    l.playerAt = {0, 0, 5};
    Make(l);
    world.Step(2);
    EXPECT_TRUE(view->Look()) << "hiding is not a matter of the line";
    bool chasing = !hiding;
    EXPECT_EQ(ai->isFollowingPlayer, chasing);
    EXPECT_EQ(view->outView, chasing);
    EXPECT_EQ(ai->target.Get() == player, chasing);
    EXPECT_EQ(ai->followSpeed, chasing ? kChaseSpeed : kPatrolSpeed);
    EXPECT_EQ(agent->speed, chasing ? kChaseSpeed : kPatrolSpeed);
    EXPECT_EQ(music->isPlaying(), chasing);
    EXPECT_EQ(look->canLook, chasing);
  }
}

TEST_F(WifeWorld, LostSightAddsUpOverTheChaseAndGivingUpKeepsTheChaseSpeed) {
  // The chase runs for about 6.5 s, so at this speed she covers some 2.6 units: well short of the
  // blind at z 7, with the player at z 9 inside her range of 12.
  constexpr float kSlowChase = 0.4f;
  fd::BoxCollider* blind = nullptr;
  Layout l;
  l.sight = 12;
  l.playerAt = {0, 0, 9};
  l.extra = [&](fd::Scene& s, fd::SceneObject*) {
    blind = fd::fixtures::Box(s, "Blind", {0, 1, 7}, {4, 2, 0.2f})->GetComponent<fd::BoxCollider>();
    blind->SetEnabled(false);
  };
  Make(l);
  ai->followPlayerSpeed = kSlowChase;  // she never gets near the wall
  Seconds(0.5f);
  ASSERT_TRUE(ai->isFollowingPlayer);
  // Three breaks of 2 s with timerStoppFollow 5: she gives up one second into the third.
  for (int gap = 0; gap < 2; ++gap) {
    blind->SetEnabled(true);
    Seconds(2);
    EXPECT_TRUE(ai->isFollowingPlayer);
    EXPECT_EQ(ai->target.Get(), player) << "she heads for the player's live position";
    blind->SetEnabled(false);
    Seconds(0.5f);
    // Expects 2.0 after the first gap and 4.0 after the second; the tolerance is three frames of
    // 1/60 s.
    EXPECT_NEAR(view->timerStoppIncrement, 2.0f * static_cast<float>(gap + 1), 0.05f) << "a sighting keeps the count";
  }
  blind->SetEnabled(true);
  float since = Now();
  ASSERT_TRUE(Until([&] { return !view->outView; }, 2));
  EXPECT_NEAR(Now() - since, 1.0f, 0.05f);
  EXPECT_FALSE(ai->isFollowingPlayer);
  EXPECT_NE(ai->target.Get(), player);
  // The next point is a random draw, so only its being a child of the patrol set is checked.
  EXPECT_EQ(ai->target.Get()->parent(), &points->gameObject());
  EXPECT_EQ(view->timerStoppIncrement, 0.0f);
  EXPECT_EQ(ai->followSpeed, kPatrolSpeed);
  EXPECT_EQ(agent->speed, kSlowChase) << "the walk back to patrol still runs at the chase speed";
  EXPECT_FALSE(music->isPlaying());
  EXPECT_FALSE(look->canLook);
  EXPECT_TRUE(angry->isPlaying());
}

}  // namespace
