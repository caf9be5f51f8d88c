// The local ad provider: its events in the order a real service sends them, honest readiness,
// the card that suspends the game until the player closes it, and the headless and off paths.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/input/InputDevices.h"
#include "platform/input/Pointer.h"
#include "platform/services/AdSettings.h"
#include "platform/services/Ads.h"
#include "platform/services/LocalAdService.h"
#include "tests/support/TestWorld.h"

namespace fd {
namespace {

constexpr const char* kKey = "0a1b2c3d4";
constexpr const char* kUnit = "fivedaystest0001";

// Counts its frames and the steps of a sequence that waits 0.1 s between steps.
class Ticker : public Component {
 public:
  int updates = 0, steps = 0;
  void Start() override { StartSequence(Count()); }
  void Update() override { ++updates; }

 private:
  // The count goes up before each wait, so a steps value that stands still shows that Wait is
  // getting no game time.
  Sequence Count() {
    for (;;) {
      ++steps;
      co_await Wait(0.1f);
    }
  }
};

// Members are destroyed in reverse order: the subscriptions first, then ad, events and world, and
// now last. The ad object and its listeners are therefore gone before the engine that owns the
// service, and the value read by realClock outlives them all. The pointers ads and ticker own
// nothing and hold only until the next Make.
class LocalAds : public ::testing::Test {
 protected:
  double now = 100.0;  // the provider's real clock, stepped by hand
  LocalAdService* ads = nullptr;
  std::unique_ptr<test::TestWorld> world;
  std::vector<std::string> events;
  std::unique_ptr<InterstitialAd> ad;
  AdSubscription onInit, onLoaded, onDisplayed;
  Ticker* ticker = nullptr;

  // Builds a new engine, service, ad object and listeners, and may be called again within one
  // test, as the loop over the close inputs does. It subscribes before anything is initialised or
  // loaded, so no event is missed. Entries already in events are kept.
  void Make(LocalAdService::Presentation presentation) {
    ad.reset();
    world.reset();  // one engine at a time: a world owns the process-wide clock and home
    world = std::make_unique<test::TestWorld>([&](Engine& e) {
      e.AddModule(std::make_unique<InputDevices>(false));
      LocalAdService::Options o;
      o.presentation = presentation;
      // With no picture to paint, a load is finished by the next frame, which MakeReady relies on
      // with its single Step after Load.
      o.paint = false;
      // The wait before a card can be closed is measured on now, so it passes only as Step moves
      // it, even while the engine is suspended.
      o.realClock = [this] { return now; };
      ads = e.AddModule(std::make_unique<LocalAdService>(e, std::move(o)));
    });
    world->Build([&](Scene& s) { ticker = s.CreateObject("Ticker")->AddComponent<Ticker>(); });
    onInit = ads->onInitialised.Subscribe([this](const AdConfiguration&) { events.push_back("initialised"); });
    ad = ads->CreateInterstitial(kUnit);
    onLoaded = ad->onLoaded.Subscribe([this](const AdInfo& i) { events.push_back("loaded " + i.creative); });
    onDisplayed = ad->onDisplayed.Subscribe([this](const AdInfo& i) { events.push_back("displayed " + i.creative + " at " + i.placement); });
  }
  // A card loaded and ready to show.
  void MakeReady(LocalAdService::Presentation presentation) {
    // Each request needs a frame after it: the first brings the service up, without which Load is
    // dropped, and the second finishes the load.
    Make(presentation);
    ads->Initialise(kKey, std::nullopt);
    Step();
    ad->Load();
    Step();
    ASSERT_TRUE(ad->IsReady());
  }
  // One frame, with the real clock moving on by a sixtieth of a second.
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      // Time moves before the frame runs, so the frame sees the new value. Thirty steps make half
      // a second and sixty make one, give or take rounding.
      now += 1.0 / 60.0;
      world->Step();
    }
  }
  VirtualDevices& input() { return InputDevices::Get()->virtualDevices(); }
};

TEST_F(LocalAds, EventsComeOnLaterFramesInTheOrderOfTheRequests) {
  Make(LocalAdService::Presentation::CloseNextFrame);
  ad->Load();  // before initialisation: the service is not up, nothing loads
  ads->Initialise(kKey, std::nullopt);
  EXPECT_TRUE(events.empty()) << "no event inside the call that asks";
  Step(3);
  EXPECT_EQ(events, std::vector<std::string>{"initialised"});
  EXPECT_FALSE(ad->IsReady()) << "the early load was not kept";

  ad->Load();
  EXPECT_FALSE(ad->IsReady());
  Step();
  ASSERT_TRUE(ad->IsReady());
  ad->Load();  // loaded already: nothing new
  Step(2);
  EXPECT_EQ(events, (std::vector<std::string>{"initialised", "loaded lit-window"}));

  // Show takes effect inside the call: the advertisement is spent and the card is up. Only the
  // displayed event waits for the next frame.
  ad->Show("Corridor");
  EXPECT_FALSE(ad->IsReady()) << "a shown advertisement is spent";
  EXPECT_TRUE(ads->showing());
  Step();
  EXPECT_EQ(events.back(), "displayed lit-window at Corridor");
  ad->Load();
  Step();
  EXPECT_EQ(events.back(), "loaded corridor") << "the next load brings the next card";
}

TEST_F(LocalAds, ShowWithNothingReadyDoesNothing) {
  Make(LocalAdService::Presentation::Cards);
  ads->Initialise(kKey, std::nullopt);
  Step();
  ad->Load();
  ad->Show("Day");  // the load has not finished yet
  EXPECT_FALSE(ads->showing());
  EXPECT_FALSE(world->engine().suspended());
  // The refused Show neither cancels the load nor is remembered: over these frames the load
  // finishes and reports, yet no card comes up.
  Step(3);
  EXPECT_EQ(events, (std::vector<std::string>{"initialised", "loaded lit-window"}));
  EXPECT_EQ(ads->shownCount(), 0);
}

TEST_F(LocalAds, ACardStopsGameTimeUntilThePlayerClosesItAfterOneSecond) {
  MakeReady(LocalAdService::Presentation::Cards);
  // Hidden and locked is the opposite of what the card needs, so both the change on Show and the
  // return on closing can be seen.
  SetPointer(false, true);  // the game's look mode
  float time = GameClock().time();
  int updates = ticker->updates, steps = ticker->steps;
  ad->Show("Day");
  ASSERT_TRUE(world->engine().suspended());
  EXPECT_TRUE(PointerVisible() && !PointerLocked()) << "a pointer to close the card with";

  // Half a second in: every way of closing is refused, and no game time has passed.
  Step(30);
  // All four inputs are down together in frame 31, about 0.52 s after Show.
  input().PressKey(Key::Escape);
  input().PressMouseButton(MouseButton::Left);
  input().PressButton(GamepadButton::East);
  input().TouchDown(1, {200, 200});
  Step();
  EXPECT_TRUE(ads->showing());
  EXPECT_FALSE(ads->closable());
  input().ReleaseAll();
  Step(20);
  EXPECT_EQ(GameClock().time(), time);
  EXPECT_EQ(ticker->updates, updates);
  EXPECT_EQ(ticker->steps, steps);

  // Past the second, a key held since before does not close it; a new press does.
  input().PressKey(Key::Escape);
  // Escape went down after 51 frames, at 0.85 s, and stays down to frame 71, about 1.18 s, so the
  // second runs out while the key is held.
  Step(20);
  EXPECT_TRUE(ads->closable());
  EXPECT_TRUE(ads->showing()) << "held, not pressed";
  input().ReleaseKey(Key::Escape);
  Step();
  input().PressKey(Key::Escape);
  Step();
  EXPECT_FALSE(ads->showing());
  EXPECT_FALSE(world->engine().suspended());
  EXPECT_TRUE(!PointerVisible() && PointerLocked()) << "the game's pointer is back";
  SetPointer(true, false);
  Step(10);
  EXPECT_GT(GameClock().time(), time);
  // Exactly ten: the frame that closed the card ran no Update, and each frame after it ran one.
  EXPECT_EQ(ticker->updates, updates + 10);
}

TEST_F(LocalAds, EachCloseInputWorksOnceTheSecondIsOver) {
  struct Case {
    const char* name;
    std::function<void(VirtualDevices&)> press;
  };
  const std::vector<Case> cases{
      {"click", [](VirtualDevices& v) { v.PressMouseButton(MouseButton::Left); }},
      {"tap", [](VirtualDevices& v) { v.TouchDown(7, {100, 100}); }},
      {"Escape", [](VirtualDevices& v) { v.PressKey(Key::Escape); }},
      {"gamepad east", [](VirtualDevices& v) { v.PressButton(GamepadButton::East); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeReady(LocalAdService::Presentation::Cards);
    ad->Show("Day");
    // 61 frames are about 1.017 s. Sixty would land right on the limit, where adding 1/60 again
    // and again can fall just short. The card must still be up here, since time alone does not
    // close it.
    Step(61);
    ASSERT_TRUE(ads->showing());
    c.press(input());
    Step();
    EXPECT_FALSE(ads->showing());
    input().ReleaseAll();
  }
}

TEST_F(LocalAds, HeadlessCardClosesOnTheNextFrameAndCostsThatFrameOnly) {
  MakeReady(LocalAdService::Presentation::CloseNextFrame);
  int frames = GameClock().frameCount();
  ad->Show("Day");
  EXPECT_TRUE(world->engine().suspended());
  // The suspension ends within this frame, but game frames start again only with the next one, so
  // frameCount stays put here.
  Step();
  EXPECT_FALSE(ads->showing());
  EXPECT_FALSE(world->engine().suspended());
  EXPECT_EQ(GameClock().frameCount(), frames) << "the covered frame ran no game";
  Step();
  EXPECT_EQ(GameClock().frameCount(), frames + 1);
  EXPECT_EQ(ads->shownCount(), 1);
}

TEST_F(LocalAds, AnAdObjectDestroyedWithEventsPendingOrInsideOneHearsNothing) {
  MakeReady(LocalAdService::Presentation::CloseNextFrame);
  ad->Show("Day");
  events.clear();
  ad.reset();  // its displayed event is still queued
  Step(2);
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(world->engine().suspended()) << "the card still closes";

  // Destroyed by its own listener (a scene torn down from an event handler).
  ad = ads->CreateInterstitial(kUnit);
  int later = 0;
  // This resets the very object whose event is being delivered, so delivery must neither touch it
  // again nor go on to second. Both subscriptions outlive the ad and are released after it.
  AdSubscription first = ad->onLoaded.Subscribe([this](const AdInfo&) { ad.reset(); });
  AdSubscription second = ad->onLoaded.Subscribe([&](const AdInfo&) { ++later; });
  ad->Load();
  Step(2);
  EXPECT_FALSE(ad);
  EXPECT_EQ(later, 0) << "a listener dropped with the event is not called";
}

TEST(AdsInstall, OffInstallsNothingAndShowRequestsFindNothingReady) {
  // The false switches ads off. No module is registered, yet Ads() still returns an object that
  // takes the calls below and raises no event.
  test::TestWorld world([](Engine& e) { InstallAds(e, false, true); });
  world.Build([](Scene&) {});
  AdMediation& ads = Ads();
  EXPECT_EQ(world.engine().Module<AdMediation>(), nullptr);
  int events = 0;
  AdSubscription s = ads.onInitialised.Subscribe([&](const AdConfiguration&) { ++events; });
  ads.Initialise(kKey, std::nullopt);
  auto ad = ads.CreateInterstitial(kUnit);
  AdSubscription l = ad->onLoaded.Subscribe([&](const AdInfo&) { ++events; });
  world.Step();
  ad->Load();
  world.Step(5);
  EXPECT_FALSE(ad->IsReady());
  ad->Show("Day");
  world.Step();
  EXPECT_FALSE(world.engine().suspended());
  EXPECT_EQ(events, 0);
}

TEST(AdsInstall, OnInstallsTheHeadlessProviderWhenTheBuildSettingsAreSound) {
  test::TestWorld world([](Engine& e) { InstallAds(e, true, true); });
  auto* local = dynamic_cast<LocalAdService*>(world.engine().Module<AdMediation>());
  // Whether ads turn on depends on the settings of this build, so either outcome is accepted as
  // long as it agrees with CheckAdSettings.
  if (!CheckAdSettings(BuildAdSettings()).empty()) {
    EXPECT_EQ(local, nullptr) << "a malformed build setting turns ads off";
    return;
  }
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(local->options().presentation, LocalAdService::Presentation::CloseNextFrame);
  EXPECT_FALSE(local->options().paint);
}

TEST(AdSettings, FormatsAreCheckedAndProblemsNeverQuoteTheValue) {
  struct Case {
    std::string key, unit;
    bool keyOk, unitOk;
  };
  // Several bad values have the right length, so only the check of their characters can catch
  // them: the quoted key is seven digits and two quotes, nine in all, and the unit ending in NUL
  // is sixteen. That unit is given an explicit length because a plain literal would end at the
  // NUL.
  const std::vector<Case> cases{
      {"0a1b2c3d4", "fivedayslocal001", true, true},
      {"0A1B2C3D4", "fivedayslocal001", false, true},   // uppercase
      {"0a1b2c3d", "fivedayslocal001", false, true},    // 8 digits
      {"0a1b2c3d4e", "fivedayslocal001", false, true},  // 10 digits
      {"0a1b2c3g4", "fivedayslocal001", false, true},   // g is not hexadecimal
      {"", "", false, false},
      {"0a1b2c3d4", "FiveDaysLocal001", true, false},
      {"0a1b2c3d4", "fivedayslocal01", true, false},    // 15
      {"0a1b2c3d4", "fivedays-local01", true, false},
      {"0a1b2c3d4", std::string("fivedayslocal00\0", 16), true, false},
      {"\"0a1b2c3\"", "fivedayslocal001", false, true},  // quoted in the cache by mistake
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases.data()));
    EXPECT_EQ(IsAppKeyFormat(c.key), c.keyOk);
    EXPECT_EQ(IsAdUnitIdFormat(c.unit), c.unitOk);
    std::string problem = CheckAdSettings({c.key, c.unit});
    EXPECT_EQ(problem.empty(), c.keyOk && c.unitOk);
    // Each variable is named exactly when its own value is bad, so the empty pair must bring both
    // names into one message.
    EXPECT_EQ(problem.find("FIVEDAYS_AD_APP_KEY") != std::string::npos, !c.keyOk);
    EXPECT_EQ(problem.find("FIVEDAYS_AD_UNIT_ID") != std::string::npos, !c.unitOk);
    // A search for an empty string succeeds in any text, so empty values are left out.
    if (!c.key.empty()) {
      EXPECT_EQ(problem.find(c.key), std::string::npos);
    }
    if (!c.unit.empty()) {
      EXPECT_EQ(problem.find(c.unit), std::string::npos);
    }
  }
}

TEST(AdSettings, AMalformedKeyIsRefusedAtInitialisationWithoutReachingTheLog) {
  test::TestWorld world([](Engine& e) {
    LocalAdService::Options o;
    o.presentation = LocalAdService::Presentation::CloseNextFrame;
    o.paint = false;
    e.AddModule(std::make_unique<LocalAdService>(e, std::move(o)));
  });
  world.Build([](Scene&) {});
  std::string file = (world.home() / "ads.log").string();
  ASSERT_TRUE(log::OpenFile(file));
  const std::string secret = "c0ffee00ZZ";
  int inits = 0;
  AdSubscription s = Ads().onInitialised.Subscribe([&](const AdConfiguration&) { ++inits; });
  int warnings = log::WarningCount();
  Ads().Initialise(secret, std::nullopt);
  world.Step(3);
  // Closed before it is read, so that buffered lines are in the file.
  log::CloseFile();
  EXPECT_EQ(inits, 0);
  EXPECT_EQ(log::WarningCount(), warnings + 1);
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  // This proves the refusal did reach the log; without it an empty file would pass the next check.
  EXPECT_NE(text.str().find("malformed"), std::string::npos);
  EXPECT_EQ(text.str().find(secret), std::string::npos);
}

}  // namespace
}  // namespace fd
