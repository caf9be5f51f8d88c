// Measures how fair and how hard the Wife is at one difficulty level: the explorer player
// (bot::Explorer) plays the house headless for some simulated minutes, starting a new run
// whenever one ends, and this prints one JSON line of what happened:
//   fd_wife_runs --level L --seed S [--minutes M] [--row PATROL,CHASE,PAUSE,GIVEUP] [--sight D]
// (--row and --sight try other settings over the level's row and her sight's range, for tuning.)
// firstCatch: seconds from control to the first catch of each run; respawnCatch: from each
// wake-up after a catch to the next catch (a run's last open stretch goes to *Open, a lower
// bound); chases: times she gave chase (a sight lost and regained within 5 s is one chase),
// escaped (lost for good) and hidden, caught; unseenCatches: catches with no chase in the 5 s
// before; her chase speed, and the fastest she (in a chase) and the player moved over half a
// second; door openings by her,
// and how many of those she did not walk through (offRoute); traps placed.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bot/Wanderer.h"
#include "hazards/LevelController.h"
#include "hazards/Levels.h"
#include "hazards/TrapScript.h"
#include "names/Names.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SettingsStore.h"
#include "platform/input/InputDevices.h"
#include "platform/nav/NavAgent.h"
#include "player/InputController.h"
#include "player/PlayerController.h"
#include "tests/support/GameWorld.h"
#include "wife/CheckDoorWife.h"
#include "wife/ViewWife.h"
#include "wife/WifeIA.h"

using namespace fd;

namespace {

constexpr double kSameChase = 5.0;  // sight regained within this is the same chase

struct Door {
  Handle<CheckDoorWife> volume;
  bool wasOpen = false;
  double openedAt = -1;  // she opened it at; -1: not watching
  Vec3 from;             // where she stood then
  bool through = false;
};

std::string List(const std::vector<double>& v) {
  std::string s = "[";
  char one[32];
  for (std::size_t i = 0; i < v.size(); ++i) {
    std::snprintf(one, sizeof one, "%s%.1f", i ? ", " : "", v[i]);
    s += one;
  }
  return s + "]";
}

float Flat(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

int main(int argc, char** argv) {
  int level = 0;
  std::uint64_t seed = 1;
  double minutes = 20;
  Levels row;
  bool tryRow = false;
  float sight = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--level")) level = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--seed")) seed = std::strtoull(argv[i + 1], nullptr, 10);
    else if (!std::strcmp(argv[i], "--minutes")) minutes = std::atof(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--row"))
      tryRow = std::sscanf(argv[i + 1], "%f,%f,%f,%f", &row.followSpeed, &row.followPlayerSpeed, &row.timeStopped,
                           &row.timeStoppFollow) == 4;
    else if (!std::strcmp(argv[i], "--sight")) sight = static_cast<float>(std::atof(argv[i + 1]));
  }
  // Before her first frame, which copies her patrol speed.
  auto tryOut = [&](Scene& scene) {
    // She may still be switched off (the wake-up), so through the level's own references.
    LevelController* levels = scene.FindObjectOfType<LevelController>();
    WifeIA* w = levels ? levels->wifeIA.Get() : nullptr;
    ViewWife* v = levels ? levels->viewWife.Get() : nullptr;
    if (tryRow && w && v) {
      w->followSpeed = row.followSpeed;
      w->followPlayerSpeed = row.followPlayerSpeed;
      w->timeStopped = row.timeStopped;
      v->timerStoppFollow = row.timeStoppFollow;
    }
    if (sight > 0 && v) v->distanceView = sight;
  };
  log::SetStderr(false);
  Random::Seed(seed);
  auto game = test::MakeGameWorld();
  test::TestWorld& world = *game;
  // As the menu's slider stores it, in this world's own temporary home.
  Settings().SetFloat(names::key::kLevel, static_cast<float>(level));
  std::string error;
  if (!world.engine().LoadSceneNow(names::scene::kHouse, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  tryOut(world.scene());
  bot::Explorer explorer(seed * 7919 + 5);
  std::vector<double> first, respawn;
  double firstOpen = 0, respawnOpen = 0;
  int runs = 1, chases = 0, escaped = 0, hidden = 0, caughtInChase = 0, unseen = 0, catches = 0, traps = 0;
  int doorOpenings = 0, offRoute = 0;
  float chaseSpeed = 0, herFastest = 0, myWalk = 0;
  bool waiting = true, firstOfRun = true, wasGot = false, following = false, inChase = false, hiddenAtEnd = false;
  double t = 0, controlAt = 0, chaseEnd = -1, lastChase = -1e9;
  Vec3 herLast, myLast;
  bool haveLast = false, chasedAll = true;
  int stretch = 0;
  std::vector<Door> doors;
  Scene* seen = nullptr;
  auto closeOpen = [&] {
    if (waiting) return;
    if (firstOfRun) firstOpen = std::max(firstOpen, t - controlAt);
    else respawnOpen = std::max(respawnOpen, t - controlAt);
  };
  const long frames = std::lround(minutes * 3600);
  for (long f = 0; f < frames; ++f) {
    if (world.scene().buildIndex() != names::scene::kHouse) {
      // Five catches: the run went back to the menu, whose slider stored its own level. Another
      // run begins at this one.
      closeOpen();
      Settings().SetFloat(names::key::kLevel, static_cast<float>(level));
      if (!world.engine().LoadSceneNow(names::scene::kHouse, &error)) return 1;
      tryOut(world.scene());
      ++runs;
      waiting = firstOfRun = true;
      inChase = following = wasGot = haveLast = false;
      continue;
    }
    Scene& scene = world.scene();
    // A fresh load (the scene object may sit where the last one did).
    if (&scene != seen || doors.empty() || !doors.front().volume.Get()) {
      seen = &scene;
      doors.clear();
      for (CheckDoorWife* c : scene.FindObjectsOfType<CheckDoorWife>()) doors.push_back({c});
      traps += static_cast<int>(scene.FindObjectsOfType<TrapScript>().size());
    }
    const float dt = world.engine().options().fixedFrameTime;
    explorer.Step(scene, InputDevices::Get()->virtualDevices(), dt);
    world.Step();
    t += dt;
    // The frame may have switched scenes.
    if (&world.scene() != &scene || world.scene().buildIndex() != names::scene::kHouse) continue;
    WifeIA* wife = WifeIA::instance.Get();
    SceneObject* player = scene.FindWithTag(names::tag::kPlayer);
    if (!wife) continue;
    auto* input = player ? player->GetComponent<InputController>() : nullptr;
    if (waiting && input && input->isActiveAndEnabled() && !wife->wasGot && PlayerController::canMove) {
      waiting = false;
      controlAt = t;
    }
    // Chases.
    if (wife->isFollowingPlayer && !following) {
      if (std::getenv("FD_WIFE_TRACE") && !inChase) {
        Vec3 w = wife->gameObject().position(), p = player ? player->position() : Vec3{};
        std::fprintf(stderr, "t=%.1f chase: player (%.1f %.1f), wife (%.1f %.1f)\n", t, p.x, p.z, w.x, w.z);
      }
      if (!inChase) ++chases;
      inChase = true;
      chaseEnd = -1;
    }
    if (!wife->isFollowingPlayer && following) {
      chaseEnd = t;
      hiddenAtEnd = PlayerController::isHidding;
    }
    following = wife->isFollowingPlayer;
    if (following) lastChase = t;
    if (inChase && !following && chaseEnd >= 0 && t - chaseEnd > kSameChase) {
      ++escaped;
      if (hiddenAtEnd) ++hidden;
      inChase = false;
    }
    if (following && f % 15 == 0 && std::getenv("FD_WIFE_TRACE") && std::getenv("FD_WIFE_TRACE")[0] == '2') {
      Vec3 w = wife->gameObject().position(), p = player ? player->position() : Vec3{};
      std::fprintf(stderr, "  t=%.2f %s player (%.1f %.1f) wife (%.1f %.1f) %.1f apart\n", t, explorer.doing().c_str(),
                   p.x, p.z, w.x, w.z, Flat(p, w));
    }
    // Catches.
    // She may reach the switched-off player of a lost run's last cutscene; that is no catch.
    if (wife->wasGot && !wasGot && !(wife->PlayerTransform.Get() && !wife->PlayerTransform->activeInHierarchy())) {
      ++catches;
      if (std::getenv("FD_WIFE_TRACE")) {
        SceneObject* body = wife->PlayerTransform.Get();
        Vec3 w = wife->gameObject().position(), p = body ? body->position() : Vec3{};
        std::fprintf(stderr, "t=%.1f catch %s %.1f s after control: player (%.1f %.1f)%s%s %s, wife (%.1f %.1f), %s\n", t,
                     firstOfRun ? "first" : "respawn", t - controlAt, p.x, p.z, body && !body->activeInHierarchy() ? " inactive" : "",
                     PlayerController::isHidding ? " hidden" : "", explorer.doing().c_str(), w.x, w.z,
                     inChase ? "in a chase" : t - lastChase > kSameChase ? "unseen" : "after a chase");
      }
      if (inChase) ++caughtInChase;
      else if (t - lastChase > kSameChase) ++unseen;
      inChase = false;
      if (!waiting) (firstOfRun ? first : respawn).push_back(t - controlAt);
      waiting = true;
      firstOfRun = false;
    }
    wasGot = wife->wasGot;
    // Speeds over half-second stretches in which both were free to move (a catch, a trap or a
    // hiding place breaks a stretch; so does a jump, such as leaving a hiding place).
    Vec3 her = wife->gameObject().position(), me = player ? player->position() : myLast;
    bool free = !wife->wasGot && player && PlayerController::canMove && !PlayerController::isHidding;
    if (!free || !haveLast) {
      herLast = her;
      myLast = me;
      stretch = 0;
      chasedAll = true;
      haveLast = free;
    } else {
      chasedAll = chasedAll && following;
      if (++stretch == 30) {
        float hs = Flat(her, herLast) / (30 * dt), ms = Flat(me, myLast) / (30 * dt);
        if (chasedAll && hs < 8) herFastest = std::max(herFastest, hs);
        if (ms < 8) myWalk = std::max(myWalk, ms);
        herLast = her;
        myLast = me;
        stretch = 0;
        chasedAll = true;
      }
    }
    if (following) {
      if (NavAgent* a = wife->agent.Get()) chaseSpeed = std::max(chaseSpeed, a->speed);
    }
    // Doors she opens, and whether she then walks through.
    for (Door& d : doors) {
      CheckDoorWife* volume = d.volume.Get();
      DoorScript* door = volume ? volume->doorScript.Get() : nullptr;
      if (!door) continue;
      Vec3 c = volume->gameObject().position();
      if (door->isOpen && !d.wasOpen && Flat(her, c) < 2.2f && (!player || Flat(me, c) > 2.0f)) {
        ++doorOpenings;
        d.openedAt = t;
        d.from = her;
        d.through = false;
      }
      d.wasOpen = door->isOpen;
      if (d.openedAt < 0) continue;
      Vec3 a = d.from - c, b = her - c;
      a.y = b.y = 0;
      if (Dot(a, b) < 0 && Flat(her, c) > 0.6f) d.through = true;
      if (t - d.openedAt > 10.0 || d.through) {
        if (!d.through) ++offRoute;
        d.openedAt = -1;
      }
    }
  }
  closeOpen();
  if (inChase && !following) ++escaped;  // a chase over when time ran out
  std::printf("{\"level\": %d, \"seed\": %llu, \"minutes\": %.1f, \"runs\": %d, \"catches\": %d, \"firstCatch\": %s, "
              "\"firstOpen\": %.1f, \"respawnCatch\": %s, \"respawnOpen\": %.1f, \"chases\": %d, \"escaped\": %d, "
              "\"hidden\": %d, \"caughtInChase\": %d, \"unseenCatches\": %d, \"chaseSpeed\": %.2f, \"herFastest\": %.2f, "
              "\"playerWalk\": %.2f, \"doorOpenings\": %d, \"offRoute\": %d, \"hides\": %d, \"traps\": %d}\n",
              level, static_cast<unsigned long long>(seed), t / 60.0, runs, catches, List(first).c_str(), firstOpen,
              List(respawn).c_str(), respawnOpen, chases, escaped, hidden, caughtInChase, unseen, chaseSpeed,
              herFastest, myWalk, doorOpenings, offRoute, explorer.hides(), traps);
  return 0;
}
