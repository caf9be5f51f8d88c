// The hiding places of the real house: getting in with the use press, what the Wife does about
// it, and leaving by Escape, the pad's north button or the exit button.
#include "house/DoorArmario.h"
#include "interaction/HideScript.h"
#include "platform/core/Screen.h"
#include "platform/nav/NavMeshSystem.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "player/InputController.h"
#include "run/GameController.h"
#include "tests/game/interaction/HouseItemsWorld.h"
#include "wife/LooktToPlayer.h"
#include "wife/ViewWife.h"

using namespace fd;
using items_test::ById;

namespace {

const char* const kHides[] = {"hideWardrobe", "hidePantry", "hideBathroom", "hideGarage"};

class HouseHiding : public items_test::HouseItemsWorld {
 protected:
  HideScript* Hide(std::string_view id) {
    SceneObject* o = ById(scene(), id);
    return o ? o->GetComponentInChildren<HideScript>() : nullptr;
  }
  // From where the player stands, aims at p and gives one use press (Space).
  void UseAt(Vec3 p) {
    LookAt(p);
    Press(Key::Space);
  }
  // Walks into the bathroom's shower, behind the curtain.
  HideScript* HideInTheBath() {
    HideScript* bath = Hide("hideBathroom");
    Stand(9.6f, 15.2f, 0, 0);
    UseAt(bath->gameObject().position());
    return bath;
  }
  // Stands before the wardrobe and opens its leaves; the hiding place behind them, aimed at.
  HideScript* OpenTheWardrobe() {
    HideScript* wardrobe = Hide("hideWardrobe");
    Stand(1.75f, 15.2f, -90, 0);
    for (const char* leaf : {"WardrobeLeafL", "WardrobeLeafR"}) {
      UseAt(ById(scene(), leaf)->TransformPoint({0.4f, 1.0f, 0}));
      world->RunFor(1.5f);
    }
    LookAt(wardrobe->gameObject().position());
    return wardrobe;
  }
  SceneObject* exitButton() { return ById(scene(), "exitHideButton"); }
  SceneObject* cameraRig() { return ById(scene(), "cameraRig"); }
  // What entering changes, outside in one record, so the ways out can be compared.
  struct Outside {
    bool controller, ray, input, rig, crosshair, exitShown, dropShown, hidden;
    bool operator==(const Outside&) const = default;
  };
  Outside State() {
    return {pc->enabled(), ray->enabled(), player->GetComponent<InputController>()->enabled(), cameraRig()->activeSelf(),
            ById(scene(), "crosshair")->GetComponent<Image>()->enabled(), exitButton()->activeSelf(),
            dropButton()->activeSelf(), PlayerController::isHidding};
  }
};

}  // namespace

TEST_F(HouseHiding, EachPlaceHasItsOwnViewAndAStopPointOnTheWifesMesh) {
  NavMeshSystem* nav = scene().System<NavMeshSystem>();
  ASSERT_NE(nav, nullptr);
  for (const char* id : kHides) {
    SCOPED_TRACE(id);
    HideScript* h = Hide(id);
    ASSERT_NE(h, nullptr);
    ASSERT_NE(h->cameraHideObject.Get(), nullptr);
    EXPECT_FALSE(h->cameraHideObject->activeSelf());
    EXPECT_NE(h->cameraHideObject->GetComponent<Camera>(), nullptr);
    ASSERT_NE(h->pointStoppHidde.Get(), nullptr);
    Vec3 onMesh;
    ASSERT_TRUE(nav->SamplePosition(h->pointStoppHidde->position(), 0.3f, onMesh));
    EXPECT_LT((onMesh - h->pointStoppHidde->position()).Length(), 0.3f);
    EXPECT_EQ(h->UIExitHide.Get(), exitButton());
    EXPECT_NE(h->audioSource.Get(), nullptr);
  }
}

// She chased, lost sight, and the player hid: she goes to the stop point, no longer turns her
// head to him, and standing right by him she never catches him while he stays in.
TEST_F(HouseHiding, HidingUnseenDuringAChaseSendsHerToTheStopPointAndSheNeverCatches) {
  HideScript* wardrobe = OpenTheWardrobe();
  wife->gameObject().SetActive(true);
  wife->agent->Warp({5.5f, 0, 9.0f});  // in the corridor, behind the bedroom wall
  wife->SetTarget(player);
  wife->isFollowingPlayer = true;
  world->Step();
  ASSERT_FALSE(ViewWife::instance->Look());
  Press(Key::Space);
  ASSERT_TRUE(wardrobe->isHidding);
  EXPECT_TRUE(PlayerController::isHidding);
  EXPECT_EQ(wife->target.Get(), wardrobe->pointStoppHidde.Get());
  EXPECT_FALSE(LooktToPlayer::instance->canLook);
  Vec3 stop = wardrobe->pointStoppHidde->position();
  auto flat = [](Vec3 d) { return std::sqrt(d.x * d.x + d.z * d.z); };
  float toStop = 1e9f, toPlayer = 1e9f;
  for (int i = 0; i < 60 * 20; ++i) {
    world->Step();
    toStop = std::min(toStop, flat(wife->gameObject().position() - stop));
    toPlayer = std::min(toPlayer, flat(wife->gameObject().position() - player->position()));
    ASSERT_FALSE(wife->wasGot) << "caught inside after " << i << " frames";
  }
  EXPECT_LT(toStop, WifeIA::kArriveDistance + 0.1f) << "she went to the stop point";
  EXPECT_LT(toPlayer, WifeIA::kCatchDistance) << "she came within reach of him";
}

TEST_F(HouseHiding, HidingInHerViewLetsHerCatchThePlayerInside) {
  PickupItem* cup = Take("itemCup", 11.2f, 1.5f);
  ASSERT_TRUE(cup && cup->equiped);
  HideScript* bath = Hide("hideBathroom");
  Stand(9.6f, 15.2f, 0, 0);
  LookAt(bath->gameObject().position());
  wife->gameObject().SetActive(true);
  wife->agent->Warp({9.4f, 0, 11.0f});  // at the bathroom door, facing the bath
  wife->gameObject().SetRotation(Quat::Euler({0, 0, 0}));
  world->Step();
  ASSERT_TRUE(ViewWife::instance->Look()) << "she sees him";
  Press(Key::Space);
  ASSERT_TRUE(bath->isHidding);
  EXPECT_FALSE(PlayerController::isHidding) << "seen going in, he is not hidden";
  EXPECT_TRUE(cameraRig() && !cameraRig()->activeSelf()) << "the view changes all the same";
  wife->SetTarget(player);
  for (int i = 0; i < 60 * 10 && !wife->wasGot; ++i) world->Step();
  EXPECT_TRUE(wife->wasGot);
  // Caught inside while carrying: the cup, put away while hidden, still falls from the hand.
  world->RunFor(1.5f);
  EXPECT_FALSE(cup->equiped);
  EXPECT_TRUE(cup->gameObject().activeInHierarchy());
}

TEST_F(HouseHiding, HidingWithNobodyChasingCountsAsHiddenAndLeavesHerAlone) {
  wife->gameObject().SetActive(true);
  world->Step();
  HideScript* bath = HideInTheBath();
  ASSERT_TRUE(bath->isHidding);
  EXPECT_TRUE(PlayerController::isHidding);
  EXPECT_EQ(wife->target.Get(), nullptr) << "not redirected";
}

TEST_F(HouseHiding, HandPromptStaysATenthOfASecondThenTheExitButtonShows) {
  HideScript* bath = Hide("hideBathroom");
  Stand(9.6f, 15.2f, 0, 0);
  LookAt(bath->gameObject().position());
  keys().PressKey(Key::Space);
  world->Step();
  keys().ReleaseKey(Key::Space);
  ASSERT_TRUE(bath->isHidding);
  SceneObject* hand = ById(scene(), "handPrompt");
  EXPECT_TRUE(hand->activeSelf()) << "still shown from the moment of entry";
  EXPECT_FALSE(exitButton()->activeSelf());
  EXPECT_TRUE(bath->cameraHideObject->activeSelf());
  EXPECT_EQ(Camera::main(), bath->cameraHideObject->GetComponent<Camera>()) << "the view is the hiding camera's";
  world->RunFor(0.05f);
  EXPECT_TRUE(hand->activeSelf());
  world->RunFor(0.07f);
  EXPECT_FALSE(hand->activeSelf());
  EXPECT_TRUE(exitButton()->activeSelf());
  EXPECT_FALSE(ById(scene(), "crosshair")->GetComponent<Image>()->enabled());
}

// Each way out leaves the player as he was before he went in, carrying the cup still, with
// the drop button back (and the cup, put away while inside); only the occupied place reacts, and the press that leaves neither
// drops the cup nor shuts him in again.
TEST_F(HouseHiding, EscapeThePadAndTheExitButtonLeaveAlike) {
  enum Way { kEscape, kPad, kButton };
  for (Way way : {kEscape, kPad, kButton}) {
    SCOPED_TRACE(way);
    if (way != kEscape) Load();
    Screen::Set(1280, 720);
    PickupItem* cup = Take("itemCup", 11.2f, 1.5f);
    ASSERT_TRUE(cup && cup->equiped);
    HideScript* bath = Hide("hideBathroom");
    Stand(9.6f, 15.2f, 0, 0);
    LookAt(bath->gameObject().position());
    const Outside before = State();
    ASSERT_TRUE(before.dropShown);
    Press(Key::Space);
    ASSERT_TRUE(bath->isHidding);
    EXPECT_FALSE(dropButton()->activeSelf()) << "the on-screen controls go while inside";
    EXPECT_FALSE(cup->gameObject().activeInHierarchy()) << "the cup is not left hanging where he stood";
    world->RunFor(0.5f);
    switch (way) {
      case kEscape:
        Press(Key::Escape);
        break;
      case kPad:
        keys().PressButton(GamepadButton::North);
        world->Step();
        keys().ReleaseButton(GamepadButton::North);
        world->Step();
        break;
      case kButton:  // a tap on the button in the top right corner
        keys().SetTouchscreenPresent(true);
        keys().TouchDown(1, {1190, 70});
        world->Step();
        keys().TouchUp(1);
        world->Step();
        keys().SetTouchscreenPresent(false);
        break;
    }
    world->RunFor(0.5f);
    EXPECT_FALSE(bath->isHidding);
    EXPECT_EQ(State(), before);
    EXPECT_TRUE(cup->equiped) << "the press that leaves does not drop";
    EXPECT_TRUE(cup->gameObject().activeInHierarchy()) << "back in the hand";
    EXPECT_FALSE(bath->cameraHideObject->activeSelf());
    for (const char* other : kHides) {
      HideScript* h = Hide(other);
      EXPECT_FALSE(h->isHidding) << other;
      EXPECT_FALSE(h->cameraHideObject->activeSelf()) << other;
    }
  }
}

TEST_F(HouseHiding, ExitNotificationWithNobodyInsideChangesNothing) {
  const Outside before = State();
  GameController::onExitHide();
  world->Step();
  EXPECT_EQ(State(), before);
  for (const char* id : kHides) EXPECT_FALSE(Hide(id)->audioSource->isPlaying()) << id;
}
