// One trap: it slides under the player and closes, 26 presses free them, it rests 8 s, and a
// catch by the Wife opens it.
#include <gtest/gtest.h>

#include "hazards/TrapScript.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "player/PlayerController.h"
#include "tests/game/hazards/HazardsWorld.h"
#include "wife/WifeIA.h"

namespace {

// Drives one TrapScript directly: CloseTrap takes the place of a touch, and invoking the button's
// onClick that of a press, so neither physics nor input devices take part. A test closes the trap,
// lets time run until the button shows, presses, and then lets the rest period pass.
// PlayerController::canMove is static and a test may end with the player still held, so the base
// fixture's TearDown sets it back.
class Trap : public hazards_test::HazardsWorld {
 protected:
  void SetUp() override {
    HazardsWorld::SetUp();
    // A level that applies nothing keeps the template, a live trap of its own.
    const float odd = 0.5f;
    Load(0, &odd);
    trap = scene().Find("Trap")->GetComponent<TrapScript>();
    ASSERT_NE(trap, nullptr);
    world->Step();
  }
  void Press(int n) {
    for (int i = 0; i < n; ++i) trap->btnRelease->onClick.Invoke();
  }
  TrapScript* trap = nullptr;
};

TEST_F(Trap, ClosesUnderThePlayerHoldsThrough25PressesAndFreesOnThe26th) {
  const fd::Vec3 before = trap->gameObject().position();
  // The height of 5 must be ignored; only x and z move the trap.
  trap->CloseTrap({1.0f, 5.0f, 2.0f});
  const fd::Vec3 after = trap->gameObject().position();
  EXPECT_EQ(after.y, before.y) << "it slides along the floor only";
  EXPECT_NEAR(after.x, 1.0f, 1e-3f);
  EXPECT_NEAR(after.z, 2.0f, 1e-3f);
  EXPECT_TRUE(trap->isTraped);
  EXPECT_FALSE(trap->trapEnabled);
  EXPECT_FALSE(PlayerController::canMove);
  EXPECT_TRUE(trap->UITrapedObject->activeSelf());
  EXPECT_FALSE(trap->btnRelease->gameObject().activeSelf()) << "the button waits half a second";
  world->RunFor(0.55f);
  ASSERT_TRUE(trap->btnRelease->gameObject().activeSelf());

  Press(13);
  // Spread evenly, 0.507 over 13 presses is 0.039 each, so 25 presses leave 0.025 and the 26th
  // runs past empty.
  EXPECT_NEAR(trap->imageBarra->fillAmount, 0.493f, 1e-3f) << "the bar half empty";
  Press(12);
  EXPECT_TRUE(trap->isTraped) << "25 presses hold";
  EXPECT_GT(trap->currentFill, 0.0);
  EXPECT_LT(trap->currentFill, 2.5);
  Press(1);
  EXPECT_FALSE(trap->isTraped) << "the 26th frees";
  EXPECT_TRUE(PlayerController::canMove);
  EXPECT_FALSE(trap->UITrapedObject->activeSelf());
  EXPECT_FALSE(trap->btnRelease->gameObject().activeSelf());
}

TEST_F(Trap, RestsEightSecondsAndIgnoresATouchMeanwhile) {
  trap->CloseTrap(trap->gameObject().position());
  world->RunFor(0.6f);
  Press(26);
  ASSERT_FALSE(trap->isTraped);
  // Stops just short of the 8 s; the later 0.2 s brings the total to 8.1. The touch in between
  // must not start the rest again.
  world->RunFor(7.9f);
  trap->CloseTrap(trap->gameObject().position());
  EXPECT_FALSE(trap->isTraped) << "a touch while resting does nothing";
  EXPECT_TRUE(PlayerController::canMove);
  world->RunFor(0.2f);
  EXPECT_TRUE(trap->trapEnabled) << "armed again 8 s after it opened";
  trap->CloseTrap(trap->gameObject().position());
  EXPECT_TRUE(trap->isTraped);
}

TEST_F(Trap, ACatchWhileHeldOpensIt) {
  // The scene's own Wife is on an inactive object, so this one becomes WifeIA::instance.
  fd::SceneObject* wifeObj = scene().CreateObject("Catcher");
  WifeIA* wife = wifeObj->AddComponent<WifeIA>();
  ASSERT_EQ(WifeIA::instance.Get(), wife);
  trap->CloseTrap(trap->gameObject().position());
  world->Step();
  ASSERT_TRUE(trap->isTraped);
  // Only the flag is set, with no call to the trap, which has to notice it within the next frame.
  wife->wasGot = true;
  world->Step();
  EXPECT_FALSE(trap->isTraped);
  EXPECT_TRUE(PlayerController::canMove);
  world->RunFor(8.1f);
  EXPECT_TRUE(trap->trapEnabled);
}

}  // namespace
