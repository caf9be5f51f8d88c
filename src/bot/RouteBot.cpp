#include "bot/RouteBot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "house/DoorArmario.h"
#include "house/DoorScript.h"
#include "house/DrawerScript.h"
#include "interaction/HideScript.h"
#include "interaction/ObjectInteractive.h"
#include "interaction/PickupItem.h"
#include "names/Names.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/audio/SoundSource.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavMeshSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/ui/Shortcut.h"
#include "player/InputController.h"
#include "player/PlayerController.h"
#include "player/PlayerOptions.h"
#include "player/SteppController.h"
#include "puzzles/GaragePuzzles.h"
#include "puzzles/PuzzlePieces.h"
#include "puzzles/ToolPuzzles.h"
#include "wife/NoiseScript.h"
#include "wife/ViewWife.h"
#include "wife/WifeIA.h"

namespace bot {
namespace {

using fd::Key;
using fd::SceneObject;
using fd::Vec3;

// Eye height above the navigation mesh, which floats a few centimetres over the floor; a
// little low, so a spot that sees from here sees from where I really stand.
constexpr float kEye = 1.52f;
constexpr float kReach = 1.9f;   // a little inside the interaction ray's range
// Sight from where I am not yet standing: my own body is no wall.
constexpr std::uint32_t kSightMask = fd::Layers::kDefaultRaycastMask & ~(1u << fd::names::layer::kPlayerIndex);

const std::vector<RouteStep> kStudy = {{"studyClock", "itemGear"}, {"clockPanel", "itemScrewdriver"}};

SceneObject* FindById(fd::Scene& scene, const std::string& id) {
  SceneObject* found = nullptr;
  scene.ForEachObject([&](SceneObject& o) {
    if (!found && o.fileId() == id && !o.IsBeingDestroyed()) found = &o;
  });
  return found;
}

float Yaw(Vec3 d) { return std::atan2(d.x, d.z) * fd::kRad2Deg; }
float Pitch(Vec3 d) { return std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * fd::kRad2Deg; }
float Wrap(float deg) {
  while (deg > 180) deg -= 360;
  while (deg < -180) deg += 360;
  return deg;
}
float Flat(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

/// Where to look at an object: the middle of its box when it has one.
/// For a lying item, a little below its top: the ray then clears the rims around it.
Vec3 AimPoint(const SceneObject& o) {
  if (auto* box = o.GetComponent<fd::BoxCollider>()) {
    Vec3 c = box->center;
    if (o.GetComponent<PickupItem>()) c.y += box->size.y * 0.35f;
    return o.TransformPoint(c);
  }
  return o.position();
}

/// The ray's hit belongs to the target: the target itself or a part of it (never what holds it).
bool PartOf(const SceneObject& hit, const SceneObject& target) { return &hit == &target || hit.IsChildOf(target); }

/// A door, wardrobe leaf or drawer that is shut and can be opened, on o or above it.
ObjectInteractive* ShutOpenable(SceneObject* o) {
  for (; o; o = o->parent()) {
    if (auto* d = o->GetComponent<DoorScript>()) return !d->isOpen && !d->isLocked && d->canInteract ? d : nullptr;
    if (auto* d = o->GetComponent<DoorArmario>()) return !d->isOpen && d->canInteract ? d : nullptr;
    if (auto* d = o->GetComponent<DrawerScript>()) return !d->isOpen && d->canUse ? d : nullptr;
  }
  return nullptr;
}

/// What a station shows once its step is done.
bool Done(fd::Scene& scene, const RouteStep& step) {
  SceneObject* o = FindById(scene, step.station);
  if (!o) return true;
  if (o->GetComponent<ObjectPuzzle>()) return false;
  if (auto* p = o->GetComponent<GlobalPuzzle>()) return !p->canUse;
  if (auto* p = o->GetComponent<ChainCutter>()) return !p->canUse;
  if (auto* p = o->GetComponent<Crowbar>()) return !p->canUse;
  if (auto* p = o->GetComponent<ThreadGarage>()) return DoorGarageTurnOn::active && p->objError && !p->objError->activeSelf();
  if (auto* p = o->GetComponent<DoorGarageTurnOn>()) return !p->canInteract;
  if (auto* p = o->GetComponent<CarJackScript>()) return step.item == "itemJack" ? p->hasJack : false;
  if (auto* d = o->GetComponent<DoorScript>()) return d->isOpen;
  // The last station (front door, car) is done only when the run ends.
  if (o->GetComponent<ObjectInteractive>()) return false;
  return true;
}

/// A drawer, wardrobe leaf or door on o or above it, whatever its state.
ObjectInteractive* Openable(SceneObject* o) {
  for (; o; o = o->parent()) {
    if (auto* d = o->GetComponent<DoorScript>()) return d;
    if (auto* d = o->GetComponent<DoorArmario>()) return d;
    if (auto* d = o->GetComponent<DrawerScript>()) return d;
  }
  return nullptr;
}

DrawerScript* DrawerOf(SceneObject* o) {
  for (; o; o = o->parent())
    if (auto* d = o->GetComponent<DrawerScript>()) return d;
  return nullptr;
}

// Her sight: the line starts a metre above her feet; its reach is her own (this when unknown).
constexpr float kHerEye = 1.0f;
constexpr float kHerRange = 12.0f;

float HerRange() {
  ViewWife* view = ViewWife::instance.Get();
  return view && view->distanceView > 0 ? view->distanceView : kHerRange;
}
// The player's body centre stands this far above the navigation mesh.
constexpr float kBody = 0.85f;
constexpr float kMySpeed = 3.0f;
// Seconds of waiting for her to pass before going on regardless.
constexpr float kPatience = 20.0f;

/// A clear line from her eyes (she standing at wife) to p: what she would see if she looked.
bool SheSees(fd::Scene& scene, Vec3 wife, Vec3 p) {
  auto* physics = scene.System<fd::PhysicsWorld>();
  if (!physics || Distance(wife, p) > HerRange()) return false;
  fd::RaycastHit hit;
  Vec3 eye = wife + Vec3{0, kHerEye, 0};
  // Her own sight's layers (items and her body are no wall), my body left out: I am not there yet.
  ViewWife* view = ViewWife::instance.Get();
  const std::uint32_t mask = (view ? view->layerMaskIgnore : kSightMask & ~(1u << fd::names::layer::kWifeIndex)) &
                             ~(1u << fd::names::layer::kPlayerIndex);
  return !(physics->Linecast(eye, p, mask, hit, fd::QueryTriggers::Ignore) && Distance(hit.point, p) > 0.3f);
}

/// A key a slot of the player's bindings reads, or the given one when it is bound to no key.
Key BoundKey(const char* slot, Key fallback) {
  auto c = BoundControl(slot);
  return c && c->id == fd::Control::Id::Key ? static_cast<Key>(c->index) : fallback;
}

/// The walk passes within reach of her (she would meet me on the way).
bool PassesNear(const std::vector<Vec3>& corners, Vec3 wife, float reach) {
  for (std::size_t i = 1; i < corners.size(); ++i) {
    Vec3 a = corners[i - 1], b = corners[i], ab = b - a, aw = wife - a;
    ab.y = aw.y = 0;
    float len2 = Dot(ab, ab);
    float t = len2 > 1e-6f ? std::clamp(Dot(aw, ab) / len2, 0.0f, 1.0f) : 0.0f;
    if (Flat(a + ab * t, wife) < reach) return true;
  }
  return false;
}

PickupItem* Carried(fd::Scene& scene) {
  for (PickupItem* i : scene.FindObjectsOfType<PickupItem>())
    if (i->equiped && !i->IsBeingDestroyed()) return i;
  return nullptr;
}

/// The flat segment a-b comes within pad of the box lo-hi.
bool SegmentNearBox(Vec3 a, Vec3 b, Vec3 lo, Vec3 hi, float pad) {
  lo = lo - Vec3{pad, 0, pad};
  hi = hi + Vec3{pad, 0, pad};
  // Slabs on x and z.
  float t0 = 0, t1 = 1;
  const float p[2] = {a.x, a.z}, d[2] = {b.x - a.x, b.z - a.z}, l[2] = {lo.x, lo.z}, h[2] = {hi.x, hi.z};
  for (int k = 0; k < 2; ++k) {
    if (std::abs(d[k]) < 1e-6f) {
      if (p[k] < l[k] || p[k] > h[k]) return false;
      continue;
    }
    float u = (l[k] - p[k]) / d[k], w = (h[k] - p[k]) / d[k];
    if (u > w) std::swap(u, w);
    t0 = std::max(t0, u);
    t1 = std::min(t1, w);
    if (t0 > t1) return false;
  }
  return true;
}

// My body's radius and a little room besides, round a creaking board.
constexpr float kBoardPad = 0.34f;

}  // namespace

const std::vector<RouteStep>& StepsOf(Route route) {
  static const std::vector<RouteStep> door = [] {
    auto v = kStudy;
    v.insert(v.end(), {{"frontChain", "itemBoltCutter"}, {"frontPlank", "itemCrowbar"},
                       {"frontKeyhole", "itemFrontDoorKey"}, {"frontDoor", ""}});
    return v;
  }();
  static const std::vector<RouteStep> garage = [] {
    auto v = kStudy;
    v.insert(v.end(), {{"fuseBox", "itemFuse"}, {"garageSwitch", ""}, {"carJack", "itemJack"},
                       {"carJack", "itemWheel"}, {"carDoor", "itemCarKey"}});
    return v;
  }();
  return route == Route::Door ? door : garage;
}

RouteBot::RouteBot(Route route, std::uint64_t seed) : RouteBot(StepsOf(route), seed) {}

RouteBot::RouteBot(std::vector<RouteStep> steps, std::uint64_t seed)
    : steps_(std::move(steps)), rng_(seed * 2654435761u + 17) {}

void RouteBot::Release(fd::VirtualDevices& v) {
  for (Key k : {keys_.forward, keys_.left, keys_.back, keys_.right}) v.ReleaseKey(k);
}

void RouteBot::Tap(fd::VirtualDevices& v, Key key) {
  // Down and up before the next sample: the frame reads one press.
  v.PressKey(key);
  v.ReleaseKey(key);
}

void RouteBot::Step(fd::Scene& scene, fd::VirtualDevices& v, float dt) {
  keys_ = {BoundKey("key_forward", Key::W), BoundKey("key_back", Key::S),   BoundKey("key_left", Key::A),
           BoundKey("key_right", Key::D),   BoundKey("key_use", Key::Space), BoundKey("key_pick_up", Key::E),
           BoundKey("key_drop", Key::C),    BoundKey("key_leave", Key::Escape)};
  badHideFor_ -= dt;
  // Hidden: stay put until she has gone off and would not see me step out, then leave.
  for (HideScript* h : scene.FindObjectsOfType<HideScript>()) {
    if (!h->isHidding) continue;
    Release(v);
    doing_ = "hiding";
    hideTime_ += dt;
    // She saw me get in: the place hides nothing, out again and away.
    if (!PlayerController::isHidding && hideTime_ > 0.2f) {
      Tap(v, keys_.leave);
      badHide_ = &h->gameObject();
      badHideFor_ = 6.0f;
      hideTime_ = 0;
      planned_ = false;
      return;
    }
    UpdateThreat(scene, lastFeet_, dt);
    bool near = threat_.active && (threat_.chasing || threat_.pathTo < 10.0f || Exposed(scene, lastFeet_, 5.0f));
    if ((!near && hideTime_ > 2.0f) || hideTime_ > 60.0f) {
      Tap(v, keys_.leave);
      hideTime_ = 0;
      fleeTime_ = 0;
      planned_ = false;
    }
    return;
  }
  hideTime_ = 0;
  SceneObject* player = scene.FindWithTag("Player");
  auto* input = player ? player->GetComponent<InputController>() : nullptr;
  auto* controller = player ? player->GetComponent<PlayerController>() : nullptr;
  // Held by a floor trap: its release button shows, and the control it is bound to presses it.
  SceneObject* release = scene.Find("ReleaseButton");
  auto* releaseShortcut = release ? release->GetComponent<fd::Shortcut>() : nullptr;
  auto pressRelease = [&](bool down) {
    if (!releaseShortcut) return false;
    for (const fd::ControlPathSetting& c : releaseShortcut->controls) {
      if (c.control.id == fd::Control::Id::Key) v.SetKey(static_cast<Key>(c.control.index), down);
      else if (c.control.id == fd::Control::Id::GamepadButton) v.SetButton(static_cast<fd::GamepadButton>(c.control.index), down);
      else continue;
      return true;
    }
    return false;
  };
  if (release && player && !PlayerController::canMove) {
    Release(v);
    releaseDown_ = !releaseDown_;
    doing_ = pressRelease(releaseDown_) ? "breaking free" : "held (nothing presses the release)";
    return;
  }
  if (releaseDown_) {
    pressRelease(false);
    releaseDown_ = false;
  }
  if (!player || !input || !input->isActiveAndEnabled() || !controller || !PlayerController::canMove) {
    // The intro, a catch or a cutscene: hands off until the player is back.
    Release(v);
    doing_ = "waiting";
    haveLast_ = false;
    // Whatever I was running from is over (a catch puts me back at the bed).
    fleeTime_ = 0;
    evading_ = false;
    hideChoice_ = nullptr;
    planned_ = false;
    return;
  }
  camera_ = controller->cameraSettings.CameraTransform.Get();
  sensitivity_ = controller->cameraSettings.Sensitivity * controller->cameraSettings.MultiSensi;
  if (!camera_ || sensitivity_ <= 0) return;

  Vec3 feet = player->position() - Vec3{0, 0.85f, 0};
  // Put back at the bed after a catch: the old walk is meaningless.
  if (haveLast_ && Distance(feet, lastFeet_) > 1.5f) {
    planned_ = false;
    fleeTime_ = 0;
  }
  lastFeet_ = feet;
  haveLast_ = true;
  LearnCreaks(scene, feet);
  cooldown_ = std::max(0.0f, cooldown_ - dt);
  replanIn_ -= dt;

  // The Wife: on my heels, get away; near or about to see me, out of her way first.
  UpdateThreat(scene, feet, dt);
  if (threat_.active) {
    if (threat_.chasing) fleeTime_ = 2.0f;
    else fleeTime_ -= dt;
    if (fleeTime_ > 0) {
      evading_ = false;
      waited_ = 0;
      Flee(scene, v, dt, feet);
      return;
    }
    // Waiting for her to pass can last for ever while she dawdles about my way: after a while,
    // go on and trust the legs.
    if (Threatened(scene, feet, waited_ > kPatience)) calm_ = 0;
    else calm_ += dt;
    if (calm_ < 1.0f) {
      waited_ += dt;
      Evade(scene, v, dt, feet);
      return;
    }
    if (calm_ > 4.0f) waited_ = 0;
  }
  if (evading_) {
    evading_ = false;
    planned_ = false;
  }

  const auto& steps = steps_;
  int index = 0;
  while (index < static_cast<int>(steps.size()) && Done(scene, steps[static_cast<std::size_t>(index)])) ++index;
  stepIndex_ = index;
  if (index >= static_cast<int>(steps.size())) {
    Release(v);
    doing_ = "done";
    return;
  }
  const RouteStep& step = steps[static_cast<std::size_t>(index)];

  Goal goal;
  PickupItem* carried = Carried(scene);
  if (!step.item.empty() && !(carried && carried->gameObject().fileId() == step.item)) {
    if (carried) {
      // Wrong thing in the hand: put it down where I stand.
      if (cooldown_ <= 0) {
        Release(v);
        Tap(v, keys_.drop);
        cooldown_ = 0.5f;
      }
      doing_ = "dropping " + carried->gameObject().fileId();
      return;
    }
    goal = {step.item, true};
    // An item in a shut drawer: the drawer first.
    if (SceneObject* item = FindById(scene, step.item))
      if (DrawerScript* drawer = DrawerOf(item->parent()); drawer && !drawer->isOpen)
        goal = {drawer->gameObject().fileId(), false};
  } else {
    goal = {step.station, false};
  }
  // A shut door between me and it that the mesh will not lead through: open it first.
  if (SceneObject* door = doorToOpen_.Get()) {
    DoorScript* d = door->GetComponentInParent<DoorScript>();
    if (!d || d->isOpen || d->isLocked) {
      doorToOpen_ = nullptr;
      planned_ = false;
      goal_ = {};
    } else {
      const std::string key = "open " + d->gameObject().name;
      if (goal_.object != key) {
        goal_ = {key, false};
        planned_ = false;
      }
      doing_ = "opening " + d->gameObject().name;
      if (!planned_ && !Plan(scene, *door, feet)) {
        doorToOpen_ = nullptr;
        Release(v);
        return;
      }
      if (mode_ == Mode::Walk) Walk(scene, v, dt, feet);
      if (mode_ != Mode::Walk) AimAndUse(scene, v, dt, *door);
      return;
    }
  }
  if (goal.object != goal_.object || goal.pickUp != goal_.pickUp) {
    goal_ = goal;
    planned_ = false;
    failures_ = 0;
  }
  SceneObject* target = FindById(scene, goal_.object);
  if (!target) {
    Release(v);
    doing_ = "cannot find " + goal_.object;
    return;
  }
  doing_ = (goal_.pickUp ? "fetching " : "using ") + goal_.object;

  if (!planned_ || replanIn_ <= 0) {
    if (!Plan(scene, *target, feet)) {
      Release(v);
      doing_ += " (no way there)";
      replanIn_ = 1.0f;
      doorToOpen_ = DoorInTheWay(scene, feet, *target);
      planned_ = false;
      return;
    }
  }
  if (mode_ == Mode::Walk) Walk(scene, v, dt, feet);
  if (mode_ != Mode::Walk) AimAndUse(scene, v, dt, *target);
}

bool RouteBot::Plan(fd::Scene& scene, SceneObject& target, Vec3 from) {
  auto* nav = scene.System<fd::NavMeshSystem>();
  auto* physics = scene.System<fd::PhysicsWorld>();
  if (!nav || !physics) return false;
  Vec3 aim = AimPoint(target);
  float best = 1e9f;
  fd::NavPath bestPath;
  Vec3 bestSpot;
  const float jitter = static_cast<float>(failures_) * 0.37f;
  int offMesh = 0, far = 0, hidden = 0, noPath = 0;
  // First a spot that sees the target itself; failing that, one that sees the drawer or door
  // that hides it, to open first.
  // A hiding place stands in a cupboard whose leaves the mesh does not know: from outside,
  // with a shut leaf in the line (it opens first).
  HideScript* hideScript = target.GetComponent<HideScript>();
  const bool hide = hideScript != nullptr;
  // Its front: the way the view from inside looks out.
  Vec3 front;
  if (SceneObject* view = hideScript ? hideScript->cameraHideObject.Get() : nullptr) {
    front = view->forward();
    front.y = 0;
    if (front.Length() > 0.01f) front = front.Normalized();
  }
  for (bool lenient : {hide, true}) {
    if (lenient && (!(goal_.pickUp || hide) || best < 1e9f)) break;
    for (float r : {0.5f, 0.7f, 1.0f, 1.3f, 1.6f}) {
      if (hide && r < 1.0f) continue;
      for (int a = 0; a < 16; ++a) {
        float ang = (static_cast<float>(a) + jitter) * (fd::kPi / 8.0f);
        Vec3 c{aim.x + r * std::cos(ang), from.y, aim.z + r * std::sin(ang)};
        Vec3 spot;
        if (!nav->SamplePosition(c, 0.4f, spot) || Flat(spot, c) > 0.25f) {
          ++offMesh;
          continue;
        }
        Vec3 eye = spot + Vec3{0, kEye, 0};
        if (Distance(eye, aim) > kReach) {
          ++far;
          continue;
        }
        // Seen from around the spot too: where I stop is never quite where I meant to.
        fd::RaycastHit hit;
        bool blocked = false;
        for (Vec3 d : {Vec3{0, 0, 0}, Vec3{0.12f, 0, 0}, Vec3{-0.12f, 0, 0}, Vec3{0, 0, 0.12f}, Vec3{0, 0, -0.12f}}) {
          // Leniently, a shut leaf may stand in the line (it opens first); an open one is in the way.
          if (physics->Linecast(eye + d, aim, kSightMask, hit) && hit.gameObject && !PartOf(*hit.gameObject, target) &&
              !(lenient && (hide ? ShutOpenable(hit.gameObject) != nullptr : Openable(hit.gameObject) != nullptr))) {
            blocked = true;
            break;
          }
          if (lenient) break;
        }
        if (blocked) {
          ++hidden;
          continue;
        }
        fd::NavPath path;
        if (!nav->CalculatePath(from, spot, path) || path.status != fd::NavPathStatus::Complete) {
          ++noPath;
          continue;
        }
        float cost = path.Length() + 0.5f * std::abs(r - 1.0f) + 0.3f * static_cast<float>(rng_.Below(100)) / 100.0f *
                                                                         static_cast<float>(failures_ > 0);
        if (hide && front.Length() > 0.5f) {
          Vec3 out = spot - aim;
          out.y = 0;
          cost += 4.0f * (1.0f - Dot(out.Normalized(), front));
        }
        if (cost < best) {
          best = cost;
          bestPath = path;
          bestSpot = spot;
        }
      }
    }
  }
  if (best >= 1e9f) {
    if (std::getenv("FD_BOT_TRACE"))
      std::fprintf(stderr, "bot: no standpoint for %s (in %s) at (%.2f %.2f %.2f) from (%.2f %.2f %.2f): %d off mesh, %d out of reach, %d hidden, %d no path\n",
                   target.name.c_str(), target.parent() ? target.parent()->name.c_str() : "-", aim.x, aim.y, aim.z, from.x, from.y, from.z, offMesh, far, hidden, noPath);
    return false;
  }
  path_ = bestPath.corners;
  AvoidCreaks(scene, path_);
  corner_ = path_.size() > 1 ? 1 : 0;
  standpoint_ = bestSpot;
  planned_ = true;
  replanIn_ = 4.0f;
  mode_ = Mode::Walk;
  stuckTime_ = 0;
  stuckAnchor_ = from;
  aimTime_ = 0;
  nudges_ = 0;
  return true;
}

SceneObject* RouteBot::DoorInTheWay(fd::Scene& scene, Vec3 feet, SceneObject& target) const {
  auto* nav = scene.System<fd::NavMeshSystem>();
  Vec3 spot;
  fd::NavPath path;
  Vec3 aim = AimPoint(target);
  aim.y = feet.y;
  if (!nav || !nav->SamplePosition(aim, 2.0f, spot) || !nav->CalculatePath(feet, spot, path) ||
      path.status == fd::NavPathStatus::Complete || path.corners.empty())
    return nullptr;
  const Vec3 end = path.corners.back();
  SceneObject* best = nullptr;
  float bestD = 2.0f;
  for (DoorScript* d : scene.FindObjectsOfType<DoorScript>()) {
    if (d->isOpen || d->isLocked || d->axis != Axis::Y) continue;
    SceneObject& o = d->gameObject();
    const float yaw = d->defaultRotation * fd::kDeg2Rad;
    Vec3 middle = o.position() + Vec3{std::cos(yaw), 0, -std::sin(yaw)} * 0.6f;
    if (float dist = Flat(end, middle); dist < bestD) {
      bestD = dist;
      fd::BoxCollider* leaf = d->_collider.Get();
      best = leaf ? &leaf->gameObject() : &o;
    }
  }
  if (best && std::getenv("FD_BOT_TRACE"))
    std::fprintf(stderr, "bot: the walk to %s ends by shut %s: opening it\n", target.name.c_str(), best->name.c_str());
  return best;
}

void RouteBot::LearnCreaks(fd::Scene& scene, Vec3 feet) {
  for (NoiseScript* n : scene.FindObjectsOfType<NoiseScript>()) {
    fd::SoundSource* s = n->audioSource.Get();
    auto* box = n->gameObject().GetComponent<fd::BoxCollider>();
    if (!s || !box || !s->isPlaying() || !n->gameObject().activeInHierarchy()) continue;
    // The board I stand on: its creak comes from under my feet.
    Vec3 c = n->gameObject().TransformPoint(box->center), half = box->size * 0.5f;
    Vec3 lo{c.x - half.x, 0, c.z - half.z}, hi{c.x + half.x, 0, c.z + half.z};
    if (!SegmentNearBox(feet, feet, lo, hi, 0.5f)) continue;
    bool known = false;
    for (const Board& b : creaks_) known = known || Flat(b.lo, lo) < 0.05f;
    if (!known) {
      creaks_.push_back({lo, hi});
      if (std::getenv("FD_BOT_TRACE"))
        std::fprintf(stderr, "bot: a creaking board from (%.2f %.2f) to (%.2f %.2f)\n", lo.x, lo.z, hi.x, hi.z);
    }
  }
}

void RouteBot::AvoidCreaks(fd::Scene& scene, std::vector<Vec3>& corners) const {
  auto* nav = scene.System<fd::NavMeshSystem>();
  if (!nav || creaks_.empty() || corners.size() < 2) return;
  std::vector<bool> unavoidable(creaks_.size(), false);
  auto crossesAny = [&](const std::vector<Vec3>& c) {
    for (std::size_t k = 0; k < creaks_.size(); ++k)
      for (std::size_t i = 1; i < c.size() && !unavoidable[k]; ++i)
        if (SegmentNearBox(c[i - 1], c[i], creaks_[k].lo, creaks_[k].hi, kBoardPad)) return true;
    return false;
  };
  auto onMesh = [&](Vec3 p, Vec3& out) { return nav->SamplePosition(p, 0.3f, out) && Flat(out, p) < 0.08f; };
  for (int round = 0; round < 6; ++round) {
    // The first leg of the walk over a board not yet given up on.
    std::size_t leg = 0, board = 0;
    for (std::size_t i = 1; i < corners.size() && !leg; ++i)
      for (std::size_t k = 0; k < creaks_.size() && !leg; ++k)
        if (!unavoidable[k] && SegmentNearBox(corners[i - 1], corners[i], creaks_[k].lo, creaks_[k].hi, kBoardPad)) {
          leg = i;
          board = k;
        }
    if (!leg) return;
    const Board& b = creaks_[board];
    auto on = [&](Vec3 p) { return SegmentNearBox(p, p, b.lo, b.hi, kBoardPad); };
    // The corners either side of it that stand off it; a walk that starts or ends on the
    // board cannot miss it.
    std::size_t first = leg - 1, last = leg;
    while (first > 0 && on(corners[first])) --first;
    while (last + 1 < corners.size() && on(corners[last])) ++last;
    const Vec3 from = corners[first], to = corners[last];
    if (on(from) || on(to)) {
      unavoidable[board] = true;
      continue;
    }
    // Past the board along one of its sides: two points beyond its ends, a body's width out.
    const float side = kBoardPad + 0.12f, run = kBoardPad + 0.5f, y = from.y;
    const std::pair<Vec3, Vec3> ways[] = {
        {{b.lo.x - run, y, b.hi.z + side}, {b.hi.x + run, y, b.hi.z + side}},
        {{b.lo.x - run, y, b.lo.z - side}, {b.hi.x + run, y, b.lo.z - side}},
        {{b.hi.x + side, y, b.lo.z - run}, {b.hi.x + side, y, b.hi.z + run}},
        {{b.lo.x - side, y, b.lo.z - run}, {b.lo.x - side, y, b.hi.z + run}},
    };
    float best = 1e9f;
    std::vector<Vec3> bestLeg;
    for (auto [p, q] : ways) {
      // Nearer end first, as I come.
      if (Flat(from, q) < Flat(from, p)) std::swap(p, q);
      Vec3 pm, qm;
      fd::NavPath in, along, out;
      if (!onMesh(p, pm) || !onMesh(q, qm) || !nav->CalculatePath(from, pm, in) ||
          in.status != fd::NavPathStatus::Complete || !nav->CalculatePath(pm, qm, along) ||
          along.status != fd::NavPathStatus::Complete || !nav->CalculatePath(qm, to, out) ||
          out.status != fd::NavPathStatus::Complete)
        continue;
      std::vector<Vec3> walk = in.corners;
      walk.insert(walk.end(), along.corners.begin() + 1, along.corners.end());
      walk.insert(walk.end(), out.corners.begin() + 1, out.corners.end());
      float len = 0;
      for (std::size_t i = 1; i < walk.size(); ++i) len += Distance(walk[i - 1], walk[i]);
      if (len > best || crossesAny(walk)) continue;
      best = len;
      bestLeg = std::move(walk);
    }
    if (std::getenv("FD_BOT_TRACE"))
      std::fprintf(stderr, "bot: leg (%.2f %.2f)-(%.2f %.2f) crosses board (%.2f %.2f): %s\n", from.x, from.z, to.x, to.z,
                   b.lo.x, b.lo.z, bestLeg.empty() ? "no way round" : "round it");
    if (bestLeg.empty()) {
      unavoidable[board] = true;
      continue;
    }
    std::vector<Vec3> out(corners.begin(), corners.begin() + static_cast<std::ptrdiff_t>(first));
    out.insert(out.end(), bestLeg.begin(), bestLeg.end());
    out.insert(out.end(), corners.begin() + static_cast<std::ptrdiff_t>(last + 1), corners.end());
    corners = std::move(out);
  }
}

bool RouteBot::Look(fd::VirtualDevices& v, float dt, float yaw, float pitch, float tolerance) {
  Vec3 f = camera_->forward();
  float dyaw = Wrap(yaw - Yaw(f));
  float dpitch = pitch - Pitch(f);
  // A person turns fast but not instantly: at most 10 degrees a frame.
  float sx = std::clamp(dyaw, -10.0f, 10.0f), sy = std::clamp(dpitch, -10.0f, 10.0f);
  float gain = sensitivity_ * std::max(dt, 1e-4f);
  // The mouse's y runs down the screen; looking up is motion upwards.
  v.MoveMouse({sx / gain, -sy / gain});
  return std::abs(dyaw) < tolerance && std::abs(dpitch) < tolerance;
}

bool RouteBot::OpenDoorAhead(fd::Scene& scene, fd::VirtualDevices& v) {
  auto* physics = scene.System<fd::PhysicsWorld>();
  if (!physics || cooldown_ > 0) return false;
  fd::RaycastHit hit;
  if (!physics->Raycast(camera_->position(), camera_->forward(), 1.3f, fd::Layers::kDefaultRaycastMask, hit)) return false;
  SceneObject* o = hit.gameObject;
  for (; o; o = o->parent())
    if (auto* d = o->GetComponent<DoorScript>()) {
      if (d->isOpen || d->isLocked || !d->canInteract) return false;
      Tap(v, keys_.use);
      cooldown_ = 1.2f;
      return true;
    }
  return false;
}

void RouteBot::Walk(fd::Scene& scene, fd::VirtualDevices& v, float dt, Vec3 feet) {
  if (backOff_ > 0) {
    // Unsticking: a step back and to one side.
    backOff_ -= dt;
    v.ReleaseKey(keys_.forward);
    v.SetKey(keys_.back, true);
    v.SetKey(strafe_ > 0 ? keys_.right : keys_.left, true);
    if (backOff_ <= 0) {
      Release(v);
      planned_ = false;
    }
    return;
  }
  while (corner_ < path_.size() && Flat(feet, path_[corner_]) < (corner_ + 1 == path_.size() ? 0.12f : 0.3f)) ++corner_;
  if (corner_ >= path_.size()) {
    Release(v);
    mode_ = Mode::Aim;
    aimTime_ = 0;
    return;
  }
  Vec3 to = path_[corner_] - feet;
  bool facing = Look(v, dt, Yaw(to), 0.0f, 30.0f);
  OpenDoorAhead(scene, v);
  v.SetKey(keys_.forward, facing);
  v.ReleaseKey(keys_.left);
  v.ReleaseKey(keys_.right);
  v.ReleaseKey(keys_.back);
  // Walking but going nowhere: something is in the way.
  if (Distance(feet, stuckAnchor_) > 0.25f) {
    stuckAnchor_ = feet;
    stuckTime_ = 0;
  } else if (facing && (stuckTime_ += dt) > 1.2f) {
    stuckTime_ = 0;
    // Held off the last step by something the mesh does not know (an open leaf): from here.
    if (corner_ + 1 == path_.size() && Flat(feet, path_.back()) < 0.6f) {
      Release(v);
      mode_ = Mode::Aim;
      aimTime_ = 0;
      return;
    }
    backOff_ = 0.45f;
    strafe_ = rng_.Below(2) ? 1.0f : -1.0f;
    ++failures_;
  }
}

void RouteBot::AimAndUse(fd::Scene& scene, fd::VirtualDevices& v, float dt, SceneObject& target) {
  Release(v);
  if (nudge_ > 0) {
    nudge_ -= dt;
    v.PressKey(keys_.forward);
  }
  Vec3 eye = camera_->position();
  Vec3 aim = AimPoint(target);
  if (goal_.pickUp) {
    // Its far half: the ray then clears a rim in front of it.
    Vec3 away = aim - eye;
    away.y = 0;
    if (away.Length() > 0.01f) aim = aim + away.Normalized() * 0.02f;
  }
  aimTime_ += dt;
  if (Flat(eye, aim) > kReach + 0.4f) {  // it moved away (a drawer slid, the plan went stale)
    planned_ = false;
    return;
  }
  bool on = Look(v, dt, Yaw(aim - eye), Pitch(aim - eye), goal_.pickUp ? 0.3f : 1.0f);
  if (!on || cooldown_ > 0 || nudge_ > 0) return;
  auto* physics = scene.System<fd::PhysicsWorld>();
  fd::RaycastHit hit;
  SceneObject* seen = physics && physics->Raycast(eye, camera_->forward(), 2.2f, fd::Layers::kDefaultRaycastMask, hit)
                          ? hit.gameObject
                          : nullptr;
  if (std::getenv("FD_BOT_TRACE") && aimTime_ > 1.0f)
    std::fprintf(stderr, "bot: aiming at %s (%.2f %.2f %.2f), eye (%.2f %.2f %.2f) sees %s at (%.2f %.2f %.2f), drawer open %d at %.2f\n",
                 target.name.c_str(), aim.x, aim.y, aim.z, eye.x, eye.y, eye.z, seen ? seen->name.c_str() : "nothing",
                 hit.point.x, hit.point.y, hit.point.z,
                 DrawerOf(&target) ? DrawerOf(&target)->isOpen : -1,
                 DrawerOf(&target) ? DrawerOf(&target)->gameObject().localPosition().z : 0.0f);
  if (seen && PartOf(*seen, target)) {
    Tap(v, goal_.pickUp ? keys_.pickUp : keys_.use);
    cooldown_ = 0.8f;
    if (++failures_ > 4) {
      failures_ = 0;
      planned_ = false;
    }
    return;
  }
  // A shut door or leaf in the way opens; another open drawer over the item shuts again.
  if (seen && (ShutOpenable(seen) || (goal_.pickUp && DrawerOf(seen) && !target.IsChildOf(DrawerOf(seen)->gameObject())))) {
    Tap(v, keys_.use);
    cooldown_ = 1.2f;
    return;
  }
  // Something grazes the line: lean in, a short step towards it, as a person would.
  if (seen && nudges_ < 6) {
    ++nudges_;
    nudge_ = 0.12f;
    return;
  }
  if (aimTime_ > 2.0f) {
    ++failures_;
    planned_ = false;
  }
}

void RouteBot::UpdateThreat(fd::Scene& scene, Vec3 feet, float dt) {
  WifeIA* wife = WifeIA::instance.Get();
  threat_.active = wife && wife->isActiveAndEnabled() && wife->gameObject().activeInHierarchy() && !wife->wasGot;
  if (!threat_.active) {
    threat_.chasing = threat_.sees = threat_.heard = false;
    threat_.ahead.clear();
    threat_.pathTo = 1e9f;
    haveHer_ = false;
    return;
  }
  // The chase music tells a chase wherever she is; her sight on me comes with it.
  threat_.chasing = wife->isFollowingPlayer;
  ViewWife* view = ViewWife::instance.Get();
  threat_.sees = view && view->Look() && !PlayerController::isHidding;
  fd::NavAgent* agent = wife->agent.Get();
  threat_.speed = std::max(agent ? agent->speed : wife->followSpeed, 0.5f);
  // Her steps sound while she walks, as far as their source carries.
  const Vec3 real = wife->gameObject().position();
  const float step = haveHer_ ? Flat(real, herLast_) : 0.0f;
  const bool walking = haveHer_ && dt > 0 && step > 0.15f * dt;
  if (walking) {
    Vec3 d = (real - herLast_) * (1.0f / step);
    d.y = 0;
    heading_ = heading_ * std::max(0.0f, 1.0f - dt * 4.0f) + d * std::min(1.0f, dt * 4.0f);
  }
  herLast_ = real;
  float carries = 16.0f;
  if (auto* steps = wife->gameObject().GetComponentInChildren<SteppController>())
    if (fd::SoundSource* s = steps->sound.Get()) carries = s->maxDistance;
  const Vec3 eye = feet + Vec3{0, kEye, 0};
  bool seen = false;
  if (auto* physics = scene.System<fd::PhysicsWorld>(); physics && Distance(eye, real) < 25.0f) {
    fd::RaycastHit hit;
    const std::uint32_t mask = kSightMask & ~(1u << fd::names::layer::kWifeIndex);
    seen = !physics->Linecast(eye, real + Vec3{0, 1.2f, 0}, mask, hit, fd::QueryTriggers::Ignore);
  }
  threat_.heard = !haveHer_ || threat_.sees || seen || (walking && Distance(eye, real) < carries);
  haveHer_ = true;
  if (threat_.heard) {
    threat_.at = real;
    threat_.facing = wife->gameObject().forward();
  }
  if ((threatIn_ -= dt) > 0) return;
  threatIn_ = 0.25f;
  threat_.ahead.clear();
  // With no walk found (she stands in a door's carved gap), as the crow flies.
  threat_.pathTo = Flat(threat_.at, feet);
  auto* nav = scene.System<fd::NavMeshSystem>();
  if (!nav) return;
  fd::NavPath path;
  if (nav->CalculatePath(threat_.at, feet, path) && path.status == fd::NavPathStatus::Complete) threat_.pathTo = path.Length();
  // Where she walks if she keeps her way: on along it, a point every metre, until a wall.
  if (!threat_.heard || !walking || heading_.Length() < 0.3f) return;
  const Vec3 dir = heading_.Normalized();
  Vec3 last = threat_.at;
  for (int i = 1; i <= 10; ++i) {
    Vec3 want = threat_.at + dir * static_cast<float>(i), spot;
    if (!nav->SamplePosition(want, 0.5f, spot) || Flat(spot, want) > 0.35f || Flat(spot, last) > 1.4f) break;
    threat_.ahead.push_back(spot);
    last = spot;
  }
}

bool RouteBot::Exposed(fd::Scene& scene, Vec3 p, float seconds) const {
  if (!threat_.active) return false;
  Vec3 body = p + Vec3{0, kBody, 0};
  // Her cone (80 degrees each side), widened: she turns as her walk turns.
  auto inCone = [&](Vec3 from, Vec3 facing) {
    Vec3 to = body - from;
    to.y = facing.y = 0;
    return to.Length() < 0.5f || facing.Length() < 0.01f || Dot(to.Normalized(), facing.Normalized()) > -0.17f;
  };
  if (inCone(threat_.at, threat_.facing) && SheSees(scene, threat_.at, body)) return true;
  const float reach = threat_.speed * seconds + 1.0f;
  for (std::size_t i = 0; i < threat_.ahead.size() && static_cast<float>(i + 1) <= reach; ++i) {
    if (Flat(threat_.ahead[i], p) > HerRange()) continue;
    Vec3 next = i + 1 < threat_.ahead.size() ? threat_.ahead[i + 1] : threat_.ahead[i] + (threat_.ahead[i] - threat_.at);
    if (inCone(threat_.ahead[i], next - threat_.ahead[i]) && SheSees(scene, threat_.ahead[i], body)) return true;
  }
  return false;
}

bool RouteBot::WalkExposed(fd::Scene& scene, const std::vector<Vec3>& corners, float upTo) const {
  float walked = 0;
  for (std::size_t i = 1; i < corners.size() && walked < upTo; ++i) {
    Vec3 a = corners[i - 1], ab = corners[i] - a;
    float len = ab.Length();
    // Half a metre apart: through two doors in a line her view is a wedge not much wider.
    for (float t = 0.5f; t <= len && walked + t <= upTo; t += 0.5f)
      if (Exposed(scene, a + ab * (t / len), (walked + t) / kMySpeed + 0.5f)) return true;
    walked += len;
  }
  return false;
}

bool RouteBot::PathMeetsHer(const std::vector<Vec3>& corners, float reach) const {
  if (!threat_.active) return false;
  if (PassesNear(corners, threat_.at, reach)) return true;
  for (std::size_t i = 0; i < threat_.ahead.size() && i < 5; ++i)
    if (PassesNear(corners, threat_.ahead[i], reach * 0.8f)) return true;
  return false;
}

bool RouteBot::Threatened(fd::Scene& scene, Vec3 feet, bool bold) const {
  if (!threat_.active) return false;
  if (threat_.pathTo < 6.0f || threat_.sees) return true;
  if (Exposed(scene, feet, bold ? 1.5f : 5.0f)) return true;
  // The walk I am on leads through her, or into her sight: better wait until she has passed.
  if (planned_ && !evading_ && corner_ < path_.size()) {
    std::vector<Vec3> rest{feet};
    rest.insert(rest.end(), path_.begin() + static_cast<std::ptrdiff_t>(corner_), path_.end());
    if (bold ? PassesNear(rest, threat_.at, 3.0f) : PathMeetsHer(rest, 3.0f) || WalkExposed(scene, rest, 4.0f))
      return true;
  }
  return false;
}

SceneObject* RouteBot::PickHide(fd::Scene& scene, Vec3 feet, float within) {
  auto* nav = scene.System<fd::NavMeshSystem>();
  if (!nav || !threat_.active) return nullptr;
  SceneObject* best = nullptr;
  float bestLen = 1e9f;
  for (HideScript* h : scene.FindObjectsOfType<HideScript>()) {
    SceneObject& o = h->gameObject();
    if (badHideFor_ > 0 && badHide_.Get() == &o) continue;
    Vec3 at = AimPoint(o), spot;
    fd::NavPath mine, hers;
    if (Flat(at, feet) > within || !nav->SamplePosition(at, 1.5f, spot) || !nav->CalculatePath(feet, spot, mine) ||
        mine.status != fd::NavPathStatus::Complete)
      continue;
    float myLen = mine.Length();
    float herLen = nav->CalculatePath(threat_.at, spot, hers) && hers.status == fd::NavPathStatus::Complete ? hers.Length()
                                                                                                            : Flat(threat_.at, spot);
    float myTime = myLen / kMySpeed + 1.0f;  // and a second to get in
    if (myLen > within + 4.0f || myLen > bestLen || myTime > herLen / threat_.speed || PathMeetsHer(mine.corners, 3.0f))
      continue;
    // Getting in under her eyes hides nothing.
    if (threat_.chasing ? SheSees(scene, threat_.at, spot + Vec3{0, kBody, 0}) && herLen < 12.0f
                        : Exposed(scene, spot, myTime) || WalkExposed(scene, mine.corners, 1e9f))
      continue;
    bestLen = myLen;
    best = &o;
  }
  return best;
}

bool RouteBot::GoHide(fd::Scene& scene, fd::VirtualDevices& v, float dt, Vec3 feet, SceneObject& hide) {
  std::string key = "hide " + hide.name + (hide.parent() ? " in " + hide.parent()->name : std::string());
  if (goal_.object != key) {
    goal_ = {key, false};
    planned_ = false;
  }
  if (!planned_ && !Plan(scene, hide, feet)) return false;
  doing_ = threat_.chasing ? "running to hide" : "going to hide";
  if (mode_ == Mode::Walk) Walk(scene, v, dt, feet);
  if (mode_ != Mode::Walk) {
    // In her sight the hiding place is no use.
    if (threat_.sees) {
      Release(v);
      badHide_ = &hide;
      badHideFor_ = 4.0f;
      planned_ = false;
      return false;
    }
    AimAndUse(scene, v, dt, hide);
  }
  return true;
}

SceneObject* RouteBot::DoorToShut(fd::Scene& scene, Vec3 feet) const {
  // In a chase only with her well back: turning to shut it costs a second.
  if (!threat_.active || (threat_.chasing && threat_.pathTo < 5.0f)) return nullptr;
  for (DoorScript* d : scene.FindObjectsOfType<DoorScript>()) {
    if (!d->isOpen || d->isLocked || !d->canInteract || d->axis != Axis::Y) continue;
    SceneObject& o = d->gameObject();
    // Shut, the leaf runs along its hinge's +X: the doorway's middle and the wall's normal.
    const float yaw = d->defaultRotation * fd::kDeg2Rad;
    Vec3 along{std::cos(yaw), 0, -std::sin(yaw)}, normal{along.z, 0, -along.x};
    Vec3 middle = o.position() + along * 0.6f;
    float mine = Dot(feet - middle, normal), hers = Dot(threat_.at - middle, normal);
    if (Flat(feet, middle) > 3.5f || Flat(threat_.at, middle) < 4.0f || mine * hers >= 0 || std::abs(mine) < 0.4f)
      continue;
    // The leaf is what the hand pushes.
    fd::BoxCollider* leaf = d->_collider.Get();
    return leaf ? &leaf->gameObject() : &o;
  }
  return nullptr;
}

bool RouteBot::ShutDoorBetween(fd::Scene& scene, fd::VirtualDevices& v, float dt, Vec3 feet, const char* how) {
  SceneObject* door = DoorToShut(scene, feet);
  if (!door) return false;
  std::string key = "shut " + door->name;
  if (goal_.object != key) {
    goal_ = {key, false};
    planned_ = false;
  }
  if (!planned_ && !Plan(scene, *door, feet)) return false;
  doing_ = "shutting " + door->name + how;
  if (mode_ == Mode::Walk) Walk(scene, v, dt, feet);
  if (mode_ != Mode::Walk) AimAndUse(scene, v, dt, *door);
  return true;
}

void RouteBot::Evade(fd::Scene& scene, fd::VirtualDevices& v, float dt, Vec3 feet) {
  auto* nav = scene.System<fd::NavMeshSystem>();
  if (!nav) return;
  evading_ = true;
  // A door between us: shut it, then stay behind it.
  if (ShutDoorBetween(scene, v, dt, feet, "")) {
    evadeIn_ = 0;
    return;
  }
  evadeIn_ -= dt;
  if (evadeIn_ <= 0 || (!evadeHide_ && goal_.object != "evade") || (evadeHide_ && !hideChoice_.Get())) {
    evadeIn_ = 0.6f;
    // Where I stand will do if she cannot see it, is not upon me and her walk does not come by.
    bool comesBy = false;
    for (Vec3 a : threat_.ahead) comesBy = comesBy || Flat(a, feet) < 3.5f;
    if (threat_.pathTo > 6.0f && !threat_.sees && !comesBy && !Exposed(scene, feet, 5.0f)) {
      evadeHide_ = false;
      goal_ = {"evade", false};
      path_ = {feet};
      corner_ = 1;
      planned_ = true;
      mode_ = Mode::Aim;
    } else if (SceneObject* hide = PickHide(scene, feet, 12.0f)) {
      evadeHide_ = true;
      hideChoice_ = hide;
    } else {
      evadeHide_ = false;
      float best = 1e9f;
      fd::NavPath bestPath;
      for (float r : {2.0f, 4.0f, 6.0f, 9.0f})
        for (int a = 0; a < 16; ++a) {
          float ang = static_cast<float>(a) * (fd::kPi / 8.0f);
          Vec3 c{feet.x + r * std::cos(ang), feet.y, feet.z + r * std::sin(ang)}, spot;
          fd::NavPath path;
          if (!nav->SamplePosition(c, 0.6f, spot) || !nav->CalculatePath(feet, spot, path) ||
              path.status != fd::NavPathStatus::Complete || path.corners.size() < 2)
            continue;
          float len = path.Length();
          if (len > best || PathMeetsHer(path.corners, 2.5f) || Exposed(scene, spot, len / kMySpeed + 3.0f) ||
              WalkExposed(scene, path.corners, 1e9f))
            continue;
          float cost = len - 0.3f * std::min(Flat(spot, threat_.at), 10.0f);
          if (cost < best) {
            best = cost;
            bestPath = path;
          }
        }
      if (best >= 1e9f) {
        // Nowhere out of her sight: away from her, as in a chase.
        Flee(scene, v, dt, feet);
        return;
      }
      goal_ = {"evade", false};
      path_ = bestPath.corners;
      corner_ = 1;
      planned_ = true;
      mode_ = Mode::Walk;
      stuckTime_ = 0;
      stuckAnchor_ = feet;
    }
  }
  if (evadeHide_) {
    if (SceneObject* hide = hideChoice_.Get(); hide && GoHide(scene, v, dt, feet, *hide)) return;
    hideChoice_ = nullptr;
    evadeIn_ = 0;
    Release(v);
    return;
  }
  doing_ = "keeping out of her sight";
  if (mode_ == Mode::Walk) Walk(scene, v, dt, feet);
  else Release(v);
}

void RouteBot::Flee(fd::Scene& scene, fd::VirtualDevices& v, float dt, Vec3 feet) {
  doing_ = "fleeing";
  auto* nav = scene.System<fd::NavMeshSystem>();
  if (!nav) return;
  const Vec3 wife = threat_.at;
  // Through a door with her well behind: shut it, and she loses sight of me while she opens it.
  if (ShutDoorBetween(scene, v, dt, feet, " behind me")) return;
  // Best of all a hiding place I reach well before her, out of her sight.
  SceneObject* hide = hideChoice_.Get();
  if (!hide || replanIn_ <= 0 || (planned_ && PassesNear(path_, wife, 2.0f))) {
    hide = PickHide(scene, feet, 10.0f);
    hideChoice_ = hide;
    if (hide) replanIn_ = 0.7f;
  }
  if (hide) {
    if (GoHide(scene, v, dt, feet, *hide)) return;
    hideChoice_ = nullptr;
  }
  bool through = planned_ && corner_ < path_.size() && PathMeetsHer({feet, path_[corner_]}, 2.0f);
  if (!planned_ || goal_.object != "flee" || replanIn_ <= 0 || corner_ >= path_.size() || through) {
    goal_ = {"flee", false};
    float best = -1e9f;
    for (int a = 0; a < 24; ++a) {
      float ang = static_cast<float>(a) * (fd::kPi / 12.0f);
      for (float r : {3.0f, 6.0f, 10.0f}) {
        Vec3 c{feet.x + r * std::cos(ang), feet.y, feet.z + r * std::sin(ang)};
        Vec3 spot;
        fd::NavPath path, hers;
        if (!nav->SamplePosition(c, 0.6f, spot) || !nav->CalculatePath(feet, spot, path) ||
            path.status != fd::NavPathStatus::Complete || path.corners.size() < 2)
          continue;
        Vec3 first = path.corners[1] - feet;
        Vec3 away = feet - wife;
        float toward = Dot(Vec3{first.x, 0, first.z}.Normalized(), Vec3{-away.x, 0, -away.z}.Normalized());
        // How much sooner I get there than she does, in metres of my walk.
        float herLen = nav->CalculatePath(wife, spot, hers) && hers.status == fd::NavPathStatus::Complete
                           ? hers.Length()
                           : Flat(spot, wife);
        float lead = herLen * kMySpeed / threat_.speed - path.Length();
        float score = std::min(lead, 8.0f) + 0.5f * std::min(herLen, 14.0f) - 0.2f * path.Length() -
                      4.0f * std::max(0.0f, toward) - (PassesNear(path.corners, wife, 2.5f) ? 20.0f : 0.0f) +
                      (SheSees(scene, wife, spot + Vec3{0, kBody, 0}) ? 0.0f : 6.0f);
        if (score > best) {
          best = score;
          path_ = path.corners;
        }
      }
    }
    corner_ = path_.size() > 1 ? 1 : 0;
    planned_ = best > -1e9f;
    replanIn_ = 0.7f;
    mode_ = Mode::Walk;
    if (!planned_) return;
  }
  Walk(scene, v, dt, feet);
  if (mode_ != Mode::Walk) {  // got there: look for the next way out
    mode_ = Mode::Walk;
    planned_ = false;
  }
}

}  // namespace bot
