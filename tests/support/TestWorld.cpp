/*
 * Builds an engine around a randomly named home folder and takes both down again. The home is set
 * before the engine exists and removed after it is gone, so files written there during start or
 * shutdown are cleared too. GameClock and the home path are not members of a world, so the
 * destructor resets both for the next one.
 */
#include "tests/support/TestWorld.h"

#include <cstdlib>
#include <fstream>
#include <random>

#include "platform/core/Paths.h"

namespace fd::test {

TestWorld::TestWorld(std::function<void(Engine&)> install, float frameTime) {
  std::random_device rd;
  // Inside the process's test home, which goes at exit: a settings store that saves once more after
  // this world is gone then leaves nothing behind in the temporary folder.
  const char* parent = std::getenv("FIVEDAYS_HOME");
  home_ = (parent && *parent ? std::filesystem::path(parent) : std::filesystem::temp_directory_path()) /
          ("world-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(home_);
  paths::SetHome(home_.string());
  GameClock().Reset();
  Engine::Options o;
  o.headless = true;
  o.fixedFrameTime = frameTime;
  engine_ = std::make_unique<Engine>(o);
  if (install) install(*engine_);
}

TestWorld::~TestWorld() {
  engine_.reset();
  GameClock().Reset();
  // The error_code form keeps a failed deletion from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(home_, ec);
  paths::SetHome("");
}

Scene& TestWorld::Activate(std::unique_ptr<Scene> scene) {
  engine_->SetActiveScene(std::move(scene));
  return *engine_->activeScene();
}

Scene& TestWorld::Build(const std::function<void(Scene&)>& fill) {
  auto s = NewScene();
  fill(*s);
  return Activate(std::move(s));
}

bool TestWorld::LoadText(const std::string& json, std::string* error) {
  auto doc = engine_->loader().ParseText(json, "test.json", error);
  if (!doc) return false;
  // Activation comes last, so a failed parse or build leaves the active scene in place.
  auto scene = engine_->Build(*doc, 0, error);
  if (!scene) return false;
  Activate(std::move(scene));
  return true;
}

void TestWorld::Step(int n) {
  for (int i = 0; i < n; ++i) engine_->Step();
}

void TestWorld::RunFor(float seconds) {
  // The small slack keeps rounding in the summed frame times from costing an extra frame. guard
  // ends the loop if game time never gets there.
  double until = GameClock().timeAsDouble() + seconds - 1e-9;
  int guard = 0;
  while (GameClock().timeAsDouble() < until && ++guard < 10000000) engine_->Step();
}

}  // namespace fd::test
