// The items in the real house, through the real input path: taking one with E, carrying it,
// dropping it with C, throwing it at the floor, the noise that calls the Wife, the drawer that
// carries an item, the catch that makes the hand let go, and the outline setting.
#include "house/DrawerScript.h"
#include "platform/core/SettingsStore.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Outline.h"
#include "platform/ui/Text.h"
#include "tests/game/interaction/HouseItemsWorld.h"

using namespace fd;
using items_test::ById;
using items_test::kItemIds;

namespace {

using HouseItems = items_test::HouseItemsWorld;

}  // namespace

TEST_F(HouseItems, EveryItemLiesAtRestWithItsParts) {
  world->RunFor(3.0f);
  for (const char* id : kItemIds) {
    SCOPED_TRACE(id);
    PickupItem* item = Item(id);
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->nameItem.empty());
    EXPECT_NE(item->rig.Get(), nullptr);
    EXPECT_NE(item->_collider.Get(), nullptr);
    ASSERT_NE(item->audioSource.Get(), nullptr);
    EXPECT_FALSE(item->audioSource->clip.empty()) << "its own drop sound";
    EXPECT_NE(item->outline.Get(), nullptr);
    EXPECT_EQ(item->DropButtonObj.Get(), dropButton());
    EXPECT_GT(item->dropForce, 0.0f);
    EXPECT_TRUE(item->rig->IsSleeping()) << "settled where it was put, costing nothing per frame";
    EXPECT_GT(item->gameObject().position().y, 0.0f) << "above the floor";
    EXPECT_FALSE(item->outline->enabled()) << "no outline stored: none shown";
  }
}

TEST_F(HouseItems, TakeCarryAndDropTheCupWithEAndC) {
  PickupItem* cup = Take("itemCup", 11.2f, 1.5f);
  ASSERT_NE(cup, nullptr);
  ASSERT_TRUE(cup->equiped) << "E on the cup takes it";
  SceneObject* hold = scene().Find(names::object::kFerramentaItem);
  EXPECT_EQ(cup->gameObject().parent(), hold);
  EXPECT_TRUE(ray->hasItem);
  EXPECT_FALSE(cup->_collider->enabled());
  EXPECT_EQ(cup->rig->constraints, RigidbodyConstraints::FreezeAll);
  EXPECT_FALSE(cup->rig->useGravity);
  EXPECT_TRUE(dropButton()->activeSelf());

  // Carried across the room, it stays in the hand.
  Stand(13.0f, 3.0f, 90, 0);
  EXPECT_LT((cup->gameObject().position() - hold->position()).Length(), 0.05f);

  Press(Key::C);
  EXPECT_FALSE(cup->equiped);
  EXPECT_FALSE(ray->hasItem);
  EXPECT_EQ(cup->gameObject().parent(), nullptr);
  EXPECT_TRUE(cup->_collider->enabled());
  EXPECT_TRUE(cup->rig->useGravity);
  EXPECT_FALSE(dropButton()->activeSelf());
  world->RunFor(2.0f);
  EXPECT_LT(cup->gameObject().position().y, 0.2f) << "it fell to the floor";
  EXPECT_GT(cup->gameObject().position().y, 0.0f);
}

TEST_F(HouseItems, AnItemHeldThroughAnOuterWallIsLetGoInsideTheHouse) {
  PickupItem* cup = Take("itemCup", 11.2f, 1.5f);
  ASSERT_NE(cup, nullptr);
  ASSERT_TRUE(cup->equiped);
  // Against the living room's west wall, facing it: the hand holds the cup out past the wall.
  Stand(0.36f, 1.2f, -90, 0);
  ASSERT_LT(cup->gameObject().position().x, 0.0f) << "the hand reaches through the wall";
  Press(Key::C);
  world->RunFor(2.0f);
  Vec3 at = cup->gameObject().position();
  EXPECT_GT(at.x, 0.0f) << "let go on the player's side, not outside the house";
  EXPECT_GT(at.y, 0.0f);
  EXPECT_LT(at.y, 0.3f) << "and it lies on the living-room floor";
}

TEST_F(HouseItems, ThrowingAlongTheViewGoesWhereThePlayerLooks) {
  PickupItem* vase = Take("itemVase", 14.0f, 6.2f);
  ASSERT_NE(vase, nullptr);
  ASSERT_TRUE(vase->equiped);
  // Looking along +X, level: the vase flies on along +X before it lands.
  Stand(11.0f, 6.0f, 90, 10);
  float startX = vase->gameObject().position().x;
  Press(Key::C);
  world->RunFor(2.0f);
  EXPECT_GT(vase->gameObject().position().x - startX, 0.6f) << "thrown, not just let go";
  EXPECT_NEAR(vase->gameObject().position().z, 6.0f, 0.4f);
}

TEST_F(HouseItems, OneItemAtATime) {
  PickupItem* cup = Take("itemCup", 11.2f, 1.5f);
  ASSERT_TRUE(cup && cup->equiped);
  PickupItem* vase = Take("itemVase", 14.0f, 6.2f);
  ASSERT_NE(vase, nullptr);
  EXPECT_FALSE(vase->equiped) << "the ray ignores items while one is carried";
  EXPECT_TRUE(cup->equiped);
}

// Looking down, a throw hits the floor at once; with noise on, the first floor contact sounds
// and calls the Wife to the item, and a bounce after it does not.
TEST_F(HouseItems, ThrowAtTheFloorWithNoiseCallsTheWifeOnce) {
  PickupItem* cup = Take("itemCup", 11.2f, 1.5f);
  ASSERT_TRUE(cup && cup->equiped);
  cup->hasNoise = true;
  wife->gameObject().SetActive(true);
  wife->SetTarget(nullptr);
  Stand(12.0f, 3.0f, 0, -70);
  Press(Key::C);
  for (int i = 0; i < 60 && cup->dropCollider; ++i) world->Step();
  EXPECT_FALSE(cup->dropCollider) << "it met the floor";
  EXPECT_TRUE(cup->audioSource->isPlaying());
  EXPECT_EQ(wife->target.Get(), &cup->gameObject());
  // Later floor contacts leave her alone.
  wife->SetTarget(nullptr);
  cup->rig->SetVelocity({0, 3.0f, 0});
  world->RunFor(1.5f);
  EXPECT_EQ(wife->target.Get(), nullptr);
}

TEST_F(HouseItems, WithoutNoiseAFloorContactLeavesTheWifeAlone) {
  PickupItem* cup = Take("itemCup", 11.2f, 1.5f);
  ASSERT_TRUE(cup && cup->equiped);
  ASSERT_FALSE(cup->hasNoise);
  wife->gameObject().SetActive(true);
  wife->SetTarget(nullptr);
  Stand(12.0f, 3.0f, 0, -70);
  Press(Key::C);
  world->RunFor(1.5f);
  EXPECT_EQ(wife->target.Get(), nullptr);
  EXPECT_FALSE(cup->audioSource->isPlaying());
}

// Put on the kitchen table, the item is silent; pushed off onto the floor, it sounds then.
TEST_F(HouseItems, DroppedOnATableSilentUntilItsFirstFloorContact) {
  PickupItem* cup = Take("itemCup", 11.2f, 1.5f);
  ASSERT_TRUE(cup && cup->equiped);
  cup->hasNoise = true;
  wife->gameObject().SetActive(true);
  wife->SetTarget(nullptr);
  // With no throw the cup simply falls from the hand, which is over the table.
  cup->dropForce = 0;
  Stand(13.5f, 5.3f, 180, -20);
  Press(Key::C);
  world->RunFor(1.5f);
  ASSERT_GT(cup->gameObject().position().y, 0.7f) << "it lies on the table";
  EXPECT_TRUE(cup->dropCollider);
  EXPECT_EQ(wife->target.Get(), nullptr);
  // Off the table's edge.
  cup->gameObject().SetPosition({12.5f, 0.85f, 4.5f});
  world->RunFor(1.5f);
  EXPECT_FALSE(cup->dropCollider);
  EXPECT_EQ(wife->target.Get(), &cup->gameObject());
}

// The gear starts in the chest's middle drawer: it rides out with it, and once taken and put
// back, it no longer does.
TEST_F(HouseItems, ADrawerCarriesItsItemUntilTheItemIsTaken) {
  PickupItem* gear = Item("itemGear");
  ASSERT_NE(gear, nullptr);
  SceneObject* drawer = ById(scene(), "ChestOfDrawersDrawer1");
  ASSERT_NE(drawer, nullptr);
  world->RunFor(1.0f);
  EXPECT_EQ(gear->gameObject().parent(), drawer);
  EXPECT_FALSE(gear->CheckDrawer);
  Vec3 before = gear->gameObject().position();
  drawer->GetComponent<DrawerScript>()->Action();
  world->RunFor(1.5f);
  EXPECT_GT(gear->gameObject().position().x - before.x, 0.3f) << "pulled out with the drawer (along +X)";

  PickupItem* taken = Take("itemGear", 1.5f, 11.25f);
  ASSERT_EQ(taken, gear);
  ASSERT_TRUE(gear->equiped);
  LookAt(drawer->position() + Vec3{0, 0.1f, 0});
  Press(Key::C);
  world->RunFor(1.5f);
  ASSERT_NE(gear->gameObject().parent(), drawer);
  Vec3 lying = gear->gameObject().position();
  drawer->GetComponent<DrawerScript>()->Action();
  world->RunFor(1.5f);
  EXPECT_LT(std::abs(gear->gameObject().position().x - lying.x), 0.1f) << "no longer rides along";
}

TEST_F(HouseItems, CaughtWhileCarryingTheItemFallsSevenTenthsLater) {
  PickupItem* cup = Take("itemCup", 11.2f, 1.5f);
  ASSERT_TRUE(cup && cup->equiped);
  wife->wasGot = true;
  world->Step();
  EXPECT_FALSE(cup->equiped);
  EXPECT_TRUE(ray->hasItem) << "still in the hand";
  EXPECT_EQ(cup->gameObject().parent(), scene().Find(names::object::kFerramentaItem));
  world->RunFor(0.6f);
  EXPECT_TRUE(ray->hasItem);
  world->RunFor(0.2f);
  EXPECT_FALSE(ray->hasItem);
  EXPECT_EQ(cup->gameObject().parent(), nullptr);
  EXPECT_TRUE(cup->dropCollider);
  wife->wasGot = false;
}

TEST(HouseItemsOutline, StoredHighLightOutlinesLyingItemsAfterTwoAndAHalfSeconds) {
  struct Case {
    const char* what;
    int stored;  // -1: no value
    bool outlined;
  } cases[] = {{"HighLight 1", 1, true}, {"HighLight 0", 0, false}, {"no value", -1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto world = test::MakeGameWorld();
    if (c.stored >= 0)
      Settings().SetInt(names::key::kHighLight, c.stored);
    else
      Settings().DeleteKey(names::key::kHighLight);
    std::string error;
    ASSERT_TRUE(world->engine().LoadSceneNow(names::scene::kHouse, &error)) << error;
    world->Step();
    PickupItem* vase = ById(world->scene(), "itemVase")->GetComponent<PickupItem>();
    world->RunFor(2.4f);
    EXPECT_FALSE(vase->outline->enabled()) << "not before 2.5 s";
    world->RunFor(0.2f);
    EXPECT_EQ(vase->outline->enabled(), c.outlined);
    if (c.outlined) {
      EXPECT_EQ(vase->outline->mode, Outline::Mode::VisibleOnly);
    }
    vase->GetItem();
    EXPECT_FALSE(vase->outline->enabled()) << "never while carried";
    vase->DropItem();
    EXPECT_EQ(vase->outline->enabled(), c.outlined) << "back once dropped";
  }
  Settings().DeleteKey(names::key::kHighLight);
}

// Beside the hand, the keys that act on what it is over, as bound; nothing on a touch screen,
// where the hand itself is the button.
TEST_F(HouseItems, TheHandNamesTheKeysForWhatItIsOver) {
  auto hint = [&](const char* id) -> const Text* {
    SceneObject* o = ById(scene(), id);
    return o && o->activeInHierarchy() ? o->GetComponent<Text>() : nullptr;
  };
  Stand(11.2f, 1.5f, 0, 0);
  LookAt(Item("itemCup")->gameObject().position());
  ASSERT_NE(hint("pickUpKeys"), nullptr);
  EXPECT_EQ(hint("pickUpKeys")->text, "E / pad A");
  EXPECT_EQ(hint("useKeys"), nullptr);

  SceneObject* drawer = ById(scene(), "ChestOfDrawersDrawer1");
  Stand(1.45f, 11.25f, -90, 0);
  LookAt(drawer->position());
  ASSERT_NE(hint("useKeys"), nullptr);
  EXPECT_EQ(hint("useKeys")->text, "Space / pad Y");
  EXPECT_EQ(hint("pickUpKeys"), nullptr);

  Turn(-90, 80);  // the ceiling
  EXPECT_EQ(hint("useKeys"), nullptr);
  EXPECT_EQ(hint("pickUpKeys"), nullptr);

  keys().SetTouchscreenPresent(true);
  LookAt(drawer->position());
  EXPECT_TRUE(ById(scene(), "handPrompt")->activeSelf());
  EXPECT_EQ(hint("useKeys"), nullptr);
  keys().SetTouchscreenPresent(false);
}
