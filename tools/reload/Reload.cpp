// Scene reloads, headless: menu -> house -> menu, each through the scene's SceneController,
// as the game switches scenes. After the 10th round trip it takes the resident memory and the
// menu's object and component counts as the baseline; at the end the counts must be back to
// it and the memory within --slack-kb of it.
//   fd_reload [--reloads N] [--slack-kb K] [--house-frames F]
// Exit 1 on a failed load, a count off its baseline, or memory grown past the slack.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "names/Names.h"
#include "platform/core/Log.h"
#include "run/SceneController.h"
#include "platform/core/Random.h"
#include "tests/support/GameWorld.h"

using namespace fd;

namespace {

long ResidentKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

struct Counts {
  std::size_t objects = 0, components = 0;
  bool operator==(const Counts&) const = default;
};

Counts Count(const Scene& scene) {
  Counts c;
  scene.ForEachObject([&](SceneObject& o) {
    ++c.objects;
    c.components += o.components().size();
  });
  return c;
}

// Asks the open scene's SceneController for index and steps until it is open.
bool ChangeTo(test::TestWorld& world, int index) {
  auto* controller = world.scene().FindObjectOfType<SceneController>();
  if (!controller) {
    std::fprintf(stderr, "fd_reload: scene %d has no SceneController\n", world.scene().buildIndex());
    return false;
  }
  controller->ChangeScene(index);
  for (int i = 0; i < 600; ++i) {
    world.Step();
    if (world.engine().activeSceneIndex() == index && !world.engine().IsLoading()) return true;
  }
  std::fprintf(stderr, "fd_reload: scene %d never opened: %s\n", index, world.engine().lastLoadError().c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  int reloads = 1000, houseFrames = 30;
  long slackKb = 2048;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--reloads")) reloads = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--slack-kb")) slackKb = std::atol(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--house-frames")) houseFrames = std::atoi(argv[i + 1]);
  }
  log::SetStderr(false);
  auto world = test::MakeGameWorld();
  std::string error;
  if (!world->engine().LoadSceneNow(names::scene::kMenu, &error)) {
    std::fprintf(stderr, "fd_reload: %s\n", error.c_str());
    return 1;
  }
  world->Step(5);
  Counts menuBase = Count(world->scene()), houseBase;
  long baseKb = -1;
  auto start = std::chrono::steady_clock::now();
  for (int r = 1; r <= reloads; ++r) {
    // The house places its traps and one object at random: the same draws every round, so
    // every round's house is the same house.
    Random::Seed(20261224);
    if (!ChangeTo(*world, names::scene::kHouse)) return 1;
    world->Step(houseFrames);
    Counts house = Count(world->scene());
    if (!ChangeTo(*world, names::scene::kMenu)) return 1;
    world->Step(5);
    Counts menu = Count(world->scene());
    if (r == 1) houseBase = house;
    if (menu != menuBase || house != houseBase) {
      std::fprintf(stderr, "fd_reload: round %d: menu %zu objects %zu components (baseline %zu, %zu), house %zu, %zu (first %zu, %zu)\n",
                   r, menu.objects, menu.components, menuBase.objects, menuBase.components, house.objects,
                   house.components, houseBase.objects, houseBase.components);
      return 1;
    }
    if (r == 10 || r == reloads) {
      long kb = ResidentKb();
      std::printf("after %d reloads: resident %ld KiB; menu %zu objects, %zu components; house %zu objects, %zu components\n",
                  r, kb, menu.objects, menu.components, house.objects, house.components);
      if (r == 10) baseKb = kb;
    }
  }
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  long endKb = ResidentKb();
  std::printf("%d reloads in %.1f s wall\n", reloads, wall);
  if (baseKb >= 0 && endKb - baseKb > slackKb) {
    std::fprintf(stderr, "fd_reload: resident memory grew %ld KiB from the 10th to the last reload (allowed %ld)\n",
                 endKb - baseKb, slackKb);
    return 1;
  }
  return 0;
}
