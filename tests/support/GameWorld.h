#pragma once
// The whole game, headless: every component type registered, every service installed, the
// menu and the house at their build indices. For tests, benchmarks and the soak.
#include <memory>
#include <string>

#include "tests/support/TestWorld.h"

namespace fd::test {

/// A headless world with the game's registrations, services and scenes, stepping frames of
/// frameTime seconds.
std::unique_ptr<TestWorld> MakeGameWorld(float frameTime = 1.0f / 60.0f);
/// Loads the house and runs the wake-up intro until the player has control; returns the
/// player, or null with the reason in error.
SceneObject* LoadHouseAndWake(TestWorld& world, std::string* error = nullptr);

}  // namespace fd::test
