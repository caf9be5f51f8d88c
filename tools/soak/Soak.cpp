// A long headless run of the house with a player who wanders at random through virtual input,
// and now and then goes to an item or a hiding place: takes the item, carries it, drops it or
// throws it looking anywhere from up to straight down; climbs in and leaves again by Escape, the
// pad's north button or the exit button.
//   fd_soak [--seed N] [--seeds K] [--minutes M]
// Checks, every frame: no transform turned non-finite, no item through the floor (below its top
// for more than half a second, or 0.1 down), and the Wife never stays more than 20 s in one
// place while she is meant to be walking (pauses, searches, doors and catches aside). Prints catches per simulated hour, what the player did
// with items and hiding places, and simulated time against wall time; exit 1 on a fault.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bot/Wanderer.h"
#include "interaction/HideScript.h"
#include "interaction/PickupItem.h"
#include "names/Names.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/input/InputDevices.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavMeshSystem.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "player/PlayerController.h"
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
  int pickups = 0, drops = 0, throwsDown = 0, hides = 0, exits = 0;
  float deepestDip = 0;  // the lowest an item's centre went, however briefly (floors' tops are at 0)
};

bool Finite(const SceneObject& o) { return o.position().IsFinite() && o.rotation().IsFinite(); }

// The errands of the random player. It is put beside what it goes for (as a player who walked
// there), then everything else is real input: the view turned by the virtual mouse, the presses
// by the virtual keyboard and pad.
class Errands {
 public:
  explicit Errands(std::uint64_t seed) : rng_(seed, 77) {}
  /// True while an errand needs the view and keys to itself.
  bool busy() const { return step_ != Phase::Idle && step_ != Phase::Carrying && step_ != Phase::Inside; }

  void Step(Scene& s, VirtualDevices& v, Result& r) {
    for (Key k : pressedKeys_) v.ReleaseKey(k);
    for (GamepadButton b : pressedButtons_) v.ReleaseButton(b);
    pressedKeys_.clear();
    pressedButtons_.clear();
    SceneObject* player = s.FindWithTag(names::tag::kPlayer);
    WifeIA* wife = WifeIA::instance.Get();
    if (!player || (wife && wife->wasGot)) {
      step_ = Held(s) ? Phase::Carrying : Phase::Idle;
      wait_ = 120;
      return;
    }
    if (--wait_ > 0) return;
    PlayerController* pc = player->GetComponent<PlayerController>();
    switch (step_) {
      case Phase::Idle:
        if (Held(s)) {
          step_ = Phase::Carrying;
          wait_ = Frames(2, 20);
        } else if (rng_.Below(3) == 0) {
          GoToHide(s, *player, *pc, v);
        } else {
          GoToItem(s, *player, *pc, v);
        }
        break;
      case Phase::Taking:
        Press(v, rng_.Below(2) ? std::optional<Key>(Key::E) : std::nullopt, GamepadButton::South);
        step_ = Phase::Check;
        wait_ = 3;
        break;
      case Phase::Check:
        if (Held(s)) {
          ++r.pickups;
          step_ = Phase::Carrying;
          wait_ = Frames(2, 20);
        } else {
          step_ = Phase::Idle;
          wait_ = Frames(1, 5);
        }
        break;
      case Phase::Carrying: {
        PickupItem* held = Held(s);
        if (!held) {
          step_ = Phase::Idle;
          break;
        }
        // Anywhere from a little up to straight down.
        pitch_ = -75.0f + static_cast<float>(rng_.Below(100));
        Aim(*pc, v, pc->cameraSettings.MouseX, pitch_);
        step_ = Phase::Dropping;
        wait_ = 15;
        break;
      }
      case Phase::Dropping:
        Press(v, rng_.Below(2) ? std::optional<Key>(Key::C) : std::nullopt, GamepadButton::East);
        ++r.drops;
        if (pitch_ < -45.0f) ++r.throwsDown;
        step_ = Phase::Idle;
        wait_ = Frames(1, 6);
        break;
      case Phase::Using:
        // The wardrobe and the pantry need their leaves opened first: a few use presses.
        if (hide_ && hide_->isHidding) {
          ++r.hides;
          step_ = Phase::Inside;
          wait_ = Frames(2, 10);
        } else if (++tries_ > 4 || !hide_) {
          step_ = Phase::Idle;
          wait_ = Frames(1, 5);
        } else {
          Aim(*pc, v, yaw_, pitch_);
          Press(v, Key::Space, GamepadButton::North);
          wait_ = 90;
        }
        break;
      case Phase::Inside: {
        if (hide_ && hide_->isHidding) {
          switch (rng_.Below(3)) {
            case 0: Press(v, Key::Escape, GamepadButton::South); break;
            case 1: Press(v, std::nullopt, GamepadButton::North); break;
            default:
              if (GameController* run = s.FindObjectOfType<GameController>()) run->ExitHide();  // the exit button's call
          }
          ++r.exits;
        }
        step_ = Phase::Idle;
        wait_ = Frames(1, 5);
        break;
      }
    }
  }

 private:
  enum class Phase { Idle, Taking, Check, Carrying, Dropping, Using, Inside };

  int Frames(int lo, int hi) { return 60 * lo + static_cast<int>(rng_.Below(static_cast<std::uint32_t>(60 * (hi - lo) + 1))); }
  static PickupItem* Held(Scene& s) {
    for (PickupItem* i : s.FindObjectsOfType<PickupItem>())
      if (i->equiped) return i;
    return nullptr;
  }
  // One frame's press of the key, or of the pad button when there is no key.
  void Press(VirtualDevices& v, std::optional<Key> k, GamepadButton b) {
    if (k) {
      v.PressKey(*k);
      pressedKeys_.push_back(*k);
    } else {
      v.PressButton(b);
      pressedButtons_.push_back(b);
    }
  }
  // Turns the view with the mouse to yaw and pitch.
  static void Aim(PlayerController& pc, VirtualDevices& v, float yaw, float pitch) {
    const CameraSettings& c = pc.cameraSettings;
    const float perPixel = c.Sensitivity * c.MultiSensi / 60.0f;
    if (perPixel <= 0) return;
    float dy = yaw - c.MouseX;
    dy -= 360.0f * std::round(dy / 360.0f);
    v.MoveMouse({dy / perPixel, -(pitch - c.MouseY) / perPixel});
  }
  void Face(PlayerController& pc, SceneObject& player, Vec3 at) {
    Vec3 eye = pc.cameraSettings.CameraTransform ? pc.cameraSettings.CameraTransform->position()
                                                 : player.position() + Vec3{0, 0.75f, 0};
    Vec3 d = at - eye;
    yaw_ = std::atan2(d.x, d.z) * 57.29578f;
    pitch_ = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * 57.29578f;
  }
  // Puts the player on the mesh about a metre from target, on a side with a clear view of it.
  bool StandBeside(Scene& s, SceneObject& player, Vec3 target) {
    NavMeshSystem* nav = s.System<NavMeshSystem>();
    PhysicsWorld* world = Physics::WorldOf(*player.GetComponent<PlayerController>());
    if (!nav || !world) return false;
    const std::uint32_t first = rng_.Below(8);
    for (std::uint32_t k = 0; k < 8; ++k) {
      float a = static_cast<float>((first + k) % 8) * 0.7853982f;
      Vec3 dir{std::sin(a), 0, std::cos(a)};
      Vec3 from{target.x, 1.5f, target.z};
      RaycastHit hit;
      const std::uint32_t walls = Layers::kDefaultRaycastMask & ~(1u << names::layer::kItemsIndex) & ~(1u << names::layer::kPlayerIndex);
      if (world->Raycast(from, dir, 1.3f, walls, hit)) continue;
      Vec3 onMesh;
      if (!nav->SamplePosition(target + dir * 1.0f, 0.4f, onMesh)) continue;
      player.SetPosition({onMesh.x, 0.87f, onMesh.z});
      return true;
    }
    return false;
  }
  void GoToItem(Scene& s, SceneObject& player, PlayerController& pc, VirtualDevices& v) {
    std::vector<PickupItem*> items = s.FindObjectsOfType<PickupItem>();
    wait_ = Frames(3, 15);
    if (items.empty()) return;
    PickupItem* item = items[rng_.Below(static_cast<std::uint32_t>(items.size()))];
    if (!StandBeside(s, player, item->gameObject().position())) return;
    Face(pc, player, item->gameObject().position());
    Aim(pc, v, yaw_, pitch_);
    step_ = Phase::Taking;
    wait_ = 20;
  }
  void GoToHide(Scene& s, SceneObject& player, PlayerController& pc, VirtualDevices& v) {
    std::vector<HideScript*> hides = s.FindObjectsOfType<HideScript>();
    wait_ = Frames(3, 15);
    if (hides.empty()) return;
    hide_ = hides[rng_.Below(static_cast<std::uint32_t>(hides.size()))];
    SceneObject* stop = hide_->pointStoppHidde.Get();
    if (!stop) return;
    player.SetPosition({stop->position().x, 0.87f, stop->position().z});
    Face(pc, player, hide_->gameObject().position());
    Aim(pc, v, yaw_, pitch_);
    step_ = Phase::Using;
    tries_ = 0;
    wait_ = 20;
  }

  Pcg32 rng_;
  Phase step_ = Phase::Idle;
  int wait_ = 600;
  int tries_ = 0;
  float yaw_ = 0, pitch_ = 0;
  HideScript* hide_ = nullptr;
  std::vector<Key> pressedKeys_;
  std::vector<GamepadButton> pressedButtons_;
};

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
  Errands errands(seed * 104729 + 3);
  std::vector<std::string> sunk;  // items already reported below the floor
  std::map<std::string, int> framesUnder;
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
    VirtualDevices& v = InputDevices::Get()->virtualDevices();
    if (!errands.busy()) wanderer.Step(v);
    errands.Step(world.scene(), v, r);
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
    // Every floor's top is at height 0. A thin item landing hard dips its centre under it for a
    // frame or two before the contact pushes it back (a key: 8 mm, for 2 frames); one that stays
    // under for half a second, or goes a hand's breadth down, fell through.
    for (PickupItem* item : world.scene().FindObjectsOfType<PickupItem>()) {
      const SceneObject& o = item->gameObject();
      const float y = o.position().y;
      r.deepestDip = std::min(r.deepestDip, y);
      int& under = framesUnder[o.fileId()];
      under = y < 0.0f ? under + 1 : 0;
      if ((under <= 30 && y > -0.1f) || std::find(sunk.begin(), sunk.end(), o.fileId()) != sunk.end()) continue;
      sunk.push_back(o.fileId());
      ++r.faults;
      std::fprintf(stderr, "seed %llu frame %d: %s fell through the floor to y %.2f\n", (unsigned long long)seed, f,
                   o.fileId().c_str(), o.position().y);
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
        if (std::getenv("FD_SOAK_TRACE")) {
          Vec3 d = agent->destination();
          Vec3 tp = wife->target ? wife->target->position() : Vec3{};
          std::fprintf(stderr, "  target %s at (%.2f, %.2f, %.2f), destination (%.2f, %.2f, %.2f), path %d pending %d remaining %.2f\n",
                       wife->target ? wife->target->name.c_str() : "-", tp.x, tp.y, tp.z, d.x, d.y, d.z, agent->hasPath(),
                       agent->pathPending(), agent->remainingDistance());
        }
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
    std::printf("seed %llu: %.0f s simulated, %d catches, %d runs restarted, longest still walk %.1f s, "
                "%d pick-ups, %d drops (%d thrown down), %d hides, %d exits, deepest dip %.0f mm, %d faults\n",
                (unsigned long long)(seed + s), r.simSeconds, r.catches, r.sceneLoads, r.longestStill, r.pickups,
                r.drops, r.throwsDown, r.hides, r.exits, -r.deepestDip * 1000, r.faults);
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
