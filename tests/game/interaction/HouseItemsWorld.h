#pragma once
// The real house, headless, with the player in control and the Wife standing still in the
// garage's far corner; helpers that stand, turn and press through the virtual devices.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <string_view>

#include "interaction/InteractiveScript.h"
#include "interaction/PickupItem.h"
#include "names/Names.h"
#include "platform/input/InputDevices.h"
#include "player/PlayerController.h"
#include "tests/support/GameWorld.h"
#include "wife/WifeIA.h"

namespace items_test {

using namespace fd;

inline const char* const kItemIds[] = {"itemGear",     "itemScrewdriver", "itemFrontDoorKey", "itemCrowbar",
                                "itemBoltCutter", "itemFuse",      "itemJack",         "itemWheel",
                                "itemCarKey",   "itemCup",         "itemVase"};

inline SceneObject* ById(Scene& s, std::string_view id) {
  SceneObject* found = nullptr;
  s.ForEachObject([&](SceneObject& o) {
    if (!found && o.fileId() == id) found = &o;
  });
  return found;
}

class HouseItemsWorld : public testing::Test {
 protected:
  void SetUp() override { Load(); }
  void TearDown() override {
    PlayerController::isHidding = false;
    PlayerController::canMove = true;
  }
  void Load() {
    world = test::MakeGameWorld();
    std::string error;
    player = test::LoadHouseAndWake(*world, &error);
    ASSERT_NE(player, nullptr) << error;
    world->Step();
    pc = player->GetComponent<PlayerController>();
    ray = player->GetComponent<InteractiveScript>();
    wife = WifeIA::instance.Get();
    ASSERT_NE(wife, nullptr);
    // Out of the way in the garage's far corner, and still: these tests call her themselves.
    wife->agent->Warp({24.0f, 0, 17.0f});
    wife->SetTarget(nullptr);
    wife->gameObject().SetActive(false);
  }
  Scene& scene() { return world->scene(); }
  VirtualDevices& keys() { return InputDevices::Get()->virtualDevices(); }
  PickupItem* Item(std::string_view id) {
    SceneObject* o = ById(scene(), id);
    return o ? o->GetComponent<PickupItem>() : nullptr;
  }
  // Puts the player's feet at (x, z), turned to yaw and pitch (degrees, negative looks down).
  void Stand(float x, float z, float yaw, float pitch) {
    player->SetPosition({x, 0.87f, z});
    Turn(yaw, pitch);
  }
  // Turns the view with the virtual mouse: one frame's motion, then the gear eases after it.
  void Turn(float yaw, float pitch) {
    const CameraSettings& c = pc->cameraSettings;
    float perPixel = c.Sensitivity * c.MultiSensi / 60.0f;
    keys().MoveMouse({(yaw - c.MouseX) / perPixel, -(pitch - c.MouseY) / perPixel});
    world->Step(20);
  }
  // Looks from where the player stands at a world point.
  void LookAt(Vec3 p) {
    Vec3 eye = pc->cameraSettings.CameraTransform->position();
    Vec3 d = p - eye;
    float yaw = std::atan2(d.x, d.z) * 57.29578f;
    float pitch = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * 57.29578f;
    Turn(yaw, pitch);
  }
  void Press(Key k) {
    keys().PressKey(k);
    world->Step();
    keys().ReleaseKey(k);
    world->Step();
  }
  // Goes to (x, z) and takes the item with E.
  PickupItem* Take(std::string_view id, float x, float z) {
    PickupItem* item = Item(id);
    if (!item) return nullptr;
    Stand(x, z, 0, 0);
    LookAt(item->gameObject().position());
    Press(Key::E);
    return item;
  }
  SceneObject* dropButton() { return ById(scene(), "dropButton"); }

  std::unique_ptr<test::TestWorld> world;
  SceneObject* player = nullptr;
  PlayerController* pc = nullptr;
  InteractiveScript* ray = nullptr;
  WifeIA* wife = nullptr;
};

}  // namespace items_test
