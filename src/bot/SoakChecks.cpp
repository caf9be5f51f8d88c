/*
 * Runs three independent scans over a scene on each call and returns how many new faults they
 * logged. The timers and lists they share last from one call to the next and are cleared when a
 * different scene comes in. A stall or a spell off the mesh is counted once until it ends, a
 * fallen item once per scene.
 */
#include "bot/SoakChecks.h"

#include <algorithm>
#include <cstdio>

#include "interaction/IItem.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/nav/NavAgent.h"
#include "wife/WifeIA.h"

namespace bot {
namespace {

void Fault(double at, const std::string& what) {
  char when[32];
  std::snprintf(when, sizeof when, "%.1f s: ", at);
  fd::log::Error("bot: fault at " + std::string(when) + what);
}

std::string Where(fd::Vec3 p) {
  char s[64];
  std::snprintf(s, sizeof s, "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
  return s;
}

}  // namespace

int SoakChecks::Check(fd::Scene& scene, float dt, double at) {
  if (scene_ != &scene) {
    // A new scene: nothing carries over.
    scene_ = &scene;
    still_ = 0;
    offMesh_.clear();
    fallen_.clear();
  }
  int faults = 0;

  if (WifeIA* wife = WifeIA::instance.Get()) {
    fd::NavAgent* agent = wife->agent.Get();
    // Any condition that fails restarts the timer below, so a deliberate stop or a catch is not
    // counted as a stall.
    bool meantToWalk = wife->state == State::Wallk && !wife->wasGot && agent && agent->enabled() && !agent->isStopped &&
                       wife->gameObject().activeInHierarchy() && wife->isActiveAndEnabled();
    fd::Vec3 p = wife->gameObject().position();
    // The anchor stays where the timing began, so pacing about within 0.5 of it still counts as
    // standing, while a slow walk of 0.1 a second resets the timer after about 5 s.
    if (!meantToWalk || Distance(p, anchor_) > 0.5f) {
      anchor_ = p;
      still_ = 0;
    } else if ((still_ += dt) > kLongestStill) {
      ++faults;
      Fault(at, "the Wife stood 20 s at " + Where(p) + " while walking");
      still_ = -1e9;  // once per stall
    }
  }

  scene.ForEachObject([&](fd::SceneObject& o) {
    if (!o.activeInHierarchy() || o.position().y >= kFloor) return;
    // Leaving the lambda skips just this object; the scan goes on with the next.
    for (const auto& seen : fallen_)
      if (seen.Get() == &o) return;
    for (const auto& c : o.components())
      if (dynamic_cast<const IItem*>(c.get())) {
        ++faults;
        Fault(at, "item " + o.name + " fell below the floor to " + Where(o.position()));
        fallen_.emplace_back(&o);
        return;
      }
  });

  for (fd::NavAgent* agent : scene.FindObjectsOfType<fd::NavAgent>()) {
    if (!agent->isActiveAndEnabled()) continue;
    auto it = std::find_if(offMesh_.begin(), offMesh_.end(), [&](const OffMesh& e) { return e.agent.Get() == agent; });
    // Insert may move the vector's storage, so the iterator it returns has to be used from here
    // on.
    if (it == offMesh_.end()) it = offMesh_.insert(offMesh_.end(), OffMesh{fd::Handle<fd::NavAgent>(agent), 0});
    if (agent->isOnNavMesh()) {
      it->seconds = 0;
    } else if ((it->seconds += dt) > kLongestOffMesh) {
      ++faults;
      Fault(at, "agent " + agent->gameObject().name + " off the navigation mesh for 2 s at " +
                    Where(agent->gameObject().position()));
      // Far enough below zero not to reach the limit again; getting back on the mesh sets 0, so a
      // later departure is reported anew.
      it->seconds = -1e9;
    }
  }
  return faults;
}

}  // namespace bot
