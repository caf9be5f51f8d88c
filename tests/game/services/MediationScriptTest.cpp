// MediationScript against a service that records the calls, and once against our local one.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Reflection.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/services/LocalAdService.h"
#include "services/MediationScript.h"
#include "services/RegisterServices.h"
#include "tests/game/services/RecordingAds.h"
#include "tests/support/TestWorld.h"

namespace {

using Calls = std::vector<std::string>;

// Checks what MediationScript asks of the ad service on its first frame, on the service's events,
// when told to show, and after its scene is gone. Make builds a scene with one script, a step
// gives it its first frame, and the tests compare the log emptied by Take with the exact calls in
// order. Events are fired by hand, so each reaction can be tied to its cause. The last test uses
// LocalAdService instead, to follow one advertisement from ready to shown to replaced.
class MediationScriptTest : public testing::Test {
 protected:
  fd::test::RecordingAds* ads = nullptr;
  // Members are initialised in declaration order, so ads has to stand before world: placed after
  // it, its nullptr initialiser would wipe a pointer stored while world is being constructed. The
  // engine owns the module and ads only borrows it.
  fd::test::TestWorld world{[this](fd::Engine& e) { ads = e.AddModule(std::make_unique<fd::test::RecordingAds>()); }};
  MediationScript* script = nullptr;

  void SetUp() override { RegisterServicesComponents(fd::Types()); }
  void Make(const std::string& placement = "DayTitle") {
    world.Build([&](fd::Scene& s) {
      script = s.CreateObject("Ads")->AddComponent<MediationScript>();
      script->id_interstitial = placement;
    });
  }
};

TEST_F(MediationScriptTest, FirstFrameStartsTheServiceInOrderAndEventsAskForLoads) {
  Make();
  EXPECT_EQ(MediationScript::Instance.Get(), script) << "taken on creation";
  EXPECT_TRUE(ads->Take().empty()) << "nothing before the first frame";
  world.Step();
  EXPECT_EQ(ads->Take(), (Calls{"SelfCheck", "Initialise build key no user", "CreateInterstitial build unit"}));
  ASSERT_TRUE(script->interstitial);
  EXPECT_EQ(ads->onInitialised.listenerCount(), 1u);

  ads->onInitialised.Fire({});
  EXPECT_EQ(ads->Take(), Calls{"Load"});
  ads->ad->onLoaded.Fire({});
  EXPECT_TRUE(ads->Take().empty()) << "a loaded advertisement needs nothing";
  ads->ad->onDisplayed.Fire({});
  EXPECT_EQ(ads->Take(), Calls{"Load"}) << "each shown advertisement asks for the next";
  world.Step(10);
  EXPECT_TRUE(ads->Take().empty()) << "no polling";
}

TEST_F(MediationScriptTest, ShowLoadsFirstWhenNothingIsReadyAndAsksToShowEitherWay) {
  Make("Corridor");
  script->ShowInterstitial();  // before the first frame: there is no ad object to ask yet
  world.Step();
  // Drops the start-up calls together with anything the early ShowInterstitial caused; that call
  // only has to return.
  ads->Take();
  // ready is still false, so a Load comes between the question and the show, and the show does not
  // wait for it to finish.
  script->ShowInterstitial();
  EXPECT_EQ(ads->Take(), (Calls{"IsReady", "Load", "Show Corridor"}));
  ads->ready = true;
  script->ShowInterstitial();
  EXPECT_EQ(ads->Take(), (Calls{"IsReady", "Show Corridor"}));
  // ready stays true from above, so the single Load expected below comes from LoadAD and not from
  // the show.
  script->id_interstitial.clear();
  script->LoadAD();
  script->ShowInterstitial();
  EXPECT_EQ(ads->Take(), (Calls{"Load", "IsReady", "Show "})) << "an empty placement is passed as it is";
}

TEST_F(MediationScriptTest, TheNewestTakesTheInstanceAndADestroyedOneHearsNoEvents) {
  Make();
  MediationScript* first = script;
  MediationScript* second = nullptr;
  world.scene().CreateObject("More")->AddComponent<MediationScript>();
  // Takes the last one found to be the newer; the checks against Instance and first below would
  // expose a different order.
  second = world.scene().FindObjectsOfType<MediationScript>().back();
  EXPECT_EQ(MediationScript::Instance.Get(), second);
  // Both scripts subscribe on their first frame, hence two listeners.
  world.Step();
  EXPECT_EQ(ads->onInitialised.listenerCount(), 2u);
  ASSERT_NE(first, second);

  // A new scene: the old components go, and the service's event reaches nobody.
  world.Build([](fd::Scene&) {});
  EXPECT_FALSE(MediationScript::Instance);
  EXPECT_EQ(ads->onInitialised.listenerCount(), 0u);
  // Empties the log of the start-up calls, so that anything found after the event was caused by
  // it.
  ads->Take();
  ads->onInitialised.Fire({});
  EXPECT_TRUE(ads->Take().empty());
}

TEST(MediationScriptLocal, ADayTitleAdvertisementIsReadyInTimeShownAndReplaced) {
  fd::LocalAdService* local = nullptr;
  fd::test::TestWorld world([&](fd::Engine& e) {
    fd::LocalAdService::Options o;
    // The advertisement closes by itself on the next frame, so the test needs no input to end it.
    o.presentation = fd::LocalAdService::Presentation::CloseNextFrame;
    o.paint = false;
    local = e.AddModule(std::make_unique<fd::LocalAdService>(e, std::move(o)));
  });
  MediationScript* script = nullptr;
  world.Build([&](fd::Scene& s) { script = s.CreateObject("Ads")->AddComponent<MediationScript>(); });
  // The first advertisement comes 0.5 s after the first day title.
  world.RunFor(0.5f);
  ASSERT_TRUE(script->interstitial->IsReady());
  script->ShowInterstitial();
  EXPECT_TRUE(local->showing());
  world.Step();
  EXPECT_FALSE(local->showing());
  EXPECT_FALSE(script->interstitial->IsReady());
  world.Step(2);  // displayed, then the load it asked for
  EXPECT_TRUE(script->interstitial->IsReady());
  EXPECT_EQ(local->shownCount(), 1);
}

}  // namespace
