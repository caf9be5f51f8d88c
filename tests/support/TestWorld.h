#pragma once
// A headless engine for tests: steps frames at a fixed time, never sleeps, keeps every file
// of the game under a temporary home folder.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Clock.h"
#include "platform/core/Engine.h"

namespace fd::test {

class TestWorld {
 public:
  /// install adds the systems and modules a test needs (physics, navigation ...).
  explicit TestWorld(std::function<void(Engine&)> install = {}, float frameTime = 1.0f / 60.0f);
  ~TestWorld();

  Engine& engine() { return *engine_; }
  Scene& scene() { return *engine_->activeScene(); }
  const std::filesystem::path& home() const { return home_; }

  /// A new empty scene with every system attached; fill it, then Activate().
  std::unique_ptr<Scene> NewScene(int index = -1) { return engine_->NewScene(index); }
  /// Makes the scene active (Awake and OnEnable of everything in it).
  Scene& Activate(std::unique_ptr<Scene> scene);
  /// Builds an empty scene, lets fill populate it, and activates it.
  Scene& Build(const std::function<void(Scene&)>& fill);
  /// Loads a scene file from text (written to the temporary home).
  bool LoadText(const std::string& json, std::string* error = nullptr);

  /// Runs n frames of the fixed frame time.
  void Step(int n = 1);
  /// Runs frames until at least seconds of game time have passed.
  void RunFor(float seconds);

 private:
  std::filesystem::path home_;
  std::unique_ptr<Engine> engine_;
};

}  // namespace fd::test
