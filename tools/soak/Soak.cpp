// A long headless run of the house with a player who wanders at random through virtual input.
//   fd_soak [--seed N] [--seeds K] [--minutes M]
// Checks, every frame: no transform turned non-finite, and the Wife never stays more than 20 s
// in one place while she is meant to be walking (pauses, searches, doors and catches aside).
// Prints catches per simulated hour and simulated time against wall time; exit 1 on a fault.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bot/Wanderer.h"
#include "names/Names.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/input/InputDevices.h"
#include "platform/nav/NavAgent.h"
#include "run/GameController.h"
#include "tests/support/GameWorld.h"
#include "wife/WifeIA.h"

using namespace fd;

namespace {

struct Result {
  double simSeconds = 0;
  int catches = 0;
  int faults = 0;
  int sceneLoads = 0;
  double longestStill = 0;
};

bool Finite(const SceneObject& o) { return o.position().IsFinite() && o.rotation().IsFinite(); }

Result RunOne(std::uint64_t seed, double minutes) {
  Random::Seed(seed);
  auto game = test::MakeGameWorld();
  test::TestWorld& world = *game;
  std::string error;
  if (!world.engine().LoadSceneNow(names::scene::kHouse, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(1);
  }
  Result r;
  bot::Wanderer wanderer(seed * 7919 + 1);
  Vec3 anchor;
  double still = 0;
  bool wasCaught = false;
  const int frames = static_cast<int>(minutes * 60 * 60);
  for (int f = 0; f < frames; ++f) {
    Scene& scene = world.scene();
    if (scene.buildIndex() != names::scene::kHouse) {
      // The run ended (the fifth catch went back to the menu): start a new one.
      ++r.sceneLoads;
      if (!world.engine().LoadSceneNow(names::scene::kHouse, &error)) std::exit(1);
      continue;
    }
    wanderer.Step(InputDevices::Get()->virtualDevices());
    world.Step();
    r.simSeconds += GameClock().deltaTime();
    bool fault = false;
    world.scene().ForEachObject([&](SceneObject& obj) {
      if (!Finite(obj)) fault = true;
    });
    if (fault) {
      ++r.faults;
      std::fprintf(stderr, "seed %llu frame %d: a non-finite transform\n", (unsigned long long)seed, f);
    }
    WifeIA* wife = WifeIA::instance.Get();
    if (!wife) continue;
    if (wife->wasGot && !wasCaught) ++r.catches;
    wasCaught = wife->wasGot;
    NavAgent* agent = wife->agent.Get();
    if (std::getenv("FD_SOAK_TRACE") && f % 600 == 0) {
      SceneObject* pl = world.scene().FindWithTag("Player");
      Vec3 wp = wife->gameObject().position();
      std::printf("t=%5.0f wife (%.1f, %.1f, %.1f) state %d follow %d stopped %d target %s | player %s\n",
                  r.simSeconds, wp.x, wp.y, wp.z, static_cast<int>(wife->state), wife->isFollowingPlayer,
                  agent ? agent->isStopped : -1, wife->target ? wife->target->name.c_str() : "-",
                  pl ? (std::to_string(pl->position().x) + ", " + std::to_string(pl->position().z)).c_str() : "inactive");
    }
    bool meantToWalk = wife->state == State::Wallk && !wife->wasGot && agent && agent->enabled() && !agent->isStopped &&
                       wife->gameObject().activeInHierarchy() && wife->isActiveAndEnabled();
    Vec3 p = wife->gameObject().position();
    if (!meantToWalk || Distance(p, anchor) > 0.5f) {
      anchor = p;
      still = 0;
    } else {
      still += GameClock().deltaTime();
      if (still > r.longestStill) r.longestStill = still;
      if (still > 20.0) {
        ++r.faults;
        std::fprintf(stderr, "seed %llu frame %d: the Wife stood 20 s at (%.2f, %.2f, %.2f)\n",
                     (unsigned long long)seed, f, p.x, p.y, p.z);
        still = -1e9;  // report each stall once
      }
    }
  }
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t seed = 1;
  int seeds = 4;
  double minutes = 30;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--seed")) seed = std::strtoull(argv[i + 1], nullptr, 10);
    else if (!std::strcmp(argv[i], "--seeds")) seeds = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--minutes")) minutes = std::atof(argv[i + 1]);
  }
  log::SetStderr(false);
  Result total;
  auto start = std::chrono::steady_clock::now();
  for (int s = 0; s < seeds; ++s) {
    Result r = RunOne(seed + static_cast<std::uint64_t>(s), minutes);
    std::printf("seed %llu: %.0f s simulated, %d catches, %d runs restarted, longest still walk %.1f s, %d faults\n",
                (unsigned long long)(seed + s), r.simSeconds, r.catches, r.sceneLoads, r.longestStill, r.faults);
    total.simSeconds += r.simSeconds;
    total.catches += r.catches;
    total.faults += r.faults;
  }
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("total: %.2f simulated hours, %.1f catches per simulated hour, %.0fx real time, %d faults\n",
              total.simSeconds / 3600.0, total.catches / (total.simSeconds / 3600.0), total.simSeconds / wall,
              total.faults);
  return total.faults == 0 ? 0 : 1;
}
