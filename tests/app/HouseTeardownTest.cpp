// The house torn down at every 10th frame of its first 20 seconds (the intro, the hand-over,
// the Wife's arrival): a scene being destroyed must never switch anything back on. Each
// teardown runs in a forked copy of the running game, so the house is loaded and stepped
// once; under AddressSanitizer a use-after-free in a copy fails it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "names/Names.h"
#include "platform/core/Component.h"
#include "platform/core/Scene.h"
#include "tests/support/GameWorld.h"

using namespace fd;

namespace {

// Switches a named object on from its OnDisable and OnDestroy, as a timeline destroyed while
// playing does with its activation tracks.
class SwitchesOnWhenDestroyed : public Component {
 public:
  Handle<SceneObject> target;
  void OnDisable() override {
    if (target) target->SetActive(true);
  }
  void OnDestroy() override {
    if (target) target->SetActive(true);
  }
};

class CountsEnables : public Component {
 public:
  int* enables = nullptr;
  void OnEnable() override { ++*enables; }
};

// Tears the active scene down in a child process; its exit status says how it went.
int TeardownInChild(test::TestWorld& world) {
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    // The menu replaces the house, as the final game over does.
    bool ok = world.engine().LoadSceneNow(names::scene::kMenu);
    if (ok) world.Step(2);
    ::_exit(ok ? 0 : 3);
  }
  if (pid < 0) return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  return status;
}

}  // namespace

TEST(SceneTeardown, HooksOfADyingSceneSwitchNothingBackOn) {
  auto world = test::MakeGameWorld();
  int enables = 0;
  world->Build([&](Scene& s) {
    SceneObject* off = s.CreateObject("Off");
    auto* counter = static_cast<CountsEnables*>(off->AddComponent(std::make_unique<CountsEnables>()));
    counter->enables = &enables;
    off->SetActive(false);
    auto* sw = static_cast<SwitchesOnWhenDestroyed*>(s.CreateObject("Switch")->AddComponent(
        std::make_unique<SwitchesOnWhenDestroyed>()));
    sw->target = Handle<SceneObject>(off);
  });
  world->Step();
  ASSERT_EQ(enables, 0);
  world->engine().SetActiveScene(world->engine().NewScene());
  EXPECT_EQ(enables, 0) << "an object switched on by a dying scene's hook must not enable its components";
}

TEST(SceneTeardown, TheHouseTearsDownCleanlyAtEveryTenthFrameOfItsFirstTwentySeconds) {
  auto world = test::MakeGameWorld();
  std::string error;
  ASSERT_TRUE(world->engine().LoadSceneNow(names::scene::kHouse, &error)) << error;
  for (int frame = 0; frame <= 20 * 60; ++frame) {
    if (frame % 10 == 0) {
      int status = TeardownInChild(*world);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
          << "teardown at frame " << frame << " failed: "
          << (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                  : "exit " + std::to_string(WEXITSTATUS(status)));
    }
    world->Step();
  }
}
