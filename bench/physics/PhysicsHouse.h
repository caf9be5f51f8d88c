#pragma once
// The house fixture with its physics settled: every item has come to rest and fallen asleep.
#include "tests/fixtures/nav/HouseFixture.h"
#include "tests/support/TestWorld.h"

namespace fd::bench {

struct PhysicsHouse {
  test::TestWorld world{[](Engine& e) {
                          InstallPhysics(e);
                          InstallNav(e);
                        },
                        0.02f};
  fixtures::HouseFixture house;
  PhysicsWorld* physics = nullptr;

  PhysicsHouse() {
    world.Build([&](Scene& s) { house = fixtures::BuildHouse(s); });
    physics = world.scene().System<PhysicsWorld>();
    for (int i = 0; i < 400; ++i) physics->FixedStep(0.02f);
  }
  int sleeping() const {
    int n = 0;
    for (SceneObject* it : house.items) n += it->GetComponent<Rigidbody>()->IsSleeping();
    return n;
  }
  void WakeAll() {
    for (SceneObject* it : house.items) it->GetComponent<Rigidbody>()->WakeUp();
  }
  // The player controller's frame: a walk, then the walk again with a fall. Walks a square.
  void PlayerFrame(int frame) {
    static const Vec3 dirs[4] = {{1, 0, 0}, {0, 0, -1}, {-1, 0, 0}, {0, 0, 1}};
    Vec3 walk = dirs[(frame / 30) % 4] * 2.0f;
    house.player->Move(walk * 0.02f);
    house.player->Move((walk - Vec3{0, 10, 0}) * 0.02f);
  }
  // Across the house from the first room, at eye height.
  bool Ray() {
    RaycastHit hit;
    return physics->Raycast(house.roomCentres[0] + Vec3{0, 1.6f, 0}, {1, 0, 0.7f}, 40, Layers::kDefaultRaycastMask, hit);
  }
};

}  // namespace fd::bench
