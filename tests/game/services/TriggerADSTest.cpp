// TriggerADS in a small physics scene: only the player's first entry shows an advertisement.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Reflection.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "services/MediationScript.h"
#include "services/RegisterServices.h"
#include "services/TriggerADS.h"
#include "tests/fixtures/physics/PhysicsFixtures.h"
#include "tests/game/services/RecordingAds.h"
#include "tests/support/TestWorld.h"

namespace {

using Calls = std::vector<std::string>;
using namespace fd::fixtures;

// Checks that a TriggerADS volume ignores the Wife, answers the player's first entry with one
// advertisement, and is destroyed 4 s later. The fixture sets the volume at the origin with the
// player and the Wife 6 units away on opposite sides; the test moves them in and out by position
// and steps the world so that physics notices. The ad calls are read from the recorder.
class TriggerADSTest : public testing::Test {
 protected:
  fd::test::RecordingAds* ads = nullptr;
  fd::test::TestWorld world{[this](fd::Engine& e) {
                              fd::InstallPhysics(e);
                              ads = e.AddModule(std::make_unique<fd::test::RecordingAds>());
                            },
                            0.02f};
  fd::SceneObject* volume = nullptr;
  TriggerADS* trigger = nullptr;
  fd::CharacterCapsule* player = nullptr;
  fd::SceneObject* wife = nullptr;

  void SetUp() override {
    RegisterServicesComponents(fd::Types());
    world.Build([&](fd::Scene& s) {
      Floor(s, {0, 0, 0}, {30, 1, 30});
      s.CreateObject("Ads")->AddComponent<MediationScript>()->id_interstitial = "Corridor";
      volume = Volume(s, "AdVolume", {0, 1, 0}, {2, 2, 2});
      trigger = volume->AddComponent<TriggerADS>();
      player = Player(s, {-6, 0, 0});
      wife = Box(s, "Wife", {6, 1, 0}, {0.5f, 1.8f, 0.5f}, "Wife");
      // Kinematic, so that gravity and collisions leave her where SetPosition puts her.
      wife->AddComponent<fd::Rigidbody>()->isKinematic = true;
    });
    // The script creates its ad object on this first frame; the calls it makes are then dropped,
    // so the test sees only what an entry causes.
    world.Step();
    ads->Take();
  }
};

TEST_F(TriggerADSTest, OnlyThePlayersFirstEntryShowsOneAdvertisementThenTheVolumeGoes) {
  // The volume is destroyed during the test. A handle turns false then, where the raw pointer
  // would dangle.
  fd::Handle<fd::SceneObject> handle(volume);
  // Someone else walking in leaves the volume armed.
  wife->SetPosition({0, 1, 0});
  world.Step(3);
  wife->SetPosition({6, 1, 0});
  world.Step(3);
  EXPECT_TRUE(ads->Take().empty());
  EXPECT_TRUE(trigger->canCheck);

  player->gameObject().SetPosition({0, 0, 0});
  world.Step(2);
  EXPECT_FALSE(trigger->canCheck);
  // The first Load precedes the show; ShowInterstitial then asks IsReady, gets false, loads again
  // and shows.
  EXPECT_EQ(ads->Take(), (Calls{"Load", "IsReady", "Load", "Show Corridor"}));

  // Out and in again within the 4 s: nothing more.
  player->gameObject().SetPosition({-6, 0, 0});
  world.Step(3);
  player->gameObject().SetPosition({0, 0, 0});
  world.Step(3);
  EXPECT_TRUE(ads->Take().empty());
  world.RunFor(3.5f);
  EXPECT_TRUE(handle) << "still there just before 4 s";
  world.RunFor(0.5f);
  EXPECT_FALSE(handle) << "gone 4 s after the entry";
}

}  // namespace
