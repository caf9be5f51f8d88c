/*
 * Turns bot decisions into key and mouse state, one frame per call. Wanderer::Step draws random
 * inputs and holds them for a counted number of frames without looking at the scene.
 * Explorer::Step picks one behaviour in a fixed order: hiding, breaking free, waiting, fleeing,
 * exploring. Explore and Flee fill path_, corner_ and planned_, and Walk then follows that shared
 * plan over many frames, steering through Look. Clearing planned_ is how any step asks for a new
 * route, and GetIn takes over once Walk reports arrival at a hiding place.
 */
#include "bot/Wanderer.h"

#include <algorithm>
#include <cmath>

#include "house/DoorArmario.h"
#include "house/DoorScript.h"
#include "interaction/HideScript.h"
#include "interaction/PickupItem.h"
#include "names/Names.h"
#include "platform/core/Scene.h"
#include "platform/nav/NavMeshSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "player/InputController.h"
#include "player/PlayerController.h"
#include "wife/WifeIA.h"

namespace bot {

void Wanderer::Step(fd::VirtualDevices& v) {
  using fd::Key;
  // left_ starts at 0, so the first call picks at once. A count of 2 keeps a key down through one
  // further frame, and the frame after that releases it.
  if (--left_ > 0) {
    if (turning_) v.MoveMouse({turn_, 0});
    return;
  }
  // Without this, keys from the last choice would stay down and mix with the next one.
  v.ReleaseAll();
  // Gives 30 to 119 frames; the single-press cases below cut it to 2.
  left_ = 30 + static_cast<int>(rng_.Below(90));
  turning_ = false;
  switch (rng_.Below(10)) {
    case 0: case 1: case 2: case 3: v.PressKey(Key::W); break;
    // turn_ is raw mouse motion per frame, 2 to 9 units either way, sent from the next frame on by
    // the branch above.
    case 4: turning_ = true; turn_ = (rng_.Below(2) ? 1.0f : -1.0f) * (2.0f + rng_.Below(8)); v.PressKey(Key::W); break;
    case 5: turning_ = true; turn_ = (rng_.Below(2) ? 1.0f : -1.0f) * (4.0f + rng_.Below(8)); break;
    case 6: v.PressKey(Key::Space); left_ = 2; break;
    case 7: v.PressKey(Key::E); left_ = 2; break;
    case 8: v.PressKey(Key::LeftCtrl); left_ = 2; break;
    default: v.PressKey(rng_.Below(2) ? Key::A : Key::D); break;
  }
}

namespace {

using fd::Key;
using fd::SceneObject;
using fd::Vec3;

// The player's own walk; what a person judges a race against her by.
constexpr float kMyWalk = 3.0f;
// Sight that my own body does not block.
constexpr std::uint32_t kSightMask = fd::Layers::kDefaultRaycastMask & ~(1u << fd::names::layer::kPlayerIndex);

// Zero along +z and 90 along +x, in degrees.
float Yaw(Vec3 d) { return std::atan2(d.x, d.z) * fd::kRad2Deg; }
float Pitch(Vec3 d) { return std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * fd::kRad2Deg; }
// Brings an angle into -180 to 180 so that turns take the short way: 350 becomes 350 - 360 = -10.
float Wrap(float deg) { return deg - 360.0f * std::round(deg / 360.0f); }
// Distance on the ground plane; height is ignored.
float Flat(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

Vec3 BoxCentre(const SceneObject& o) {
  if (auto* box = o.GetComponent<fd::BoxCollider>()) return o.TransformPoint(box->center);
  return o.position();
}

/// A clear line from her eyes to p: she could see me there, were she looking.
bool InHerSight(fd::Scene& scene, Vec3 wife, Vec3 p) {
  auto* physics = scene.System<fd::PhysicsWorld>();
  fd::RaycastHit hit;
  // A hit within 0.3 of p still counts as clear, since it may be the surface of the thing at p
  // itself. With no physics system the answer is false.
  return physics && !(physics->Linecast(wife + Vec3{0, 1.6f, 0}, p, kSightMask, hit, fd::QueryTriggers::Ignore) &&
                      Distance(hit.point, p) > 0.3f);
}

/// The walk comes within reach of her somewhere.
bool PassesNear(const std::vector<Vec3>& corners, Vec3 wife, float reach) {
  // Projects her position onto each leg and clamps it to the leg's ends, so the nearest point of
  // the walk is measured, not just its corners. A path with fewer than two corners gives false.
  for (std::size_t i = 1; i < corners.size(); ++i) {
    Vec3 a = corners[i - 1], ab = corners[i] - a, aw = wife - a;
    ab.y = aw.y = 0;
    float len2 = Dot(ab, ab);
    // Two corners at the same spot have no length to divide by; t = 0 then tests the corner
    // itself.
    float t = len2 > 1e-6f ? std::clamp(Dot(aw, ab) / len2, 0.0f, 1.0f) : 0.0f;
    if (Flat(a + ab * t, wife) < reach) return true;
  }
  return false;
}

}  // namespace

// Lets go of the movement keys alone; F and the tapped keys are handled where they are pressed.
void Explorer::Release(fd::VirtualDevices& v) {
  for (Key k : {Key::W, Key::A, Key::S, Key::D}) v.ReleaseKey(k);
}

void Explorer::Tap(fd::VirtualDevices& v, Key key) {
  v.PressKey(key);
  v.ReleaseKey(key);
}

bool Explorer::Look(fd::VirtualDevices& v, float dt, float yaw, float pitch, float tolerance) {
  Vec3 f = camera_->forward();
  float dyaw = Wrap(yaw - Yaw(f)), dpitch = pitch - Pitch(f);
  // A person turns fast, not at once: at most 10 degrees a frame.
  float gain = sensitivity_ * std::max(dt, 1e-4f);
  // Dividing by gain turns degrees into mouse units: at sensitivity 2 and dt 0.02, 10 degrees
  // become 10 / 0.04 = 250. Pitch is positive upwards here, so its sign is flipped for the mouse.
  v.MoveMouse({std::clamp(dyaw, -10.0f, 10.0f) / gain, -std::clamp(dpitch, -10.0f, 10.0f) / gain});
  // Judged on the error before this frame's motion, so a turn is reported done one frame after it
  // gets there.
  return std::abs(dyaw) < tolerance && std::abs(dpitch) < tolerance;
}

// Snaps the goal to the mesh and accepts complete paths only. On failure the old path_ and
// planned_ stay untouched, so callers must check planned_ or the result.
bool Explorer::PlanTo(fd::Scene& scene, Vec3 from, Vec3 to) {
  auto* nav = scene.System<fd::NavMeshSystem>();
  Vec3 spot;
  fd::NavPath path;
  if (!nav || !nav->SamplePosition(to, 1.2f, spot) || !nav->CalculatePath(from, spot, path) ||
      path.status != fd::NavPathStatus::Complete || path.corners.empty())
    return false;
  path_ = path.corners;
  // Corner 0 is the starting point, so walking begins at corner 1 when there is one.
  corner_ = path_.size() > 1 ? 1 : 0;
  planned_ = true;
  anchor_ = from;
  stuck_ = 0;
  return true;
}

bool Explorer::Walk(fd::Scene& scene, fd::VirtualDevices& v, float dt, Vec3 feet) {
  if (backOff_ > 0) {
    // Unsticking: a step back and to one side, then a fresh plan.
    backOff_ -= dt;
    v.ReleaseKey(Key::W);
    v.SetKey(Key::S, true);
    v.SetKey(strafe_ > 0 ? Key::D : Key::A, true);
    // Dropping the plan hands control back to Explore or Flee, which must route again from the new
    // position.
    if (backOff_ <= 0) {
      Release(v);
      planned_ = false;
    }
    return false;
  }
  while (corner_ < path_.size() && Flat(feet, path_[corner_]) < (corner_ + 1 == path_.size() ? 0.25f : 0.35f)) ++corner_;
  // Corners count as reached within 0.35, the last within 0.25. corner_ stays past the end until a
  // new plan, so later calls keep returning true, which GetIn relies on for its repeated tries.
  if (corner_ >= path_.size()) {
    Release(v);
    return true;
  }
  // The wide tolerance lets walking start while still turning; beyond 35 degrees W stays up, so
  // the bot does not march off sideways.
  bool facing = Look(v, dt, Yaw(path_[corner_] - feet), 0.0f, 35.0f);
  // A shut door ahead opens with a press; a locked one ends this walk.
  auto* physics = scene.System<fd::PhysicsWorld>();
  fd::RaycastHit hit;
  // The ray may strike a child collider, so the loop climbs the parents until it meets the door
  // script.
  if (physics && cooldown_ <= 0 &&
      physics->Raycast(camera_->position(), camera_->forward(), 1.3f, fd::Layers::kDefaultRaycastMask, hit))
    for (SceneObject* o = hit.gameObject; o; o = o->parent())
      if (auto* d = o->GetComponent<DoorScript>()) {
        if (d->isLocked) {
          planned_ = false;
          Release(v);
          return false;
        }
        if (!d->isOpen && d->canInteract) {
          Tap(v, Key::Space);
          // Holds back another press for 1.2 s while the door responds.
          cooldown_ = 1.2f;
        }
        break;
      }
  v.SetKey(Key::W, facing);
  v.ReleaseKey(Key::A);
  v.ReleaseKey(Key::D);
  v.ReleaseKey(Key::S);
  // Progress means getting more than 0.25 from anchor_. Time without it counts only while facing
  // the corner, so a long turn is not mistaken for being stuck.
  if (Distance(feet, anchor_) > 0.25f) {
    anchor_ = feet;
    stuck_ = 0;
  } else if (facing && (stuck_ += dt) > 1.2f) {
    stuck_ = 0;
    backOff_ = 0.45f;
    strafe_ = rng_.Below(2) ? 1.0f : -1.0f;
  }
  return false;
}

// Each earlier case returns, so a later one runs only when those before it do not apply. Flee and
// Explore are reached only after camera_, sensitivity_ and the sighting memory have been
// refreshed.
void Explorer::Step(fd::Scene& scene, fd::VirtualDevices& v, float dt) {
  WifeIA* wife = WifeIA::instance.Get();
  bool sheActive = wife && wife->isActiveAndEnabled() && wife->gameObject().activeInHierarchy();
  // Hidden: stay until she has gone off, then leave with Escape.
  for (HideScript* h : scene.FindObjectsOfType<HideScript>()) {
    if (!h->isHidding) continue;
    Release(v);
    doing_ = "hiding";
    // hidden_ is still 0 on the first frame of a stay, which is when the count goes up.
    if (hidden_ == 0) ++hides_;
    hidden_ += dt;
    bool near = sheActive && (wife->isFollowingPlayer || Flat(wife->gameObject().position(), h->gameObject().position()) < 6.0f);
    // Leaves after 4 s if she is neither following nor within 6, and after 40 s even if she is.
    if ((!near && hidden_ > 4.0f) || hidden_ > 40.0f) {
      Tap(v, Key::Escape);
      hidden_ = 0;
      fleeFor_ = 0;
      planned_ = false;
      hideSpot_ = nullptr;
    }
    return;
  }
  hidden_ = 0;
  SceneObject* player = scene.FindWithTag(fd::names::tag::kPlayer);
  auto* input = player ? player->GetComponent<InputController>() : nullptr;
  auto* controller = player ? player->GetComponent<PlayerController>() : nullptr;
  // Held by a floor trap: its key, pressed every other frame.
  if (player && !PlayerController::canMove && scene.Find("ReleaseButton")) {
    Release(v);
    // Alternating down and up makes each down a fresh press rather than one long hold.
    releaseDown_ = !releaseDown_;
    v.SetKey(Key::F, releaseDown_);
    doing_ = "breaking free";
    return;
  }
  // Freed on a frame when F was down: let it go before anything else.
  if (releaseDown_) {
    v.ReleaseKey(Key::F);
    releaseDown_ = false;
  }
  if (!player || !input || !input->isActiveAndEnabled() || !controller || !PlayerController::canMove) {
    Release(v);
    doing_ = "waiting";
    haveLast_ = false;
    return;
  }
  camera_ = controller->cameraSettings.CameraTransform.Get();
  sensitivity_ = controller->cameraSettings.Sensitivity * controller->cameraSettings.MultiSensi;
  // Look divides by the sensitivity, and Walk and GetIn use camera_ unchecked, so neither may run
  // without this test.
  if (!camera_ || sensitivity_ <= 0) return;
  Vec3 feet = player->position() - Vec3{0, 0.85f, 0};
  // Put back at the bed after a catch: start afresh.
  if (haveLast_ && Distance(feet, lastFeet_) > 1.5f) {
    planned_ = false;
    fleeFor_ = 0;
    pause_ = 0;
    hideSpot_ = nullptr;
  }
  lastFeet_ = feet;
  haveLast_ = true;
  cooldown_ = std::max(0.0f, cooldown_ - dt);
  // Seen ahead of me, she is remembered a while; a person keeps out of her way.
  seenFor_ -= dt;
  if (sheActive && !wife->wasGot) {
    Vec3 w = wife->gameObject().position(), toHer = w + Vec3{0, 1.2f, 0} - camera_->position();
    // A dot product above 0.5 means within 60 degrees of the view's centre.
    if (Flat(w, feet) < 12.0f && Dot(toHer.Normalized(), camera_->forward()) > 0.5f &&
        InHerSight(scene, w, camera_->position())) {
      seenAt_ = w;
      seenFor_ = 8.0f;
    }
  }
  // Her chase is loud (its music): run while it lasts and a moment after; so too when I see
  // her close.
  bool chased = sheActive && !wife->wasGot && wife->isFollowingPlayer && Flat(wife->gameObject().position(), feet) < 14.0f;
  // Measured from where she was last seen, not from where she is now.
  bool near = seenFor_ > 0 && Flat(seenAt_, feet) < 4.5f;
  if (chased || near) {
    // On the first frame of a flight, the exploring route is dropped and Flee is made to plan at
    // once.
    if (fleeFor_ <= 0) {
      planned_ = false;
      replan_ = 0;
    }
    // A chase refills this every frame, so running goes on for 2.5 s after it ends; a close
    // sighting tops it up to at least 1 s.
    fleeFor_ = chased ? 2.5f : std::max(fleeFor_, 1.0f);
  } else {
    fleeFor_ -= dt;
  }
  if (fleeFor_ > 0 && sheActive) {
    fd::NavAgent* agent = wife->agent.Get();
    // The floor of 0.5 keeps Flee's division by her speed finite when her agent stands still.
    Flee(scene, v, dt, feet, wife->gameObject().position(), agent ? std::max(agent->speed, 0.5f) : kMyWalk);
    return;
  }
  // A route to a hiding place is pointless once the danger is over. A route to open ground is
  // kept, and Explore finishes it.
  if (hideSpot_.Get()) {
    hideSpot_ = nullptr;
    planned_ = false;
  }
  Explore(scene, v, dt, feet);
}

void Explorer::Explore(fd::Scene& scene, fd::VirtualDevices& v, float dt, Vec3 feet) {
  doing_ = "exploring";
  if (pause_ > 0) {
    // Looking about where I came to.
    pause_ -= dt;
    Release(v);
    // turn_ is in degrees per second here; the division converts to mouse units as in Look.
    v.MoveMouse({turn_ * dt / (sensitivity_ * std::max(dt, 1e-4f)), 0});
    return;
  }
  if (!planned_) {
    // The next place: any item or hiding place a few steps away, wherever it lies.
    std::vector<Vec3> places;
    for (PickupItem* i : scene.FindObjectsOfType<PickupItem>())
      if (!i->IsBeingDestroyed() && !i->equiped) places.push_back(i->gameObject().position());
    for (HideScript* h : scene.FindObjectsOfType<HideScript>()) places.push_back(h->gameObject().position());
    // Up to four random draws a frame; if all fail, the next frame tries again.
    for (int tries = 0; tries < 4 && !planned_ && !places.empty(); ++tries) {
      Vec3 to = places[rng_.Below(static_cast<std::uint32_t>(places.size()))];
      // Not past where I last saw her.
      if (Flat(to, feet) > 4.0f && PlanTo(scene, feet, Vec3{to.x, feet.y, to.z}) && seenFor_ > 0 &&
          PassesNear(path_, seenAt_, 3.0f))
        planned_ = false;
    }
    if (!planned_) return;
  }
  if (Walk(scene, v, dt, feet)) {
    planned_ = false;
    pause_ = 1.0f + static_cast<float>(rng_.Below(300)) / 100.0f;
    turn_ = (rng_.Below(2) ? 1.0f : -1.0f) * (40.0f + static_cast<float>(rng_.Below(80)));
  }
}

void Explorer::Flee(fd::Scene& scene, fd::VirtualDevices& v, float dt, Vec3 feet, Vec3 wife, float wifeSpeed) {
  auto* nav = scene.System<fd::NavMeshSystem>();
  if (!nav) return;
  replan_ -= dt;
  refusedFor_ -= dt;
  if (replan_ <= 0) {
    replan_ = 0.6f;
    // A hiding place I reach, and get into, well before she does.
    SceneObject* best = nullptr;
    // Also the longest run worth making. Each accepted place lowers it, so the nearest suitable
    // one wins.
    float bestMine = 14.0f;
    fd::NavPath bestPath;
    for (HideScript* h : scene.FindObjectsOfType<HideScript>()) {
      SceneObject* stop = h->pointStoppHidde.Get();
      Vec3 at = stop ? stop->position() : h->gameObject().position(), spot;
      fd::NavPath mine, hers;
      if (!nav->SamplePosition(at, 1.0f, spot) || !nav->CalculatePath(feet, spot, mine) ||
          mine.status != fd::NavPathStatus::Complete || !nav->CalculatePath(wife, spot, hers) ||
          hers.status != fd::NavPathStatus::Complete)
        continue;
      float m = mine.Length();
      if ((&h->gameObject() == refused_.Get() && refusedFor_ > 0) || m > bestMine || hers.Length() / wifeSpeed < m / kMyWalk + 2.0f || PassesNear(mine.corners, wife, 2.5f)) continue;
      bestMine = m;
      best = &h->gameObject();
      bestPath = mine;
    }
    // Resetting here would restart the path and tryHide_ at each replan, and the three-second
    // limit in GetIn might never be reached.
    if (best && best == hideSpot_.Get() && planned_) {
      // Keep the walk there.
    } else if (best) {
      hideSpot_ = best;
      path_ = bestPath.corners;
      corner_ = path_.size() > 1 ? 1 : 0;
      planned_ = true;
      tryHide_ = 0;
    } else {
      hideSpot_ = nullptr;
      // Away from her, out of her sight if I can, never past her.
      float bestScore = -1e9f;
      // Tries 24 directions, 15 degrees apart, at two distances each.
      for (int a = 0; a < 24; ++a) {
        float ang = static_cast<float>(a) * (fd::kPi / 12.0f);
        for (float r : {3.0f, 6.0f}) {
          Vec3 c{feet.x + r * std::cos(ang), feet.y, feet.z + r * std::sin(ang)}, spot;
          fd::NavPath path;
          if (!nav->SamplePosition(c, 0.6f, spot) || !nav->CalculatePath(feet, spot, path) ||
              path.status != fd::NavPathStatus::Complete || path.corners.size() < 2)
            continue;
          Vec3 first = path.corners[1] - feet, away = feet - wife;
          // 1 when the first leg heads straight at her, 0 or less when it leads sideways or away.
          float toward = Dot(Vec3{first.x, 0, first.z}.Normalized(), Vec3{-away.x, 0, -away.z}.Normalized());
          // Example: a spot 8 from her, by a 6 m path leading away and out of her sight, scores 8
          // - 2.4 + 6 = 11.6. Passing near her would bring it down to -8.4.
          float score = Flat(spot, wife) - 0.4f * path.Length() - 4.0f * std::max(0.0f, toward) -
                        (PassesNear(path.corners, wife, 2.5f) ? 20.0f : 0.0f) +
                        (InHerSight(scene, wife, spot + Vec3{0, 1.5f, 0}) ? 0.0f : 6.0f);
          if (score > bestScore) {
            bestScore = score;
            path_ = path.corners;
          }
        }
      }
      corner_ = path_.size() > 1 ? 1 : 0;
      // Still at the starting score means no candidate had a complete path.
      planned_ = bestScore > -1e9f;
    }
  }
  if (!planned_) {
    Release(v);
    return;
  }
  SceneObject* spot = hideSpot_.Get();
  doing_ = spot ? "running to hide" : "fleeing";
  if (Walk(scene, v, dt, feet)) {
    // True from GetIn means keep trying, so the plan stays. Open ground reached, or a failed
    // hiding place, leads to a new plan next frame.
    if (!spot || !GetIn(scene, v, dt, *spot, wife)) {
      // In her sight there: run on and come back to it later.
      refused_ = spot;
      refusedFor_ = 4.0f;
      hideSpot_ = nullptr;
      planned_ = false;
      replan_ = 0;
    }
  }
}

bool Explorer::GetIn(fd::Scene& scene, fd::VirtualDevices& v, float dt, SceneObject& spot, Vec3 wife) {
  Release(v);
  // Adds up over the frames spent at this place; Flee zeroes it when it picks a new one.
  tryHide_ += dt;
  // In her sight a hiding place is no use; nor after three seconds of fumbling.
  if (tryHide_ > 3.0f || InHerSight(scene, wife, camera_->position())) return false;
  Vec3 aim = BoxCentre(spot), eye = camera_->position();
  // Look stands first so that aiming continues while the cooldown runs.
  if (!Look(v, dt, Yaw(aim - eye), Pitch(aim - eye), 2.0f) || cooldown_ > 0) return true;
  auto* physics = scene.System<fd::PhysicsWorld>();
  fd::RaycastHit hit;
  if (!physics || !physics->Raycast(eye, camera_->forward(), 2.2f, fd::Layers::kDefaultRaycastMask, hit)) {
    v.PressKey(Key::W);  // a step nearer
    return true;
  }
  // Climbs from the struck collider upwards. A shut leaf that is a child of the hiding place is
  // met first and opened; once open it is passed over, and the next press reaches the place
  // itself.
  for (SceneObject* o = hit.gameObject; o; o = o->parent()) {
    if (o == &spot) {
      Tap(v, Key::Space);
      cooldown_ = 0.5f;
      return true;
    }
    if (auto* leaf = o->GetComponent<DoorArmario>(); leaf && !leaf->isOpen) {
      Tap(v, Key::Space);
      cooldown_ = 0.8f;
      return true;
    }
  }
  // Something else is in the way: step forward and aim again next frame.
  v.PressKey(Key::W);
  return true;
}

}  // namespace bot
