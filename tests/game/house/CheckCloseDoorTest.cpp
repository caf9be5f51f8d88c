// The door-shutting volume and the bell: a leaf edge entering the volume sounds once armed, a
// second after the first frame; the bell rings 0.2 s later only when its ornament is on. Then
// the same in the real house, with a room door shut through the use press.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>

#include "house/CheckCloseDoor.h"
#include "house/DoorScript.h"
#include "house/EnfeitePortaNatalSino.h"
#include "names/Names.h"
#include "platform/core/Layers.h"
#include "platform/input/InputDevices.h"
#include "player/PlayerController.h"
#include "tests/fixtures/physics/PhysicsFixtures.h"
#include "tests/game/house/HouseTestKit.h"
#include "tests/support/GameWorld.h"

using fd::SceneObject;
using fd::Vec3;

namespace {

struct ShutWorld : ::testing::Test {
  fd::test::TestWorld world{house_test::InstallHouseWorld};
  CheckCloseDoor* check = nullptr;
  EnfeitePortaNatalSino* bell = nullptr;
  SceneObject* edge = nullptr;
  SceneObject* walker = nullptr;

  // A volume at the origin, a leaf edge 2 units off, a capsule-sized body on the player's layer.
  void Make(bool withBell, bool bellOn) {
    world.Build([&](fd::Scene& s) {
      SceneObject* v = fd::fixtures::Volume(s, "CheckCloseDoor", {0, 1, 0}, {0.3f, 1.6f, 0.3f});
      house_test::AddSound(v);
      check = v->AddComponent<CheckCloseDoor>();
      if (withBell) {
        SceneObject* b = s.CreateObject("Bell");
        house_test::AddSound(b);
        bell = b->AddComponent<EnfeitePortaNatalSino>();
        check->enfeitePortaNatalSino = bell;
        b->SetActive(bellOn);
      }
      edge = fd::fixtures::Box(s, "Edge", {2, 1, 0}, {0.04f, 1.9f, 0.04f}, "Untagged",
                               fd::Layers::NameToLayer(fd::names::layer::kCloseDoorBorder));
      walker = fd::fixtures::Box(s, "Walker", {-2, 1, 0}, {0.4f, 1.8f, 0.4f}, "Player", fd::names::layer::kPlayerIndex);
    });
    world.Step();
  }
  bool shutSounds() const { return check->sound->isPlaying(); }
  void Enter(SceneObject* o) {
    o->SetPosition({0, 1, 0});
    world.Step(2);
  }
  void Leave(SceneObject* o, float x) {
    o->SetPosition({x, 1, 0});
    world.RunFor(0.7f);  // past the end of the short clip
  }
};

}  // namespace

TEST_F(ShutWorld, AnEdgeEnteringInTheFirstSecondIsSilentLaterEveryShutSounds) {
  Make(false, false);
  EXPECT_EQ(check->sound->spatialBlend, 1.0f);
  EXPECT_FLOAT_EQ(check->sound->minDistance, 0.78f);
  EXPECT_FLOAT_EQ(check->sound->maxDistance, 1.4f);
  Enter(edge);
  EXPECT_FALSE(check->canCheck);
  EXPECT_FALSE(shutSounds()) << "not armed yet";
  Leave(edge, 2);
  world.RunFor(0.5f);
  ASSERT_TRUE(check->canCheck);
  for (int shut = 0; shut < 3; ++shut) {
    SCOPED_TRACE(shut);
    Enter(edge);
    EXPECT_TRUE(shutSounds()) << "every shutting sounds, no cool-down";
    Leave(edge, 2);
    EXPECT_FALSE(shutSounds());
  }
}

TEST_F(ShutWorld, AColliderOnAnyOtherLayerDoesNothing) {
  Make(true, true);
  world.RunFor(1.1f);
  Enter(walker);
  EXPECT_FALSE(shutSounds());
  EXPECT_FALSE(bell->audioSource->isPlaying());
}

TEST_F(ShutWorld, TheBellRingsAFifthOfASecondLaterOnlyWithItsOrnamentOn) {
  struct Case {
    const char* what;
    bool withBell, bellOn, rings;
  } cases[] = {{"ornament on", true, true, true}, {"ornament off", true, false, false}, {"no ornament", false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Make(c.withBell, c.bellOn);
    world.RunFor(1.1f);
    Enter(edge);
    EXPECT_TRUE(shutSounds()) << "the shutting sound plays either way";
    if (!c.withBell) continue;
    // An ornament that is off never had a first frame; read its sound source directly.
    fd::SoundSource* ring = bell->gameObject().GetComponent<fd::SoundSource>();
    EXPECT_EQ(ring->isPlaying(), c.rings) << "playing or waiting its 0.2 s";
    if (c.rings) {
      EXPECT_LT(ring->time(), 0.01f) << "still waiting";
      world.RunFor(0.25f);
      EXPECT_GT(ring->time(), 0.01f) << "ringing";
      EXPECT_EQ(ring->spatialBlend, 1.0f);
      EXPECT_FLOAT_EQ(ring->minDistance, 1.2f);
      EXPECT_FLOAT_EQ(ring->maxDistance, 1.83f);
    }
  }
}

// The bedroom door starts shut with its edge inside its volume: silent. Opened and shut again
// with the use press, it sounds.
TEST(HouseDoorShut, ARoomDoorShutWithTheUsePressSounds) {
  auto world = fd::test::MakeGameWorld();
  std::string error;
  SceneObject* player = fd::test::LoadHouseAndWake(*world, &error);
  ASSERT_NE(player, nullptr) << error;
  world->Step();
  world->scene().Find("Wife")->SetActive(false);
  auto byId = [&](std::string_view id) {
    SceneObject* found = nullptr;
    world->scene().ForEachObject([&](SceneObject& o) {
      if (!found && o.fileId() == id) found = &o;
    });
    return found;
  };
  // Every shut room door's edge lies in its volume, so each one's shutting is heard.
  for (const char* kind : {"Bedroom", "Bathroom", "Study", "Living", "Kitchen", "Garage"}) {
    SCOPED_TRACE(kind);
    std::string lower = std::string(1, static_cast<char>(std::tolower(kind[0]))) + (kind + 1);
    SceneObject* door = byId(lower + "Door");
    SceneObject* volume = byId(std::string("checkClose") + kind);
    ASSERT_TRUE(door && volume);
    SceneObject* edge = door->FindChild("Edge");
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->layer(), fd::Layers::NameToLayer(fd::names::layer::kCloseDoorBorder));
    Vec3 local = volume->InverseTransformPoint(edge->position());
    EXPECT_LT(std::abs(local.x), 0.12f);
    EXPECT_LT(std::abs(local.z), 0.15f);
  }
  CheckCloseDoor* check = byId("checkCloseBedroom")->GetComponent<CheckCloseDoor>();
  ASSERT_NE(check, nullptr);
  EXPECT_TRUE(check->canCheck);
  EXPECT_FALSE(check->sound->isPlaying()) << "the door was shut at the start: no sound";
  DoorScript* door = world->scene().Find("BedroomDoor")->GetComponent<DoorScript>();
  ASSERT_NE(door, nullptr);

  // Stand before the door and face it (yaw 180 looks along -Z, where the door is).
  PlayerController* pc = player->GetComponent<PlayerController>();
  player->SetPosition({3.5f, 0.87f, 11.6f});
  fd::VirtualDevices& v = fd::InputDevices::Get()->virtualDevices();
  const float perPixel = pc->cameraSettings.Sensitivity * pc->cameraSettings.MultiSensi / 60.0f;
  v.MoveMouse({(180.0f - pc->cameraSettings.MouseX) / perPixel, pc->cameraSettings.MouseY / perPixel});
  world->Step(5);
  auto use = [&] {
    v.PressKey(fd::Key::Space);
    world->Step();
    v.ReleaseKey(fd::Key::Space);
  };
  use();
  world->RunFor(2.0f);
  ASSERT_TRUE(door->isOpen);
  EXPECT_FALSE(check->sound->isPlaying()) << "opening is silent";
  // The open leaf lies along the bedroom's wall; face it from beyond its swing.
  player->SetPosition({4.6f, 0.87f, 10.7f});
  v.MoveMouse({(-90.0f - pc->cameraSettings.MouseX) / perPixel, 0});
  world->Step(5);
  use();
  bool sounded = false;
  for (int i = 0; i < 180 && !sounded; ++i) {
    world->Step();
    sounded = check->sound->isPlaying();
  }
  EXPECT_FALSE(door->isOpen);
  EXPECT_TRUE(sounded) << "the shut sounds";
}
