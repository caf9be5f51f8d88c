#pragma once
// A small scene for the difficulty and trap components: the Wife's two components on an
// inactive object, "Noises" and the hard floor, a trap spawner with its points, template and
// container under one parent, and the trap overlay. The whole game's registrations.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "names/Names.h"
#include "platform/core/Scene.h"
#include "platform/core/SettingsStore.h"
#include "player/PlayerController.h"
#include "tests/support/GameWorld.h"

namespace hazards_test {

/// Rows: level 0, 1, 2 (patrol, chase, pause, lose sight).
inline const char* kLevelRows = R"([
    {"followSpeed": 1.1, "followPlayerSpeed": 2.2, "timeStopped": 4, "timeStoppFollow": 2},
    {"followSpeed": 1.4, "followPlayerSpeed": 2.8, "timeStopped": 3, "timeStoppFollow": 3},
    {"followSpeed": 1.8, "followPlayerSpeed": 3.4, "timeStopped": 2, "timeStoppFollow": 5}])";

/// The scene, with points trap points laid out 2 apart along x.
inline std::string HazardsScene(int points) {
  std::string kids;
  for (int i = 0; i < points; ++i) {
    if (i) kids += ",";
    kids += R"({"name": "P", "position": [)" + std::to_string(2 * i) + R"(, 0.5, 3]})";
  }
  return std::string(R"({"objects": [
    {"id": "wife", "name": "Wife", "active": false, "components": [
        {"type": "WifeIA", "followSpeed": 9, "followPlayerSpeed": 9, "timeStopped": 9},
        {"type": "ViewWife", "timerStoppFollow": 9}]},
    {"id": "noises", "name": "Noises"},
    {"id": "hard", "name": "hardFloorNoise"},
    {"id": "ui", "name": "UI", "components": [{"type": "Canvas"}], "children": [
        {"id": "overlay", "name": "TrapOverlay", "active": false, "components": [{"type": "RectTransform"}], "children": [
            {"id": "bar", "name": "Bar", "components": [{"type": "RectTransform"},
                {"type": "Image", "fillMethod": "Horizontal"}]}]},
        {"id": "release", "name": "Release", "active": false, "components": [{"type": "RectTransform"},
            {"type": "Image"}, {"type": "Button"}]}]},
    {"id": "hazards", "name": "Hazards", "children": [
        {"id": "template", "name": "Trap", "tag": "Trap", "position": [0, -3, 0], "components": [
            {"type": "BoxCollider", "size": [0.8, 0.2, 0.8]},
            {"type": "SoundSource"},
            {"type": "TrapScript", "UITrapedObject": "overlay", "imageBarra": "bar", "btnRelease": "release"}]},
        {"id": "container", "name": "Traps", "position": [1, 0, -1], "rotation": [0, 30, 0]},
        {"id": "spawner", "name": "Spawner", "components": [
            {"type": "SpawnerTraps", "TrapObject": "template", "containerTraps": "container"}],
         "children": [)") + kids + R"(]}]},
    {"id": "level", "name": "Level", "components": [
        {"type": "LevelController", "wifeIA": "wife", "viewWife": "wife", "spawnerTraps": "spawner",
         "hardFloorNoise": "hard", "levels": )" + kLevelRows + R"(}]}]})";
}

class HazardsWorld : public testing::Test {
 protected:
  void SetUp() override {
    world = fd::test::MakeGameWorld();
    fd::Settings().DeleteAll();
  }
  void TearDown() override {
    fd::Settings().DeleteAll();
    PlayerController::canMove = true;
  }
  /// Stores level (or nothing when absent) and loads the scene.
  void Load(int points, const float* level) {
    fd::Settings().DeleteAll();
    if (level) fd::Settings().SetFloat(fd::names::key::kLevel, *level);
    std::string error;
    ASSERT_TRUE(world->LoadText(HazardsScene(points), &error)) << error;
  }
  fd::Scene& scene() { return world->scene(); }
  std::unique_ptr<fd::test::TestWorld> world;
};

}  // namespace hazards_test
